// The board's keys as WM_KEYDOWN brings them: the navigation keys, the keypad by its place
// (with NumLock on and off), Ctrl with Home and End, Space and Return, and what is no board key.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/toolkit.h"
#include "platform/win32/board_keys.h"

namespace {

// A key message's lParam: one press, its scan code and, for the extra clusters, the
// extended-key bit.
constexpr LPARAM Plain = 1;
constexpr LPARAM Extended = 1 | LPARAM{1} << 24;

struct KeyCase {
    const char* name;
    WPARAM virtualKey;
    LPARAM flags;
    bool ctrl;
    int boardKey;  // 0: none of the board's
};

const KeyCase cases[] = {
    // The navigation cluster: extended keys.
    {"LeftArrow", VK_LEFT, Extended, false, BoardKeyLeft},
    {"RightArrow", VK_RIGHT, Extended, false, BoardKeyRight},
    {"UpArrow", VK_UP, Extended, false, BoardKeyUp},
    {"DownArrow", VK_DOWN, Extended, false, BoardKeyDown},
    {"Home", VK_HOME, Extended, false, BoardKeyRowStart},
    {"End", VK_END, Extended, false, BoardKeyRowEnd},
    {"CtrlHome", VK_HOME, Extended, true, BoardKeyBoardStart},
    {"CtrlEnd", VK_END, Extended, true, BoardKeyBoardEnd},
    {"PageUp", VK_PRIOR, Extended, false, 0},
    {"PageDown", VK_NEXT, Extended, false, 0},
    {"CtrlLeftArrowStillMoves", VK_LEFT, Extended, true, BoardKeyLeft},
    // The keypad with NumLock off: the navigation keys' codes, without the extended bit.
    {"Keypad7NumLockOff", VK_HOME, Plain, false, BoardKeyUpLeft},
    {"Keypad9NumLockOff", VK_PRIOR, Plain, false, BoardKeyUpRight},
    {"Keypad4NumLockOff", VK_LEFT, Plain, false, BoardKeyLeft},
    {"Keypad6NumLockOff", VK_RIGHT, Plain, false, BoardKeyRight},
    {"Keypad1NumLockOff", VK_END, Plain, false, BoardKeyDownLeft},
    {"Keypad3NumLockOff", VK_NEXT, Plain, false, BoardKeyDownRight},
    {"Keypad8NumLockOff", VK_UP, Plain, false, BoardKeyUp},
    {"Keypad2NumLockOff", VK_DOWN, Plain, false, BoardKeyDown},
    {"CtrlKeypad7IsStillUpLeft", VK_HOME, Plain, true, BoardKeyUpLeft},
    {"CtrlKeypad1IsStillDownLeft", VK_END, Plain, true, BoardKeyDownLeft},
    {"Keypad5NumLockOff", VK_CLEAR, Plain, false, 0},
    // The keypad with NumLock on.
    {"Keypad7", VK_NUMPAD7, Plain, false, BoardKeyUpLeft},
    {"Keypad9", VK_NUMPAD9, Plain, false, BoardKeyUpRight},
    {"Keypad4", VK_NUMPAD4, Plain, false, BoardKeyLeft},
    {"Keypad6", VK_NUMPAD6, Plain, false, BoardKeyRight},
    {"Keypad1", VK_NUMPAD1, Plain, false, BoardKeyDownLeft},
    {"Keypad3", VK_NUMPAD3, Plain, false, BoardKeyDownRight},
    {"Keypad8", VK_NUMPAD8, Plain, false, BoardKeyUp},
    {"Keypad2", VK_NUMPAD2, Plain, false, BoardKeyDown},
    {"Keypad5", VK_NUMPAD5, Plain, false, 0},
    {"Keypad0", VK_NUMPAD0, Plain, false, 0},
    // Acting.
    {"Space", VK_SPACE, Plain, false, BoardKeyAct},
    {"Return", VK_RETURN, Plain, false, BoardKeyAct},
    {"KeypadEnter", VK_RETURN, Extended, false, BoardKeyAct},
    // The window's own keys, and others.
    {"Escape", VK_ESCAPE, Plain, false, 0},
    {"Tab", VK_TAB, Plain, false, 0},
    {"LetterS", 'S', Plain, false, 0},
    {"F10", VK_F10, Plain, false, 0},
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class BoardKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(BoardKeyTest, MeansTheExpectedBoardKey) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(boardKeyFor(c.virtualKey, c.flags, c.ctrl), c.boardKey);
}

INSTANTIATE_TEST_SUITE_P(Keys, BoardKeyTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
