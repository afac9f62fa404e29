// The board by keyboard on real Win32: the canvas has the keyboard whenever the window is
// active, the keys arrive through the system's input queue with their place on the keyboard,
// the window's own keys (Escape, Alt, F10) still work, and the focus ring is drawn over the
// canvas's picture, never into it, at the board's scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/toolkit.h"
#include "platform/win32/board_canvas.h"
#include "platform/win32/dpi_scale.h"
#include "platform/win32/main_window.h"
#include "ui/board_focus.h"
#include "ui/canvas.h"
#include "window_fixture.h"

namespace {

class BoardKeyboardTest : public MainWindowTest {
protected:
    void TearDown() override {
        if (gameState.board.items != nullptr) releaseGameState();
        gameState.phase = Idle;
        resetBoardFocus();
        MainWindowTest::TearDown();
    }

    // Makes the main window the active one and waits until the system has done so.
    void activateMainWindow() {
        SetForegroundWindow(window());
        SetActiveWindow(window());
        ASSERT_TRUE(pumpUntil([] { return GetActiveWindow() == window(); }));
    }
};

// ---- Where the keyboard goes ------------------------------------------------------------

void closeOpenMenu() {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    EXPECT_TRUE(info.flags & GUI_INMENUMODE) << "the menu loop runs";
    EndMenu();
}

void closeBox() {
    if (HWND box = findDialog(L"box")) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(BoardKeyboardTest, TheCanvasHasTheKeyboardWheneverTheWindowIsActive) {
    activateMainWindow();
    EXPECT_EQ(GetFocus(), canvas()) << "when the window is shown";

    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetActiveWindow(other);
    ASSERT_TRUE(pumpUntil([other] { return GetActiveWindow() == other; }));
    EXPECT_NE(GetFocus(), canvas());
    activateMainWindow();
    EXPECT_EQ(GetFocus(), canvas()) << "when the window is active again";
    DestroyWindow(other);

    // A box the game waits for takes the keyboard and gives it back to the board.
    duringNextModalLoop(closeBox);
    showInformationBox("text", "box");
    EXPECT_TRUE(pumpUntil([] { return GetFocus() == canvas(); })) << "after a box";

    // The menu bar's keys (Alt, then Escape out of it) leave the keyboard with the board.
    duringNextModalLoop(closeOpenMenu);
    SendMessageW(window(), WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_TRUE(pumpUntil([] { return GetFocus() == canvas(); })) << "after the menu bar";
}

// Keys through the system's input queue, as the keyboard would send them: the extended-key
// flag is the key's place on the keyboard.
void typeKey(WORD virtualKey, bool extended = false, std::vector<WORD> held = {}) {
    std::vector<INPUT> input;
    const auto add = [&input](WORD key, bool up, bool ext) {
        INPUT event{};
        event.type = INPUT_KEYBOARD;
        event.ki.wVk = key;
        event.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        event.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (ext ? KEYEVENTF_EXTENDEDKEY : 0);
        input.push_back(event);
    };
    for (const WORD key : held) add(key, false, false);
    add(virtualKey, false, extended);
    add(virtualKey, true, extended);
    for (auto key = held.rbegin(); key != held.rend(); ++key) add(*key, true, false);
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

TEST_F(BoardKeyboardTest, BoardKeysReachTheGameByTheirPlaceOnTheKeyboard) {
    activateMainWindow();
    struct Typed {
        WORD key;
        bool extended;
        std::vector<WORD> held;
    };
    const Typed typed[] = {
        {VK_LEFT, true, {}},    {VK_HOME, true, {}},     {VK_HOME, false, {}},      {VK_END, true, {VK_CONTROL}},
        {VK_END, false, {}},    {VK_PRIOR, false, {}},   {VK_PRIOR, true, {}},      {VK_NUMPAD3, false, {}},
        {VK_SPACE, false, {}},  {VK_RETURN, false, {}},  {VK_HOME, true, {VK_CONTROL}},
    };
    for (const Typed& t : typed) typeKey(t.key, t.extended, t.held);
    const std::vector<int> expected{BoardKeyLeft,    BoardKeyRowStart,  BoardKeyUpLeft, BoardKeyBoardEnd,
                                    BoardKeyDownLeft, BoardKeyUpRight,  BoardKeyDownRight, BoardKeyAct,
                                    BoardKeyAct,     BoardKeyBoardStart};
    pumpUntil([&expected] { return recorded.boardKeys.size() >= expected.size(); });
    EXPECT_EQ(recorded.boardKeys, expected) << "Page Up of the navigation keys is no board key";
}

TEST_F(BoardKeyboardTest, EscapeOnTheBoardStillClosesTheProgram) {
    activateMainWindow();
    typeKey(VK_ESCAPE);
    EXPECT_TRUE(pumpUntil([] { return window() == nullptr; }));
    EXPECT_TRUE(recorded.boardKeys.empty());
}

TEST_F(BoardKeyboardTest, AltAndF10OnTheBoardStillOpenTheMenuBar) {
    for (const WORD key : {WORD{VK_MENU}, WORD{VK_F10}}) {
        activateMainWindow();
        ASSERT_EQ(GetFocus(), canvas());
        bool menuOpened = false;
        static bool* opened = nullptr;
        opened = &menuOpened;
        duringNextModalLoop([] {
            *opened = true;
            closeOpenMenu();
        });
        typeKey(key);
        EXPECT_TRUE(pumpUntil([&menuOpened] { return menuOpened; })) << "key " << key;
        EXPECT_TRUE(recorded.boardKeys.empty());
    }
}

// ---- The focus ring ---------------------------------------------------------------------

// A picture in the backing image where no drawing would leave one, so that any pixel the ring
// wrongly takes from it or leaves behind shows.
void paintPattern(int cell) {
    const Rect box = cellBox(cell);
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) writePixel(x, y, colourNumber(x * 7 % 256, y * 5 % 256, 77));
    }
    repaintCanvas(box);
}

// What the screen should show at (x, y): the ring's colour on its bars, else the backing image.
COLORREF expectedPixel(int x, int y, int ringCell) {
    if (ringCell != 0) {
        for (const FocusRingBar& bar : focusRingBars(ringCell)) {
            const Rect& a = bar.area;
            if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height) return static_cast<COLORREF>(bar.colour);
        }
    }
    return static_cast<COLORREF>(readPixel(x, y));
}

// The canvas window as the screen shows it, read in one go (a GetPixel a pixel would ask the
// display for each): canvas pixel (x, y) is the block at (x, y) times the scale.
class ShownCanvas {
public:
    ShownCanvas() : scale_(boardScale()), width_(CanvasWidth * scale_) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(info.bmiHeader), width_, -CanvasHeight * scale_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        HWND canvas = boardCanvasWindow();
        HDC windowDc = GetDC(canvas);
        memoryDc_ = CreateCompatibleDC(windowDc);
        bitmap_ = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        previous_ = SelectObject(memoryDc_, bitmap_);
        BitBlt(memoryDc_, 0, 0, width_, CanvasHeight * scale_, windowDc, 0, 0, SRCCOPY);
        GdiFlush();
        ReleaseDC(canvas, windowDc);
    }
    ~ShownCanvas() {
        SelectObject(memoryDc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(memoryDc_);
    }
    ShownCanvas(const ShownCanvas&) = delete;
    ShownCanvas& operator=(const ShownCanvas&) = delete;

    // The colour of canvas pixel (x, y), CLR_INVALID unless its whole block is of one colour.
    COLORREF at(int x, int y) const {
        const COLORREF colour = screen(x * scale_, y * scale_);
        for (int dy = 0; dy < scale_; ++dy) {
            for (int dx = 0; dx < scale_; ++dx) {
                if (screen(x * scale_ + dx, y * scale_ + dy) != colour) return CLR_INVALID;
            }
        }
        return colour;
    }

private:
    COLORREF screen(int x, int y) const {
        const std::uint32_t pixel = bits_[static_cast<std::size_t>(y) * width_ + x];  // blue, green, red
        return RGB(pixel >> 16 & 0xff, pixel >> 8 & 0xff, pixel & 0xff);
    }
    int scale_;
    int width_;
    HDC memoryDc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

// Every pixel of the cells' boxes and a pixel's rim around them, as the screen shows them.
void expectShown(std::initializer_list<int> cells, int ringCell, const char* when) {
    UpdateWindow(boardCanvasWindow());
    const ShownCanvas shown;
    int wrong = 0;
    for (const int cell : cells) {
        const Rect box = cellBox(cell);
        for (int y = box.y - 1; y <= box.y + box.height; ++y) {
            for (int x = box.x - 1; x <= box.x + box.width; ++x) {
                if (x < 0 || y < 0 || x >= CanvasWidth || y >= CanvasHeight) continue;
                if (shown.at(x, y) != expectedPixel(x, y, ringCell) && wrong++ < 5) {
                    ADD_FAILURE() << when << ": canvas pixel (" << x << ", " << y << ") shows " << std::hex
                                  << shown.at(x, y) << ", not " << expectedPixel(x, y, ringCell);
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << when;
}

TEST_F(BoardKeyboardTest, TheFocusRingIsDrawnOverThePictureAndNeverIntoIt) {
    // A game under way with an empty board; the board's picture is the pattern.
    createGameState();
    gameState.phase = Playing;
    paintPattern(61);
    paintPattern(62);
    expectShown({61, 62}, 0, "before any key");

    const std::int32_t underTheRing = readPixel(cellBox(61).x, cellBox(61).y + 10);
    onBoardKey(BoardKeyLeft);  // the first key shows the ring where the focus is
    ASSERT_TRUE(boardFocus().shown);
    ASSERT_EQ(boardFocus().cell, 61);
    expectShown({61, 62}, 61, "the ring shown");
    EXPECT_EQ(readPixel(cellBox(61).x, cellBox(61).y + 10), underTheRing) << "the ring went into the backing image";

    // Uncovered, the window is painted afresh, ring and all.
    InvalidateRect(canvas(), nullptr, TRUE);
    expectShown({61, 62}, 61, "after a repaint of the whole canvas");

    onBoardKey(BoardKeyRight);
    expectShown({61, 62}, 62, "the ring moved: nothing left on the cell it left");

    // A press on the grey hides the ring and plays nothing.
    onCanvasPress(0, 0, 0);
    EXPECT_FALSE(boardFocus().shown);
    expectShown({61, 62}, 0, "the ring hidden by a press");
}

}  // namespace
