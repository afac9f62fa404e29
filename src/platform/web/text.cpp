// GBK to UTF-8 through the browser's TextDecoder.
#include "text.h"

#include <emscripten.h>

namespace {

// Writes at most `capacity` bytes, the closing zero included; returns the bytes written
// before it. One decoder serves every call.
EM_JS(int, decodeGbk, (const char* gbk, int length, char* utf8, int capacity), {
    Module.gbkDecoder = Module.gbkDecoder || new TextDecoder('gbk');
    return stringToUTF8(Module.gbkDecoder.decode(HEAPU8.subarray(gbk, gbk + length)), utf8, capacity);
});

}  // namespace

std::string utf8FromGbk(GbkText text) {
    if (text.empty()) return {};
    // A GBK byte never gives more than three UTF-8 bytes: an ASCII byte one, a bad byte the
    // three of U+FFFD, a pair one character of at most three, four bytes one of four.
    std::string utf8(3 * text.size() + 1, '\0');
    const int written = decodeGbk(text.data(), static_cast<int>(text.size()), utf8.data(),
                                  static_cast<int>(utf8.size()));
    utf8.resize(static_cast<std::size_t>(written));
    return utf8;
}
