// MainWindow on real Win32: its frame, place and size, icon, menu bar, and closing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/board_canvas.h"
#include "platform/win32/dpi_scale.h"
#include "platform/win32/main_window.h"
#include "platform/win32/resource.h"
#include "platform/win32/version.h"
#include "ui/canvas.h"
#include "ui/window.h"
#include "window_fixture.h"

namespace {

std::wstring textOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring menuText(HMENU menu, int position) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
    return text;
}

Size iconSize(HICON icon) {
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return {};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return {bitmap.bmWidth, bitmap.bmHeight};
}

using WindowTest = MainWindowTest;

TEST_F(WindowTest, IsACaptionedFixedFrameWithMinimiseButNoMaximise) {
    const LONG_PTR style = GetWindowLongPtrW(window(), GWL_STYLE);
    EXPECT_EQ(textOf(window()), L"Quenmar");
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "the frame must not be sizeable";
    EXPECT_FALSE(style & WS_CHILD);
    EXPECT_EQ(GetWindow(window(), GW_OWNER), nullptr);
    EXPECT_FALSE(GetWindowLongPtrW(window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// At 200 % the designed size, the screen and so the first place count in canvas pixels too,
// each two screen pixels wide: the window is centred for twice its designed size.
TEST_F(WindowTest, IsCreatedHiddenAtItsFirstPlaceAndShownOnceTheClientAreaFits) {
    const Point place = firstPlace(primaryScreenSize());
    const int scale = boardScale();
    EXPECT_EQ(recorded.createdCalls, 1);
    EXPECT_FALSE(recorded.visibleWhenCreated);
    EXPECT_EQ(recorded.rectWhenCreated.left, place.x * scale);
    EXPECT_EQ(recorded.rectWhenCreated.top, place.y * scale);
    EXPECT_EQ(recorded.rectWhenCreated.right - recorded.rectWhenCreated.left, DesignedOuterSize.width * scale);
    EXPECT_EQ(recorded.rectWhenCreated.bottom - recorded.rectWhenCreated.top, DesignedOuterSize.height * scale);

    EXPECT_EQ(recorded.rectWhenFitted.left, place.x * scale) << "the correction keeps the top-left corner";
    EXPECT_EQ(recorded.rectWhenFitted.top, place.y * scale);

    // Shown, a window manager may move the window; its size stays.
    RECT client{};
    GetClientRect(window(), &client);
    EXPECT_TRUE(IsWindowVisible(window()));
    EXPECT_FALSE(IsIconic(window()));
    EXPECT_FALSE(IsZoomed(window()));
    EXPECT_EQ(client.right, CanvasWidth * scale);
    EXPECT_EQ(client.bottom, CanvasHeight * scale);
}

// The program's sizes count the client area in canvas pixels and the frame around it in
// screen pixels; at 100 % both are what Windows measures.
TEST_F(WindowTest, OuterAndClientSizesCountTheClientAreaInCanvasPixels) {
    // Hidden, the window is the program's alone: no window manager moves it meanwhile.
    ShowWindow(window(), SW_HIDE);
    RECT before{};
    GetWindowRect(window(), &before);
    setMainWindowOuterSize({600, 500});
    RECT outer{};
    RECT client{};
    GetWindowRect(window(), &outer);
    GetClientRect(window(), &client);
    const int scale = boardScale();
    const Size frame{outer.right - outer.left - client.right, outer.bottom - outer.top - client.bottom};
    EXPECT_EQ(outer.left, before.left) << "the top-left corner stays";
    EXPECT_EQ(outer.top, before.top);
    EXPECT_EQ(client.right, (600 - frame.width) * scale);
    EXPECT_EQ(client.bottom, (500 - frame.height) * scale);
    EXPECT_EQ(mainWindowOuterSize().width, 600);
    EXPECT_EQ(mainWindowOuterSize().height, 500);
    EXPECT_EQ(mainWindowClientSize().width, client.right / scale);
    EXPECT_EQ(mainWindowClientSize().height, client.bottom / scale);
    EXPECT_EQ(primaryScreenSize().width, GetSystemMetrics(SM_CXSCREEN) / scale);
    EXPECT_EQ(primaryScreenSize().height, GetSystemMetrics(SM_CYSCREEN) / scale);
}

TEST_F(WindowTest, CarriesTheProgramIconInBothSizes) {
    const auto big = reinterpret_cast<HICON>(GetClassLongPtrW(window(), GCLP_HICON));
    const auto small = reinterpret_cast<HICON>(GetClassLongPtrW(window(), GCLP_HICONSM));
    EXPECT_EQ(iconSize(big).width, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(iconSize(small).width, GetSystemMetrics(SM_CXSMICON));
    // Both sizes are in the resource itself, not scaled from one picture.
    HRSRC group = FindResourceW(nullptr, MAKEINTRESOURCEW(IDI_QUENMAR), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
    ASSERT_NE(directory, nullptr);
    const int count = directory[4] | directory[5] << 8;
    bool has32 = false;
    bool has16 = false;
    for (int i = 0; i < count; ++i) {
        const BYTE width = directory[6 + 14 * i];
        has32 = has32 || width == 32;
        has16 = has16 || width == 16;
    }
    EXPECT_TRUE(has32);
    EXPECT_TRUE(has16);
}

// The same resource objects go into quenmar.exe and into this test program.
TEST(ResourcesTest, AskForCommonControlsSixAndPerMonitorDpiAndNameTheProgramAndItsVersion) {
    HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    const std::string manifestText(static_cast<const char*>(LockResource(LoadResource(nullptr, manifest))),
                                   SizeofResource(nullptr, manifest));
    EXPECT_NE(manifestText.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    // Aware of each monitor's DPI wherever Windows offers it. Wine makes every program so
    // whatever its manifest says, so only the manifest itself shows what Windows will do.
    EXPECT_NE(manifestText.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    EXPECT_NE(manifestText.find(">true/pm</dpiAware>"), std::string::npos);

    HRSRC version = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    ASSERT_NE(version, nullptr);
    // VerQueryValueW wants a writable copy of the block.
    const auto* block = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, version)));
    std::vector<BYTE> copy(block, block + SizeofResource(nullptr, version));
    const auto value = [&copy](const wchar_t* name) {
        void* text = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
        return VerQueryValueW(copy.data(), path.c_str(), &text, &length) && length > 0
                   ? std::wstring(static_cast<const wchar_t*>(text))
                   : std::wstring();
    };
    EXPECT_EQ(value(L"ProductName"), L"Quenmar");
    EXPECT_EQ(value(L"OriginalFilename"), L"quenmar.exe");
    const std::string projectVersion = QUENMAR_VERSION_TEXT;
    EXPECT_EQ(value(L"FileVersion"), std::wstring(projectVersion.begin(), projectVersion.end()));
}

TEST_F(WindowTest, MenuBarHoldsTheTwoMenusWithTheirChineseTexts) {
    HMENU bar = GetMenu(window());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(menuText(bar, 0), L"\u6e38\u620f(&F)");  // 游戏(&F)
    EXPECT_EQ(menuText(bar, 1), L"\u5e2e\u52a9(&H)");  // 帮助(&H)
    const std::wstring items[] = {L"\u5f00\u59cb\u6e38\u620f(&S)", L"\u5173\u4e8e(&A)"};  // 开始游戏(&S), 关于(&A)
    for (int position = 0; position < 2; ++position) {
        HMENU popup = GetSubMenu(bar, position);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(GetMenuItemCount(popup), 1);
        EXPECT_EQ(menuText(popup, 0), items[position]);
        EXPECT_EQ(GetMenuState(popup, 0, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR), 0u);
    }
}

TEST_F(WindowTest, ChoosingAnItemHandsItsCommandToTheGameOnce) {
    HMENU bar = GetMenu(window());
    const UINT start = GetMenuItemID(GetSubMenu(bar, 0), 0);
    const UINT about = GetMenuItemID(GetSubMenu(bar, 1), 0);
    // As the menu sends them: notification code 0, no control.
    SendMessageW(window(), WM_COMMAND, MAKEWPARAM(start, 0), 0);
    SendMessageW(window(), WM_COMMAND, MAKEWPARAM(about, 0), 0);
    // An accelerator or a control's notification with the same id is no menu choice.
    SendMessageW(window(), WM_COMMAND, MAKEWPARAM(start, 1), 0);
    SendMessageW(window(), WM_COMMAND, MAKEWPARAM(start, BN_CLICKED), reinterpret_cast<LPARAM>(canvas()));
    EXPECT_EQ(recorded.commands, (std::vector<int>{StartGameCommand, AboutCommand}));
}

// ---- Closing ------------------------------------------------------------------------------

struct CloseRequest {
    const char* name;
    UINT message;
    WPARAM wParam;
};

class CloseRequestTest : public MainWindowTest, public testing::WithParamInterface<CloseRequest> {};

TEST_P(CloseRequestTest, ClosesTheWindowAndTheLoopReturnsZero) {
    EXPECT_EQ(closeAndRunLoop(GetParam().message, GetParam().wParam), 0);
    EXPECT_EQ(window(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Window, CloseRequestTest,
                         testing::Values(CloseRequest{"CloseButtonOrAltF4", WM_SYSCOMMAND, SC_CLOSE},
                                         CloseRequest{"Close", WM_CLOSE, 0},
                                         CloseRequest{"Escape", WM_KEYDOWN, VK_ESCAPE}),
                         [](const testing::TestParamInfo<CloseRequest>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, EscapeWithShiftOrCtrlHeldIsNoCloseRequest) {
    HWND w = window();
    for (const int modifier : {VK_SHIFT, VK_CONTROL}) {
        holdOnly({modifier});
        SendMessageW(w, WM_KEYDOWN, VK_ESCAPE, 1);
        EXPECT_TRUE(IsWindow(w)) << "modifier " << modifier;
    }
    holdOnly({});
    SendMessageW(w, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(runMessageLoop(), 0);
}

void dismissFatalBox() {
    if (HWND box = findDialog(L"Quenmar")) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// A window class whose registration failed is tried again when the window is made, not
// given up for good: here another class holds the canvas's class name at start-up (the
// main window's class registers, the canvas's does not) and lets it go before the window
// is made.
TEST(WindowClassDeathTest, ARegistrationThatFailedIsTriedAgainWhenTheWindowIsMade) {
    EXPECT_EXIT(
        {
            constexpr wchar_t CanvasClassName[] = L"QuenmarBoardCanvas";
            WNDCLASSEXW squatter{};
            squatter.cbSize = sizeof(squatter);
            squatter.lpfnWndProc = DefWindowProcW;
            squatter.hInstance = GetModuleHandleW(nullptr);
            squatter.lpszClassName = CanvasClassName;
            if (RegisterClassExW(&squatter) == 0 || registerWindowClasses()) {
                std::fputs("the canvas's class name was not taken: nothing to test\n", stderr);
                std::exit(3);
            }
            UnregisterClassW(CanvasClassName, GetModuleHandleW(nullptr));
            duringNextModalLoop(dismissFatalBox);  // should the window fail after all
            createMainWindow(mainWindowDescription());
            std::fprintf(stderr, "main window %s, canvas %s\n", mainWindowHandle() != nullptr ? "made" : "missing",
                         boardCanvasWindow() != nullptr ? "made" : "missing");
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::HasSubstr("main window made, canvas made"));
}

}  // namespace
