// Compiles the program's WebAssembly, which travels inside quenmar.js as a data: URI, from
// its bytes and off the main thread. Emscripten would fetch() the URI, a request the page's
// security policy refuses; and a synchronous compile of a module this size is one that some
// browsers refuse on the main thread. Runs inside the module, where the URI and its decoder
// are (wasmBinaryFile, tryParseAsDataURI, abort), once the rest of the module is defined.
// Those three are Emscripten's internals, not its interface: emscripten_internals.cmake finds
// them in every program built, and docs/page.md lists them.
Module['instantiateWasm'] = (imports, receiveInstance) => {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports)
    .then((result) => receiveInstance(result.instance), (error) => abort(error));
  return {}; // the exports come with the instance
};
