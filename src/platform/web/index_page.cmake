# Makes the site's index.html from its template: the stylesheet written into the page, which
# then loads nothing before its first paint; the frame the program puts up drawn by the page
# itself until the program has started (the frame shell tool prints it, from the program's
# own description of its window); and the script that loads the program once that frame has
# been painted (load.js). The security policy names the inline stylesheet and script by
# their hashes.
#   cmake -DTEMPLATE=<index.html> -DSTYLESHEET=<page.css> -DLOADER=<load.js>
#         -DSHELL=<frame_shell.js> -DNODE=<node;options> -DOUTPUT=<index.html> -P index_page.cmake

# The SHA-256 digest as CSP wants it: base64 of its 32 bytes, from the hex CMake gives.
function(base64_from_hex hex result)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(encoded "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 6 group)
    string(LENGTH "${group}" digits)
    math(EXPR bytes "${digits} / 2")
    while(digits LESS 6)
      string(APPEND group "0")
      math(EXPR digits "${digits} + 1")
    endwhile()
    math(EXPR value "0x${group}")
    math(EXPR kept "${bytes} + 1")  # 3 bytes make 4 characters, 2 make 3, 1 makes 2
    foreach(index RANGE 1 4)
      if(index GREATER kept)
        string(APPEND encoded "=")
      else()
        math(EXPR sextet "(${value} >> (24 - 6 * ${index})) & 63")
        string(SUBSTRING "${alphabet}" ${sextet} 1 character)
        string(APPEND encoded "${character}")
      endif()
    endforeach()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${result} "${encoded}" PARENT_SCOPE)
endfunction()

function(frame_shell part result)
  execute_process(COMMAND ${NODE} ${SHELL} ${part} OUTPUT_VARIABLE text RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "the frame shell tool failed (${status}) printing its ${part}")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

frame_shell(markup shell_markup)
frame_shell(style shell_style)
file(READ ${STYLESHEET} style)
string(APPEND style "\n/* The frame shown until the program puts up its own. */\n${shell_style}\n")
string(SHA256 digest "${style}")
base64_from_hex(${digest} hash)

file(READ ${LOADER} loader)
string(SHA256 digest "${loader}")
base64_from_hex(${digest} loader_hash)

file(READ ${TEMPLATE} page)
set(link "<link rel=\"stylesheet\" href=\"page.css\">")
set(marker "<!-- frame shell -->")
set(loader_marker "<!-- program loader -->")
set(scripts "script-src 'self' 'wasm-unsafe-eval'")
foreach(needed "${link}" "${marker}" "${loader_marker}" "style-src 'self'" "${scripts}")
  string(FIND "${page}" "${needed}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no ${needed}")
  endif()
endforeach()
string(REPLACE "${link}" "<style>${style}</style>" page "${page}")
string(REPLACE "${marker}" "${shell_markup}" page "${page}")
string(REPLACE "style-src 'self'" "style-src 'sha256-${hash}'" page "${page}")
string(REPLACE "${loader_marker}" "<script>${loader}</script>" page "${page}")
string(REPLACE "${scripts}" "${scripts} 'sha256-${loader_hash}'" page "${page}")
file(WRITE ${OUTPUT}.new "${page}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
