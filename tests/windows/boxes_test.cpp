// The boxes on real Win32: the outcome box, the system About box, the fatal error box, and
// closing the main window while a box is open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "core/texts.h"
#include "platform/win32/main_window.h"
#include "ui/window.h"
#include "window_fixture.h"

namespace {

// What a box showed, read from inside its modal loop.
struct BoxSeen {
    bool found = false;
    std::wstring caption;
    std::wstring text;
    std::wstring buttons;  // the visible buttons' texts, each followed by ';'
    HICON icon = nullptr;
    HWND owner = nullptr;
    bool mainWindowEnabled = true;
    bool active = false;  // the thread's active window: where its keys go
};

BoxSeen describe(HWND box) {
    BoxSeen seen;
    if (box == nullptr) return seen;
    seen.found = true;
    wchar_t text[512] = {};
    GetWindowTextW(box, text, 512);
    seen.caption = text;
    text[0] = 0;
    GetDlgItemTextW(box, 0xFFFF, text, 512);  // the message's static control
    seen.text = text;
    seen.owner = GetWindow(box, GW_OWNER);
    seen.mainWindowEnabled = mainWindowHandle() != nullptr && IsWindowEnabled(mainWindowHandle());
    seen.active = GetActiveWindow() == box;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<BoxSeen*>(parameter);
            wchar_t className[64] = {};
            wchar_t childText[128] = {};
            GetClassNameW(child, className, 64);
            GetWindowTextW(child, childText, 128);
            if (_wcsicmp(className, L"Button") == 0 && IsWindowVisible(child)) s->buttons += std::wstring(childText) + L";";
            if (_wcsicmp(className, L"Static") == 0 && (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                s->icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    return seen;
}

BoxSeen seen;

// Reads the box whose caption holds `part`, then presses its OK button.
template <const wchar_t* part>
void describeAndDismiss() {
    HWND box = findDialog(part);
    seen = describe(box);
    if (box != nullptr) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

constexpr wchar_t GameOver[] = L"\u6e38\u620f\u7ed3\u675f";           // 游戏结束
constexpr wchar_t AboutName[] = L"Quenmar\u6e38\u620f";               // Quenmar游戏
constexpr wchar_t Escaped[] = L"\u732b\u9003\u8dd1\u4e86\uff01";      // 猫逃跑了！

using BoxTest = MainWindowTest;

// Owned by the main window, so that the system keeps it above the window and hands it the
// activation when the window beneath is pressed; modal, so the window takes no input meanwhile.
TEST_F(BoxTest, OutcomeBoxIsOwnedByTheMainWindowAndModalWithItsTitleTextInformationIconAndOneOk) {
    seen = {};
    duringNextModalLoop(describeAndDismiss<GameOver>);
    showInformationBox(EscapedText, GameOverTitle);
    ASSERT_TRUE(seen.found) << "no box titled 游戏结束";
    EXPECT_EQ(seen.caption, GameOver);
    EXPECT_EQ(seen.text, Escaped);
    EXPECT_EQ(seen.buttons, L"OK;");
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_INFORMATION));
    EXPECT_EQ(seen.owner, window()) << "an ownerless box can go behind the window";
    EXPECT_TRUE(seen.active) << "the box does not have the keyboard";
    EXPECT_FALSE(seen.mainWindowEnabled) << "the main window takes no input while the box is open";
    EXPECT_TRUE(IsWindowEnabled(window())) << "and takes it again once the box has closed";
}

TEST_F(BoxTest, AboutBoxNamesTheApplicationAndLeavesTheWindowAlone) {
    seen = {};
    duringNextModalLoop(describeAndDismiss<AboutName>);
    showAboutBox();
    ASSERT_TRUE(seen.found) << "no About box naming Quenmar游戏";
    EXPECT_NE(seen.caption.find(AboutName), std::wstring::npos);
    EXPECT_EQ(seen.owner, nullptr);
    EXPECT_TRUE(seen.mainWindowEnabled);
    EXPECT_TRUE(recorded.commands.empty());
}

bool quitPending() {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

// A close request is never refused, also while a box is open: the box ends with the window,
// and the quit it took from the queue is left there for the program's own loop.
TEST_F(BoxTest, EscapeWhileTheAboutBoxIsOpenClosesTheWindowAndEndsTheLoop) {
    duringNextModalLoop([] { SendMessageW(mainWindowHandle(), WM_KEYDOWN, VK_ESCAPE, 1); });
    showAboutBox();
    EXPECT_EQ(window(), nullptr);
    ASSERT_TRUE(quitPending()) << "the program's loop would never end";
    EXPECT_EQ(runMessageLoop(), 0);
}

TEST_F(BoxTest, ClosingWhileTheOutcomeBoxIsOpenClosesTheWindowAndEndsTheLoop) {
    duringNextModalLoop([] { PostMessageW(mainWindowHandle(), WM_CLOSE, 0, 0); });
    showInformationBox(EscapedText, GameOverTitle);
    EXPECT_EQ(window(), nullptr);
    ASSERT_TRUE(quitPending()) << "the program's loop would never end";
    EXPECT_EQ(runMessageLoop(), 0);
}

// ---- The fatal error box ------------------------------------------------------------------

void exitRoutineThatMustNotRun() { std::fputs("exit routine ran\n", stderr); }

constexpr wchar_t ProgramName[] = L"Quenmar";

// UTF-8 for the test's own output, whatever the C runtime's locale would make of it.
std::string utf8(const std::wstring& text) {
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// The box's owner, as the report names it.
const char* ownerOf(const BoxSeen& box) {
    if (box.owner == nullptr) return "none";
    return box.owner == mainWindowHandle() ? "the main window" : "another window";
}

void reportFatalBox() {
    const BoxSeen box = describe(findDialog(ProgramName));
    const bool errorIcon = box.icon != nullptr && box.icon == LoadIconW(nullptr, IDI_ERROR);
    std::fprintf(stderr, "box [%s] text [%s] icon [%s] buttons [%s] owner [%s] main window [%s]\n",
                 utf8(box.caption).c_str(), utf8(box.text).c_str(), errorIcon ? "error" : "other",
                 utf8(box.buttons).c_str(), ownerOf(box),
                 mainWindowHandle() == nullptr ? "none" : box.mainWindowEnabled ? "enabled" : "disabled");
    std::fflush(stderr);
    if (HWND w = findDialog(ProgramName)) PostMessageW(w, WM_COMMAND, IDOK, 0);
}

// The message is GBK, as every text the program holds: the box shows its characters. A fault
// before the main window exists has a box of its own; once the window is there, the box is
// the window's, above it and with the window disabled, like the outcome box.
struct FatalCase {
    const char* name;
    GbkText message;
    bool withMainWindow;
    const char* shown;  // UTF-8
    const char* placed;
};
void PrintTo(const FatalCase& fatal, std::ostream* out) { *out << fatal.name; }
const FatalCase fatalCases[] = {
    {"PlainAscii", "Position 0 is outside board (1 to 121).", false, "Position 0 is outside board (1 to 121).",
     "owner [none] main window [none]"},
    {"Chinese", EscapedText, false, "猫逃跑了！", "owner [none] main window [none]"},
    {"UnderTheMainWindow", "Position 122 is outside distance (1 to 121).", true,
     "Position 122 is outside distance (1 to 121).", "owner [the main window] main window [disabled]"},
};

class FatalErrorDeathTest : public testing::TestWithParam<FatalCase> {};

TEST_P(FatalErrorDeathTest, NamesTheFaultThenEndsWithMinusOneAndNoExitRoutine) {
    const FatalCase& fatal = GetParam();
    EXPECT_EXIT(
        {
            initialiseToolkit();
            registerExitRoutine(exitRoutineThatMustNotRun);
            if (fatal.withMainWindow) createMainWindow(mainWindowDescription());
            duringNextModalLoop(reportFatalBox);
            showFatalErrorAndExit(fatal.message);
        },
        testing::ExitedWithCode(-1),
        testing::AllOf(testing::HasSubstr(std::string("box [Quenmar] text [") + fatal.shown +
                                          "] icon [error] buttons [OK;] " + fatal.placed),
                       testing::Not(testing::HasSubstr("exit routine ran"))));
}

INSTANTIATE_TEST_SUITE_P(Messages, FatalErrorDeathTest, testing::ValuesIn(fatalCases),
                         [](const testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

// A main window whose canvas cannot be made is destroyed as it is made: the fatal box that
// follows has no owner (a dead one would keep it from showing at all) and waits for the
// player. (The canvas's class is taken away after it was registered, so the canvas cannot
// be made.)
TEST(StartUpFaultDeathTest, AWindowThatFailsAsItIsMadeNamesItsFaultUntilDismissed) {
    EXPECT_EXIT(
        {
            initialiseToolkit();
            registerExitRoutine(exitRoutineThatMustNotRun);
            UnregisterClassW(L"QuenmarBoardCanvas", GetModuleHandleW(nullptr));
            duringNextModalLoop(reportFatalBox);
            createMainWindow(mainWindowDescription());
            std::fputs("the window was made\n", stderr);
            std::exit(0);
        },
        testing::ExitedWithCode(-1),
        testing::AllOf(testing::HasSubstr("box [Quenmar] text [无法创建主窗口。（Windows 错误 "),
                       testing::HasSubstr("icon [error] buttons [OK;] owner [none] main window [none]"),
                       testing::Not(testing::HasSubstr("exit routine ran"))));
}

// GetMessageW gives -1 when it fails: no normal end of the program (status 0, exit
// routines run) but a fatal error like any other, with its box and status -1.
BOOL WINAPI failingGetMessage(LPMSG, HWND, UINT, UINT) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
}

TEST(MessageLoopDeathTest, AFailureToGetAMessageIsAFatalErrorNotANormalEnd) {
    EXPECT_EXIT(
        {
            initialiseToolkit();
            registerExitRoutine(exitRoutineThatMustNotRun);
            duringNextModalLoop(reportFatalBox);
            const int status = runMessageLoopWith(failingGetMessage);
            std::fprintf(stderr, "the loop ended with %d\n", status);
            std::exit(status);
        },
        testing::ExitedWithCode(-1),
        testing::AllOf(testing::HasSubstr("box [Quenmar] text [消息循环出错。（Windows 错误 1400）] "
                                          "icon [error] buttons [OK;]"),
                       testing::Not(testing::HasSubstr("the loop ended")),
                       testing::Not(testing::HasSubstr("exit routine ran"))));
}

}  // namespace
