// BoardCanvas on real Win32: place, exact colours on the screen, presses and double-clicks.
// Run at the system's DPI, so at 200 % every canvas pixel is a 2 x 2 block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit.h"
#include "platform/win32/dpi_scale.h"
#include "ui/canvas.h"
#include "window_fixture.h"

namespace {

using CanvasTest = MainWindowTest;

// Clicks through the system's input queue at canvas pixel (x, y), as a mouse would: in the
// middle of its block.
void clickAt(HWND canvas, int x, int y, int clicks = 1) {
    const int scale = boardScale();
    POINT at{x * scale + scale / 2, y * scale + scale / 2};
    ClientToScreen(canvas, &at);
    SetCursorPos(at.x, at.y);
    for (int i = 0; i < clicks; ++i) {
        INPUT press[2] = {};
        press[0].type = press[1].type = INPUT_MOUSE;
        press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, press, sizeof(INPUT));
    }
}

TEST_F(CanvasTest, FillsTheClientAreaExactlyAndStaysOutOfTheTabOrder) {
    RECT inParent{};
    GetWindowRect(canvas(), &inParent);
    MapWindowPoints(nullptr, window(), reinterpret_cast<POINT*>(&inParent), 2);
    RECT client{};
    GetClientRect(window(), &client);
    EXPECT_EQ(inParent.left, 0);
    EXPECT_EQ(inParent.top, 0);
    EXPECT_EQ(inParent.right, CanvasWidth * boardScale());
    EXPECT_EQ(inParent.bottom, CanvasHeight * boardScale());
    EXPECT_TRUE(EqualRect(&inParent, &client)) << "no strip of the window shows beside the canvas";
    EXPECT_TRUE(IsWindowVisible(canvas()));
    const LONG_PTR style = GetWindowLongPtrW(canvas(), GWL_STYLE);
    EXPECT_FALSE(style & WS_TABSTOP);
    EXPECT_FALSE(style & WS_BORDER);
    EXPECT_FALSE(GetWindowLongPtrW(canvas(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(GetClassLongW(canvas(), GCL_STYLE) & CS_DBLCLKS);
}

TEST_F(CanvasTest, ShowsTheBackingImageWithExactColours) {
    // Before anything is drawn: KeyGrey everywhere, corners included.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{543, 439}, std::pair{271, 219}}) {
        EXPECT_EQ(shownPixel(canvas(), x, y), RGB(128, 128, 128)) << x << "," << y;
    }
    struct Written {
        int x, y, red, green, blue;
    };
    const Written written[] = {{0, 0, 1, 2, 3},         {543, 439, 255, 0, 127}, {100, 50, 127, 128, 129},
                               {101, 50, 128, 128, 128}, {300, 200, 0, 0, 0},    {301, 200, 255, 255, 255}};
    for (const Written& w : written) writePixel(w.x, w.y, colourNumber(w.red, w.green, w.blue));
    repaintCanvas({0, 0, CanvasWidth, CanvasHeight});
    UpdateWindow(canvas());
    for (const Written& w : written) {
        EXPECT_EQ(shownPixel(canvas(), w.x, w.y), RGB(w.red, w.green, w.blue)) << w.x << "," << w.y;
    }
}

TEST_F(CanvasTest, RepaintsFromTheBackingImageWithoutErasingFirst) {
    writePixel(10, 10, colourNumber(0, 0, 0));
    repaintCanvas({10, 10, 1, 1});
    UpdateWindow(canvas());
    ASSERT_EQ(shownPixel(canvas(), 10, 10), RGB(0, 0, 0));
    // Asked to erase too, as when the window is uncovered: the board comes back as it was.
    EXPECT_NE(SendMessageW(canvas(), WM_ERASEBKGND, 0, 0), 0);
    InvalidateRect(canvas(), nullptr, TRUE);
    UpdateWindow(canvas());
    EXPECT_EQ(shownPixel(canvas(), 10, 10), RGB(0, 0, 0));
    EXPECT_EQ(shownPixel(canvas(), 11, 10), RGB(128, 128, 128));
}

struct PressCase {
    const char* name;
    int x, y;
    std::vector<int> held;
    int keys;
};

class CanvasPressTest : public MainWindowTest, public testing::WithParamInterface<PressCase> {};

// GetKeyState at handling time: the thread's key state, set here as input would set it.
// A press anywhere in a canvas pixel's block is a press on that pixel: its first and its last
// screen pixel, the rim where a neighbouring block begins.
TEST_P(CanvasPressTest, ReachesTheGameWithPositionAndKeys) {
    const PressCase& c = GetParam();
    const int scale = boardScale();
    holdOnly(c.held);
    SendMessageW(canvas(), WM_LBUTTONDOWN, 0, MAKELPARAM(c.x * scale, c.y * scale));
    SendMessageW(canvas(), WM_LBUTTONDOWN, 0, MAKELPARAM(c.x * scale + scale - 1, c.y * scale + scale - 1));
    EXPECT_EQ(recorded.presses, (std::vector<Press>{{c.x, c.y, c.keys}, {c.x, c.y, c.keys}}));
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, CanvasPressTest,
    testing::Values(PressCase{"TopLeft", 0, 0, {}, 0}, PressCase{"BottomRight", 543, 439, {}, 0},
                    PressCase{"Ctrl", 30, 40, {VK_CONTROL}, CtrlHeld}, PressCase{"Shift", 30, 40, {VK_SHIFT}, ShiftHeld},
                    PressCase{"Alt", 30, 40, {VK_MENU}, AltHeld},
                    PressCase{"CtrlAlt", 30, 40, {VK_CONTROL, VK_MENU}, CtrlHeld | AltHeld},
                    PressCase{"All", 30, 40, {VK_CONTROL, VK_SHIFT, VK_MENU}, CtrlHeld | ShiftHeld | AltHeld}),
    [](const testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, OtherButtonsAndTheSecondPressOfADoubleClickReachNothing) {
    for (const UINT message : {WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_MOUSEMOVE}) {
        SendMessageW(canvas(), message, 0, MAKELPARAM(20, 20));
    }
    EXPECT_TRUE(recorded.presses.empty());
}

TEST_F(CanvasTest, AQuickDoubleClickIsOnePress) {
    clickAt(canvas(), 20, 20, 2);
    ASSERT_TRUE(pumpUntil([] { return !recorded.presses.empty(); }));
    pumpUntil([] { return false; });  // whatever else the two clicks bring
    EXPECT_EQ(recorded.presses, (std::vector<Press>{{20, 20, 0}}));
}

TEST_F(CanvasTest, APressWhileAnotherWindowIsActiveCounts) {
    // Another top-level window has the focus; the press on the canvas brings ours back.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    SetActiveWindow(other);
    pumpUntil([other] { return GetActiveWindow() == other; });
    ASSERT_EQ(GetActiveWindow(), other);

    EXPECT_EQ(SendMessageW(canvas(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(window()),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_ACTIVATE);
    clickAt(canvas(), 300, 250);
    EXPECT_TRUE(pumpUntil([] { return recorded.presses.size() == 1; }));
    // Whether the window manager then hands our window the focus is for the end-to-end test,
    // with real X clicks; where the keyboard goes in the window is board_keyboard_test's.
    DestroyWindow(other);
}

}  // namespace
