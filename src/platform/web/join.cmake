# Joins the program that Emscripten made and the parts of the page's script into one file,
# so that the page loads one script: the parts go, in the order given, inside one function
# of their own after the program.
#   cmake -DOUTPUT=<file> -DPROGRAM=<emscripten's quenmar.js> -DPARTS=<a.js;b.js...> -P join.cmake
file(READ ${PROGRAM} joined)
string(APPEND joined "\n(() => {\n'use strict';\n\n")
foreach(part ${PARTS})
  file(READ ${part} text)
  string(APPEND joined "${text}\n")
endforeach()
string(APPEND joined "})();\n")
file(WRITE ${OUTPUT}.new "${joined}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
