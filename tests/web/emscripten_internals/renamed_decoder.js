// A program as a later Emscripten might write it: the data: URI still there, its decoder renamed.
var wasmBinaryFile;wasmBinaryFile="data:application/octet-stream;base64,AGFzbQEAAAA=";function tryParseAsDataUri(filename){return null}function abort(what){throw what}
