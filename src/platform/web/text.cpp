// GBK to UTF-8 through the browser's TextDecoder.
#include "text.h"

#include <emscripten.h>

namespace {

// Walks the text one character at a time: an ASCII byte stands for itself, a lead byte and a
// trail byte are decoded together, and any other byte (a lone or cut-off lead byte, one that
// can lead nothing, a pair the table lacks) becomes U+FFFD, and the walk goes on with the
// next byte. A decoder left to replace bad bytes itself does not do so the same everywhere:
// Node's drops 0xFF without a trace. Writes at most `capacity` bytes of UTF-8, the closing
// zero included, and returns the bytes written before it.
EM_JS(int, decodeGbk, (const char* gbk, int length, char* utf8, int capacity), {
    const decoder = Module.gbkDecoder || (Module.gbkDecoder = new TextDecoder("gbk", {fatal: true}));
    const bytes = HEAPU8.subarray(gbk, gbk + length);
    let text = "";
    let at = 0;
    while (at < bytes.length) {
        const lead = bytes[at];
        if (lead < 0x80) {
            text += String.fromCharCode(lead);
            at += 1;
            continue;
        }
        const trail = at + 1 < bytes.length ? bytes[at + 1] : -1;
        let pair = "";
        if (lead >= 0x81 && lead <= 0xfe && trail >= 0x40 && trail <= 0xfe && trail != 0x7f) {
            try {
                pair = decoder.decode(bytes.subarray(at, at + 2));
            } catch (error) {
                pair = "";
            }
        }
        if (pair.length == 1) {
            text += pair;
            at += 2;
        } else {
            text += "\ufffd";
            at += 1;
        }
    }
    return stringToUTF8(text, utf8, capacity);
});

}  // namespace

void utf8FromGbkInto(GbkText text, char* utf8, int capacity) {
    if (capacity <= 0) return;
    utf8[0] = '\0';
    if (!text.empty()) decodeGbk(text.data(), static_cast<int>(text.size()), utf8, capacity);
}

std::string utf8FromGbk(GbkText text) {
    if (text.empty()) return {};
    // A GBK byte never gives more than three UTF-8 bytes: an ASCII byte one, a bad byte the
    // three of U+FFFD, a pair one character of at most three.
    std::string utf8(3 * text.size() + 1, '\0');
    const int written = decodeGbk(text.data(), static_cast<int>(text.size()), utf8.data(),
                                  static_cast<int>(utf8.size()));
    utf8.resize(static_cast<std::size_t>(written));
    return utf8;
}
