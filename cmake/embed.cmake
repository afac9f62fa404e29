# embed_file(<target> <file> <symbol>): compiles <file>'s bytes into <target> as
#   extern const unsigned char <symbol>[];  extern const unsigned long <symbol>_size;
# The bytes are turned into a C++ array at build time, so nothing is read at run time.
function(embed_file target file symbol)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed-bytes.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/embed-bytes.cmake
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
