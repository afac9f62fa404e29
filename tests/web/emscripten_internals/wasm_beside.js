// A program linked without -sSINGLE_FILE: its WebAssembly in a file beside it, no data: URI.
function tryParseAsDataURI(filename){return null}var wasmBinaryFile;wasmBinaryFile="quenmar.wasm";function abort(what){throw what}
