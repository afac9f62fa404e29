// The board on a high-DPI screen: the whole factor, what the window sees of the DPI, and a
// change of DPI while the window is open (a move to another monitor).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/dpi_scale.h"
#include "ui/canvas.h"
#include "ui/window.h"
#include "window_fixture.h"

namespace {

TEST(ScaleForDpiTest, IsTheDpiOverNinetySixRoundedDownAndNeverBelowOne) {
    struct Case {
        UINT dpi;
        int scale;
    };
    // 125 % and 150 % stay sharp at 1; 200 % doubles every pixel, 300 % triples it.
    const Case cases[] = {{0, 1}, {72, 1}, {96, 1}, {120, 1}, {144, 1}, {191, 1}, {192, 2}, {240, 2}, {288, 3}};
    for (const Case& c : cases) EXPECT_EQ(scaleForDpi(c.dpi), c.scale) << c.dpi << " DPI";
}

using DpiTest = MainWindowTest;

RECT clientRect(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

RECT canvasInParent(HWND canvas, HWND parent) {
    RECT rect{};
    GetWindowRect(canvas, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The program asks to be aware of each monitor's DPI, so that the system never stretches its
// window; Wine 8 makes every program so anyway. Then the window sees the DPI the system is
// set to, not a virtual 96, and the board takes its whole factor from it.
TEST_F(DpiTest, TheWindowSeesTheSystemsDpiAndShowsTheBoardAtItsWholeFactor) {
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window())),
              DPI_AWARENESS_PER_MONITOR_AWARE);
    HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const UINT dpi = GetDpiForWindow(window());
    EXPECT_EQ(static_cast<int>(dpi), systemDpi);
    EXPECT_EQ(dpiOfWindow(window()), dpi);
    // The test run on a prefix set to a high DPI names it, so that a prefix without it fails.
    if (const char* expected = std::getenv("QUENMAR_EXPECTED_DPI")) {
        EXPECT_EQ(std::to_string(dpi), expected);
    }

    const int scale = scaleForDpi(dpi);
    EXPECT_EQ(boardScale(), scale);
    const RECT client = clientRect(window());
    EXPECT_EQ(client.right, CanvasWidth * scale);
    EXPECT_EQ(client.bottom, CanvasHeight * scale);
    const RECT canvasRect = canvasInParent(canvas(), window());
    EXPECT_TRUE(EqualRect(&canvasRect, &client));
}

// WM_DPICHANGED as Windows sends it when the window reaches a monitor of another DPI: the new
// DPI and a suggested rectangle, the old one scaled smoothly. The board takes the new whole
// factor, the window the suggested place and exactly the enlarged canvas as its client area,
// and presses come back in canvas pixels. Wine has one DPI for every monitor and never sends
// it, so it is sent here; the window is hidden, so that no window manager has a say.
TEST_F(DpiTest, ADpiChangeRescalesTheBoardAndTakesTheSuggestedPlace) {
    ShowWindow(window(), SW_HIDE);
    const UINT ownDpi = dpiOfWindow(window());
    // From 200 % to 100 %, or from 100 % to 200 % where the screen has room for that (Windows
    // keeps a window within the screen's size; the 192 DPI run's screen has it), else to 96 DPI,
    // still 100 %; and back to the system's DPI.
    RECT outer{};
    GetWindowRect(window(), &outer);
    const RECT client = clientRect(window());
    const bool roomFor200 =
        outer.right - outer.left - client.right + CanvasWidth * 2 <= GetSystemMetrics(SM_CXMAXTRACK) &&
        outer.bottom - outer.top - client.bottom + CanvasHeight * 2 <= GetSystemMetrics(SM_CYMAXTRACK);
    const UINT otherDpi = scaleForDpi(ownDpi) == 1 && roomFor200 ? 192 : 96;
    std::printf("DPI %u to %u and back\n", ownDpi, otherDpi);
    struct Change {
        UINT dpi;
        RECT suggested;
    };
    // Suggested far too small, then far too large: the client area comes out right either way.
    const Change changes[] = {{otherDpi, {40, 30, 40 + 500, 30 + 400}}, {ownDpi, {25, 20, 25 + 1300, 20 + 1100}}};
    for (const Change& change : changes) {
        SCOPED_TRACE(testing::Message() << change.dpi << " DPI");
        recorded.presses.clear();
        RECT suggested = change.suggested;
        SendMessageW(window(), WM_DPICHANGED, MAKEWPARAM(change.dpi, change.dpi), reinterpret_cast<LPARAM>(&suggested));

        const int scale = scaleForDpi(change.dpi);
        EXPECT_EQ(boardScale(), scale);
        RECT placed{};
        GetWindowRect(window(), &placed);
        EXPECT_EQ(placed.left, change.suggested.left);
        EXPECT_EQ(placed.top, change.suggested.top);
        const RECT fitted = clientRect(window());
        EXPECT_EQ(fitted.right, CanvasWidth * scale);
        EXPECT_EQ(fitted.bottom, CanvasHeight * scale);
        const RECT canvasRect = canvasInParent(canvas(), window());
        EXPECT_TRUE(EqualRect(&canvasRect, &fitted)) << "the canvas fills the client area";
        EXPECT_EQ(mainWindowClientSize().width, CanvasWidth);
        EXPECT_EQ(mainWindowClientSize().height, CanvasHeight);

        // The last screen pixel of a block and the first of the next one.
        SendMessageW(canvas(), WM_LBUTTONDOWN, 0, MAKELPARAM(2 * scale - 1, 3 * scale - 1));
        SendMessageW(canvas(), WM_LBUTTONDOWN, 0, MAKELPARAM(2 * scale, 3 * scale));
        SendMessageW(canvas(), WM_LBUTTONDOWN, 0, MAKELPARAM(CanvasWidth * scale - 1, CanvasHeight * scale - 1));
        EXPECT_EQ(recorded.presses, (std::vector<Press>{{1, 2, 0}, {2, 3, 0}, {543, 439, 0}}));
    }
}

}  // namespace
