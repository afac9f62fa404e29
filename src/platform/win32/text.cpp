// GBK to UTF-16 for every text the Win32 front end shows.
#include "platform/win32/text.h"

#include <windows.h>

namespace {

constexpr UINT GbkCodePage = 936;
constexpr wchar_t ReplacementCharacter = 0xFFFD;

bool convert(std::string_view gbk, std::wstring& wide) {
    const int length = static_cast<int>(gbk.size());
    const int needed = MultiByteToWideChar(GbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), length, nullptr, 0);
    if (needed <= 0) return false;
    wide.resize(static_cast<std::size_t>(needed));
    return MultiByteToWideChar(GbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), length, wide.data(), needed) == needed;
}

// The slow way, for a text that does not convert as a whole: one character at a time, so
// that only the faulty bytes are replaced. A GBK character is one byte below 0x80 (plain
// ASCII, kept even where code page 936 is missing), else two.
std::wstring convertByCharacter(std::string_view gbk) {
    std::wstring wide;
    std::size_t at = 0;
    while (at < gbk.size()) {
        const auto lead = static_cast<unsigned char>(gbk[at]);
        std::wstring pair;
        if (lead < 0x80) {
            wide += static_cast<wchar_t>(lead);
            at += 1;
        } else if (at + 1 < gbk.size() && convert(gbk.substr(at, 2), pair) && pair.size() == 1) {
            wide += pair;
            at += 2;
        } else {
            wide += ReplacementCharacter;
            at += 1;
        }
    }
    return wide;
}

}  // namespace

std::wstring wideFromGbk(std::string_view gbk) {
    std::wstring wide;
    if (gbk.empty() || convert(gbk, wide)) return wide;
    return convertByCharacter(gbk);
}
