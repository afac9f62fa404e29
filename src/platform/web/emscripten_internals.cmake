# Checks that the program Emscripten made still has the internals of its own that
# instantiate.js uses, so that an Emscripten that renamed or dropped one stops the build
# here, naming its version, rather than leaving a page that fails as it opens. The list is
# the page's private API (docs/page.md): each is a name inside the module, not a documented
# interface, and each was read as Emscripten 3.1.6 (Debian 12) writes it.
#   cmake -DPROGRAM=<emscripten's quenmar.js> -DEMSCRIPTEN_VERSION=<x.y.z> -P emscripten_internals.cmake

# Each as "name|what it is to instantiate.js|a pattern that finds it in the program".
set(internals
  "tryParseAsDataURI|the decoder of a data: URI, called for the WebAssembly's bytes|function tryParseAsDataURI[ ]*\\("
  "wasmBinaryFile|the data: URI the WebAssembly travels in with -sSINGLE_FILE|wasmBinaryFile[ ]*=[ ]*[\"']data:"
  "abort|the module's own stop, called when the compile fails (it calls onAbort)|function abort[ ]*\\(")

file(READ ${PROGRAM} program)
set(missing "")
foreach(internal ${internals})
  string(REPLACE "|" ";" parts "${internal}")
  list(GET parts 0 name)
  list(GET parts 1 use)
  list(GET parts 2 pattern)
  if(NOT program MATCHES "${pattern}")
    string(APPEND missing "\n  ${name}: ${use}")
  endif()
endforeach()
if(NOT missing STREQUAL "")
  message(FATAL_ERROR "${PROGRAM}, made by Emscripten ${EMSCRIPTEN_VERSION}, lacks internals the page "
    "uses (docs/page.md lists them; instantiate.js has to follow this version's names):${missing}")
endif()
