# Script mode: runs the generator into SCRATCH and fails unless every file it makes is
# byte for byte the one committed under SOURCE_DIR.
file(REMOVE_RECURSE ${SCRATCH})
execute_process(
  COMMAND ${GENERATOR} ${SOURCE_DIR}/assets/sources ${SCRATCH}/assets --docs ${SCRATCH}/docs
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quenmar_spritegen failed (${status})")
endif()

file(GLOB_RECURSE made RELATIVE ${SCRATCH} ${SCRATCH}/*)
list(SORT made)
set(expected
  assets/cat.gif assets/empty_cell.gif assets/fence.gif assets/obstacle.gif assets/quenmar.ico
  assets/icons/quenmar-16.png assets/icons/quenmar-32.png assets/icons/quenmar-48.png
  assets/icons/quenmar-64.png assets/icons/quenmar-128.png assets/web/quenmar-192.png
  assets/web/quenmar-512.png docs/icon.png docs/sprites.png)
list(SORT expected)
if(NOT made STREQUAL expected)
  message(FATAL_ERROR "the generator made\n  ${made}\nexpected\n  ${expected}")
endif()

set(differing "")
foreach(file IN LISTS made)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${file} ${SOURCE_DIR}/${file}
                  RESULT_VARIABLE different)
  if(different)
    list(APPEND differing ${file})
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "committed files differ from what the generator makes: ${differing}\n"
                      "Regenerate them with: cmake --build <build dir> --target quenmar_assets")
endif()
list(LENGTH made count)
message(STATUS "all ${count} generated files match the committed ones")
