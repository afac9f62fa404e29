// Every text the program holds, decoded from GBK with iconv and compared with its Unicode.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "core/texts.h"
#include "scripted_toolkit.h"
#include "ui/board_words.h"
#include "ui/window.h"

namespace {

// Strict GBK to UTF-8: an invalid or incomplete sequence is an error, not a replacement.
bool decodeGbk(GbkText gbk, std::string& utf8) {
    // Opens a converter from GBK to UTF-8; iconv_open reports failure as (iconv_t)-1.
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // A mutable copy, because iconv moves through its input by a char pointer.
    std::string in(gbk);
    // Four output bytes for each input byte, plus four, is more than UTF-8 needs for any GBK text,
    // which keeps conversion from stopping for lack of room.
    std::string out(in.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    // iconv advances both pointers and lowers both counts as it converts, and returns (size_t)-1
    // on an invalid or incomplete sequence.
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // Any input left over means the conversion stopped early, which counts as failure too.
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    // Trims the output to the bytes written: the buffer size minus the room left.
    out.resize(out.size() - outLeft);
    utf8 = out;
    return true;
}

// One held text: a name for the test, the GBK bytes the program holds, and the UTF-8 they must
// decode to.
struct TextCase {
    const char* name;
    GbkText held;
    const char* unicode;
};

class HeldTextTest : public ::testing::TestWithParam<TextCase> {};

// menu[0] and menu[1] are the two menus of the main window description, each with its single item
// title.
const TextCase textCases[] = {
    {"TrappedStart", TrappedTextStart, "\u732b\u88ab\u56f4\u4f4f\u4e86\uff01\u4e00\u5171\u7528\u4e86"},  // 猫被围住了！一共用了
    {"TrappedEnd", TrappedTextEnd, "\u6b65\u3002"},                                                   // 步。
    {"Escaped", EscapedText, "\u732b\u9003\u8dd1\u4e86\uff01"},                                        // 猫逃跑了！
    {"GameOverTitle", GameOverTitle, "\u6e38\u620f\u7ed3\u675f"},                                      // 游戏结束
    {"GameMenu", mainWindowDescription().menu[0].title, "\u6e38\u620f(&F)"},                           // 游戏(&F)
    {"StartGameItem", mainWindowDescription().menu[0].itemTitle, "\u5f00\u59cb\u6e38\u620f(&S)"},      // 开始游戏(&S)
    {"HelpMenu", mainWindowDescription().menu[1].title, "\u5e2e\u52a9(&H)"},                           // 帮助(&H)
    {"AboutItem", mainWindowDescription().menu[1].itemTitle, "\u5173\u4e8e(&A)"},                      // 关于(&A)
    {"Caption", mainWindowDescription().caption, "Quenmar"},
    {"OutOfBoundsStart", OutOfBoundsStart, "\u4f4d\u7f6e "},  // 位置 
    {"OutOfBoundsMiddle", OutOfBoundsMiddle, " \u8d85\u51fa\u4e86"},  //  超出了
    {"OutOfBoundsRange", OutOfBoundsRange, "\u7684\u8303\u56f4\uff081 \u5230 "},  // 的范围（1 到 
    {"OutOfBoundsEnd", OutOfBoundsEnd, "\uff09\u3002"},  // ）。
    {"BoardArrayName", BoardArrayName, "\u68cb\u76d8"},  // 棋盘
    {"DistanceArrayName", DistanceArrayName, "\u8ddd\u79bb\u8868"},  // 距离表
    {"RouteListName", RouteListName, "\u8def\u7ebf"},  // 路线
    {"OutOfMemory", OutOfMemoryText, "\u5185\u5b58\u4e0d\u8db3\uff1a\u6e38\u620f\u65e0\u6cd5\u83b7\u5f97\u6240\u9700\u7684\u5185\u5b58\u3002"},  // 内存不足：游戏无法获得所需的内存。
    {"MainWindowNotCreated", MainWindowNotCreatedText, "\u65e0\u6cd5\u521b\u5efa\u4e3b\u7a97\u53e3\u3002"},  // 无法创建主窗口。
    {"MessageLoopFailed", MessageLoopFailedText, "\u6d88\u606f\u5faa\u73af\u51fa\u9519\u3002"},  // 消息循环出错。
    {"WindowsErrorStart", WindowsErrorStart, "\uff08Windows \u9519\u8bef "},  // （Windows 错误 
    {"WindowsErrorEnd", WindowsErrorEnd, "\uff09"},  // ）
    {"BoardName", BoardName, "\u68cb\u76d8"},  // 棋盘
    {"BoardBeforeFirstGame", BoardBeforeFirstGameText,
     "\u6e38\u620f\u8fd8\u6ca1\u6709\u5f00\u59cb\uff1a\u6309 Alt+F\uff0c\u518d\u6309 S \u5f00\u59cb\u6e38\u620f\u3002"},  // 游戏还没有开始：按 Alt+F，再按 S 开始游戏。
    {"BoardKeys", BoardKeysText, "\u65b9\u5411\u952e\u79fb\u52a8\uff0c\u7a7a\u683c\u952e\u653e\u6805\u680f\u3002"},  // 方向键移动，空格键放栅栏。
    {"FreeCell", FreeCellWord, "\u7a7a\u5730"},  // 空地
    {"Cat", CatWord, "\u732b"},  // 猫
    {"Fence", FenceWord, "\u6805\u680f"},  // 栅栏
    {"Obstacle", ObstacleWord, "\u969c\u788d"},  // 障碍
    {"RowWordStart", RowWordStart, "\u7b2c"},  // 第
    {"RowWordEnd", RowWordEnd, "\u884c"},  // 行
    {"ColumnWordEnd", ColumnWordEnd, "\u5217"},  // 列
    {"Comma", Comma, "\uff0c"},  // ，
    {"FullStop", FullStop, "\u3002"},  // 。
    {"FencePut", FencePutText, "\u6805\u680f\u653e\u5728"},  // 栅栏放在
    {"CatWent", CatWentText, "\u732b\u8d70\u5230"},  // 猫走到
    {"CatStayed", CatStayedText, "\u732b\u6ca1\u6709\u52a8"},  // 猫没有动
    {"NewGame", NewGameText, "\u65b0\u6e38\u620f\u5f00\u59cb\uff0c\u732b\u5728"},  // 新游戏开始，猫在
};

// Makes gtest print a case by its name rather than by its bytes.
void PrintTo(const TextCase& text, std::ostream* out) { *out << text.name; }

}  // namespace

// A text that fails to decode fails here first, before it is compared with its expected UTF-8.
TEST_P(HeldTextTest, DecodesToItsUnicode) {
    std::string decoded;
    ASSERT_TRUE(decodeGbk(GetParam().held, decoded));
    EXPECT_EQ(decoded, GetParam().unicode);
}

// Each instance is named after its case, so a failure names the text.
INSTANTIATE_TEST_SUITE_P(Texts, HeldTextTest, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

// GBK trail bytes lie in 0x40 to 0xFE, so a '!' (0x21) or '.' (0x2E) found here can only be a real
// ASCII character, never part of a two-byte character.
TEST(HeldTextTest, FullWidthPunctuationIsNotAscii) {
    const std::string trapped(TrappedTextStart);
    EXPECT_EQ(trapped.find('!'), std::string::npos);
    EXPECT_EQ(std::string(TrappedTextEnd).find('.'), std::string::npos);
    EXPECT_EQ(std::string(EscapedText).find('!'), std::string::npos);
}

TEST(HeldTextTest, AboutBoxNamesTheApplication) {
    // The scripted toolkit joins the name and the extra text it was given.
    std::string decoded;
    // The reset leaves no earlier boxes, so the About box is the only one.
    scripted::reset();
    showAboutBox();
    ASSERT_EQ(scripted::boxes().size(), 1u);
    const std::string shown = scripted::boxes()[0].text;
    ASSERT_TRUE(decodeGbk(shown, decoded));
    EXPECT_EQ(decoded, "Quenmar\u6e38\u620f ");  // Quenmar游戏, then the extra text " "
}

// Cell 121 is the last one: (121 - 1) / 11 + 1 gives row 11, and (121 - 1) % 11 + 1 gives column
// 11, counted from 1 as a player would. After the reset the cell is still free.
TEST(HeldTextTest, ACellsNameReadsAsAPlayerCountsRowsAndColumns) {
    scripted::reset();
    std::string decoded;
    ASSERT_TRUE(decodeGbk(cellName(121), decoded));
    EXPECT_EQ(decoded, "\u7b2c11\u884c\u7b2c11\u5217\uff0c\u7a7a\u5730");  // 第11行第11列，空地
}
