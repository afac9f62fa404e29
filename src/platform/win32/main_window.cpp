// MainWindow on Win32: window class and procedure, menu bar, creation, sizes, message loop.
#include "main_window.h"

#include <string>

#include "board_canvas.h"
#include "exit_routines.h"
#include "platform/toolkit.h"
#include "resource.h"
#include "text.h"
#include "ui/window.h"

namespace {

constexpr wchar_t MainWindowClassName[] = L"QuenmarMainWindow";
// A thin dialog frame (WS_CAPTION is border plus dialog frame): no sizing border, no
// maximise button. WS_CLIPCHILDREN keeps the window's background off the canvas.
constexpr DWORD MainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

HWND mainWindow = nullptr;
WindowDescription description{};

HICON loadProgramIcon(int sizeMetricX, int sizeMetricY) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_QUENMAR), IMAGE_ICON,
                                         GetSystemMetrics(sizeMetricX), GetSystemMetrics(sizeMetricY), LR_SHARED));
}

// ---- Menu bar -----------------------------------------------------------------------------

// One pop-up menu with a single item per entry; the item ids count from IDM_FIRST_MENU_ITEM.
HMENU buildMenuBar() {
    HMENU bar = CreateMenu();
    if (bar == nullptr) return nullptr;
    for (int index = 0; index < description.menuEntryCount; ++index) {
        const MenuEntry& entry = description.menu[index];
        HMENU popup = CreatePopupMenu();
        if (popup == nullptr) continue;
        AppendMenuW(popup, MF_STRING, IDM_FIRST_MENU_ITEM + index, wideFromGbk(entry.itemTitle).c_str());
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), wideFromGbk(entry.title).c_str());
    }
    return bar;
}

void onMenuItem(int itemId) {
    const int index = itemId - IDM_FIRST_MENU_ITEM;
    if (index < 0 || index >= description.menuEntryCount || description.onMenuCommand == nullptr) return;
    description.onMenuCommand(description.menu[index].command);
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT onCreate(HWND window) {
    mainWindow = window;
    // The canvas is made inside the still hidden window, so that it is there for onCreated.
    return createBoardCanvas(window, description.canvasSize, description.onCanvasPress) != nullptr ? 0 : -1;
}

void onCommand(WPARAM wParam, LPARAM lParam) {
    // Menu items only: a notification from a control or an accelerator is none of ours.
    if (HIWORD(wParam) == 0 && lParam == 0) onMenuItem(LOWORD(wParam));
}

bool keyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Escape on its own is a close request, exactly like the close button. With Alt it arrives
// as WM_SYSKEYDOWN and never gets here; Shift or Ctrl make it no request at all.
bool onKeyDown(HWND window, WPARAM key) {
    if (key != VK_ESCAPE || keyHeld(VK_SHIFT) || keyHeld(VK_CONTROL) || keyHeld(VK_MENU)) return false;
    SendMessageW(window, WM_CLOSE, 0, 0);
    return true;
}

void onDestroy() {
    mainWindow = nullptr;
    // The program's only window is gone: the message loop ends with status 0.
    PostQuitMessage(0);
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return onCreate(window);
        case WM_COMMAND:
            onCommand(wParam, lParam);
            return 0;
        case WM_KEYDOWN:
            if (onKeyDown(window, wParam)) return 0;
            break;
        case WM_CLOSE:
            // Never refused and never asks: whatever the game's state, the window goes.
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            onDestroy();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void registerWindowClasses() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = loadProgramIcon(SM_CXICON, SM_CYICON);
    windowClass.hIconSm = loadProgramIcon(SM_CXSMICON, SM_CYSMICON);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = MainWindowClassName;
    registered = RegisterClassExW(&windowClass) != 0 && registerBoardCanvasClass();
}

HWND mainWindowHandle() { return mainWindow; }

// ---- The toolkit: start-up, window, sizes, message loop -----------------------------------

void initialiseToolkit() {
    registerWindowClasses();
    runExitRoutinesAtExit();
}

void createMainWindow(const WindowDescription& windowDescription) {
    description = windowDescription;
    registerWindowClasses();
    const Point place = firstPlace(primaryScreenSize());
    HMENU menuBar = buildMenuBar();
    // Created hidden (no WS_VISIBLE): the size is corrected before anybody sees it.
    HWND window = CreateWindowExW(0, MainWindowClassName, wideFromGbk(description.caption).c_str(), MainWindowStyle,
                                  place.x, place.y, description.designedOuterSize.width,
                                  description.designedOuterSize.height, nullptr, menuBar, GetModuleHandleW(nullptr),
                                  nullptr);
    if (window == nullptr) {
        const DWORD error = GetLastError();
        if (menuBar != nullptr) DestroyMenu(menuBar);
        showFatalErrorAndExit("The main window could not be created (Windows error " + std::to_string(error) + ").");
    }
    if (description.onCreated != nullptr) description.onCreated();
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
}

int runMessageLoop() {
    MSG message;
    // GetMessageW gives 0 for WM_QUIT, posted when the main window has gone; -1 on failure.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

Size mainWindowOuterSize() {
    RECT outer{};
    if (mainWindow == nullptr || !GetWindowRect(mainWindow, &outer)) return {};
    return {outer.right - outer.left, outer.bottom - outer.top};
}

Size mainWindowClientSize() {
    RECT client{};
    if (mainWindow == nullptr || !GetClientRect(mainWindow, &client)) return {};
    return {client.right - client.left, client.bottom - client.top};
}

void setMainWindowOuterSize(Size size) {
    if (mainWindow == nullptr) return;
    SetWindowPos(mainWindow, nullptr, 0, 0, size.width, size.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

Size primaryScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
