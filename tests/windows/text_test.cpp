// GBK to UTF-16: the game's texts, through the one conversion every W call uses.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "core/texts.h"
#include "platform/win32/text.h"

namespace {

struct TextCase {
    const char* name;
    GbkText gbk;
    std::wstring_view expected;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class HeldTextTest : public testing::TestWithParam<TextCase> {};

// On a Windows whose ANSI code page is not 936 (and under Wine in an English locale) these
// come out as mojibake through any A function; converted here they read the same everywhere.
TEST_P(HeldTextTest, ConvertsToItsChineseText) {
    EXPECT_EQ(wideFromGbk(GetParam().gbk), std::wstring(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Program, HeldTextTest,
    // The menu, the caption and the About box's name are checked on the real window.
    testing::Values(TextCase{"TrappedStart", TrappedTextStart,  // 猫被围住了！一共用了
                             L"\u732b\u88ab\u56f4\u4f4f\u4e86\uff01\u4e00\u5171\u7528\u4e86"},
                    TextCase{"TrappedEnd", TrappedTextEnd, L"\u6b65\u3002"},                   // 步。
                    TextCase{"Escaped", EscapedText, L"\u732b\u9003\u8dd1\u4e86\uff01"},        // 猫逃跑了！
                    TextCase{"GameOver", GameOverTitle, L"\u6e38\u620f\u7ed3\u675f"}),        // 游戏结束
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(GbkConversionTest, AWholeTrappedMessageKeepsItsDigits) {
    const std::string text = std::string(TrappedTextStart) + "12" + std::string(TrappedTextEnd);
    EXPECT_EQ(wideFromGbk(text), L"\u732b\u88ab\u56f4\u4f4f\u4e86\uff01\u4e00\u5171\u7528\u4e8612\u6b65\u3002");
}

TEST(GbkConversionTest, EmptyTextStaysEmpty) { EXPECT_EQ(wideFromGbk(""), L""); }

// Bytes that are no GBK character are marked, one U+FFFD each, and the rest of the text,
// ASCII and Chinese alike, survives instead of the whole text coming out empty.
TEST(GbkConversionTest, BrokenBytesShowAsReplacementsAndTheRestSurvives) {
    struct Broken {
        std::string_view gbk;
        std::wstring_view expected;
    };
    const Broken cases[] = {
        {"ab\x81 cd", L"ab\ufffd cd"},                     // a lead byte without its trail byte
        {"\xd3\xce\xcf", L"\u6e38\ufffd"},                  // 游 and a lead byte cut off at the end
        {"\xd3\xce\x81 \xcf\xb7", L"\u6e38\ufffd \u620f"},  // 游, a broken pair, 戏
    };
    for (const Broken& broken : cases) {
        EXPECT_EQ(wideFromGbk(broken.gbk), std::wstring(broken.expected));
    }
}

}  // namespace
