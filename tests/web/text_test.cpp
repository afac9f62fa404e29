// GBK to UTF-8 through the browser's TextDecoder, run under Node: the game's texts, and what
// a byte that is not GBK does (the same cases as the desktop front ends' conversions).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "core/texts.h"
#include "text.h"
#include "ui/window.h"

namespace {

struct TextCase {
    const char* name;
    GbkText gbk;
    std::string_view utf8;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class HeldTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(HeldTextTest, DecodesToItsChineseText) { EXPECT_EQ(utf8FromGbk(GetParam().gbk), GetParam().utf8); }

const WindowDescription& window = mainWindowDescription();

INSTANTIATE_TEST_SUITE_P(
    Program, HeldTextTest,
    testing::Values(TextCase{"TrappedStart", TrappedTextStart, "猫被围住了！一共用了"},
                    TextCase{"TrappedEnd", TrappedTextEnd, "步。"},
                    TextCase{"Escaped", EscapedText, "猫逃跑了！"},
                    TextCase{"GameOver", GameOverTitle, "游戏结束"},
                    TextCase{"Caption", window.caption, "Quenmar"},
                    TextCase{"GameMenu", window.menu[0].title, "游戏(&F)"},
                    TextCase{"StartGameItem", window.menu[0].itemTitle, "开始游戏(&S)"},
                    TextCase{"HelpMenu", window.menu[1].title, "帮助(&H)"},
                    TextCase{"AboutItem", window.menu[1].itemTitle, "关于(&A)"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(GbkDecodingTest, TheMenuHasTheTwoEntriesDecodedAbove) { EXPECT_EQ(window.menuEntryCount, 2); }

TEST(GbkDecodingTest, AWholeTrappedMessageKeepsItsDigits) {
    const std::string text = std::string(TrappedTextStart) + "12" + std::string(TrappedTextEnd);
    EXPECT_EQ(utf8FromGbk(text), "猫被围住了！一共用了12步。");
}

TEST(GbkDecodingTest, EmptyAndAsciiTextsStayAsTheyAre) {
    EXPECT_EQ(utf8FromGbk(""), "");
    EXPECT_EQ(utf8FromGbk("Quenmar (&Q) 12"), "Quenmar (&Q) 12");
}

// Bytes that are no GBK character are marked, one U+FFFD each, and the rest of the text,
// ASCII and Chinese alike, survives.
TEST(GbkDecodingTest, BrokenBytesShowAsReplacementsAndTheRestSurvives) {
    struct Broken {
        std::string_view gbk;
        std::string_view utf8;
    };
    const Broken cases[] = {
        {"A\xff" "B", "A\uFFFDB"},                        // no GBK lead byte
        {"ab\x81 cd", "ab\uFFFD cd"},                      // a lead byte without its trail byte
        {"\xd3\xce\xcf", "游\uFFFD"},                       // 游 and a lead byte cut off at the end
        {"\xd3\x0a", "\uFFFD\n"},                          // a lead byte before an ASCII control
        {"\xd3\xce\x81 \xcf\xb7", "游\uFFFD 戏"},            // 游, a broken pair, 戏
    };
    for (const Broken& broken : cases) {
        EXPECT_EQ(utf8FromGbk(broken.gbk), broken.utf8) << testing::PrintToString(std::string(broken.gbk));
    }
}

// The fatal error box decodes into room of its own: a text too long for it is cut after its
// last whole character, never inside one.
TEST(GbkDecodingTest, DecodingIntoFixedRoomCutsAfterAWholeCharacter) {
    struct Room {
        int capacity;
        std::string_view utf8;
    };
    const Room rooms[] = {{1, ""}, {3, "A"}, {4, "A"}, {5, "A游"}, {7, "A游"}, {8, "A游戏"}};
    for (const Room& room : rooms) {
        char utf8[16];
        std::fill(std::begin(utf8), std::end(utf8), 'x');
        utf8FromGbkInto("A\xd3\xce\xcf\xb7", utf8, room.capacity);
        EXPECT_EQ(std::string(utf8), room.utf8) << "room for " << room.capacity << " bytes";
    }
}

}  // namespace
