// GBK to UTF-8 through glibc's iconv, which reports a bad byte instead of passing over it.
#include "platform/qt/gbk_text.h"

#include <iconv.h>

#include <cerrno>

namespace {

// Converts `text`; a bad or cut-off byte either stops the conversion (strict) or becomes
// U+FFFD and the conversion goes on with the next byte.
std::optional<std::string> convert(GbkText text, bool strict) {
    iconv_t converter = iconv_open("UTF-8", "GBK");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;

    std::string utf8;
    // One GBK byte never gives more than three UTF-8 bytes.
    std::string buffer(3 * text.size() + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    bool ok = true;
    while (inLeft > 0) {
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        utf8.append(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
        if (result != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ: a byte that starts no GBK character; EINVAL: a character cut off at the end.
        ok = false;
        if (strict) break;
        utf8 += "\xef\xbf\xbd";
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    if (!ok && strict) return std::nullopt;
    return utf8;
}

}  // namespace

std::optional<std::string> gbkToUtf8(GbkText text) { return convert(text, true); }

QString fromGbk(GbkText text) {
    const std::optional<std::string> utf8 = convert(text, false);
    if (!utf8) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return QString::fromStdString(*utf8);
}
