// MainWindow on Win32: window class and procedure, menu bar, creation, sizes, message loop.
//
// On a high-DPI screen the board is shown enlarged by a whole factor (dpi_scale.h), and the
// sizes this front end reports to the program and takes from it are in canvas pixels: the
// client area counts canvas pixels, the frame around it (borders, title bar, menu bar) is
// taken as the system draws it. So the program's own size correction gives a client area of
// exactly the canvas at any scale, and the screen size it centres the window on is in the
// same units as the window's designed size.
#include "platform/win32/main_window.h"

#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "core/texts.h"
#include "platform/exit_routines.h"
#include "platform/toolkit.h"
#include "platform/win32/board_canvas.h"
#include "platform/win32/dpi_scale.h"
#include "platform/win32/modifier_keys.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"
#include "ui/window.h"

namespace {

constexpr wchar_t MainWindowClassName[] = L"QuenmarMainWindow";
// A thin dialog frame (WS_CAPTION is border plus dialog frame): no sizing border, no
// maximise button. WS_CLIPCHILDREN keeps the window's background off the canvas.
constexpr DWORD MainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

HWND mainWindow = nullptr;
WindowDescription description{};

// Not shared (LR_SHARED): Wine hands a shared icon out again whatever size is asked for next
// (Windows documents LR_SHARED for the standard sizes only), so at 200 % the small icon came
// out at the large icon's size. The window class keeps both for the life of the process.
HICON loadProgramIcon(int sizeMetricX, int sizeMetricY) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_QUENMAR), IMAGE_ICON,
                                         GetSystemMetrics(sizeMetricX), GetSystemMetrics(sizeMetricY), 0));
}

// ---- Menu bar -----------------------------------------------------------------------------

// A menu destroyed with its owner, unless it is handed on.
struct MenuDestroyer {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using OwnedMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

// One pop-up menu with a single item per entry; the item ids count from IDM_FIRST_MENU_ITEM.
// No menu bar (nullptr, with the Windows error in `error`) if any part of it cannot be made;
// then nothing that was made is left behind.
HMENU buildMenuBar(DWORD& error) {
    OwnedMenu bar(CreateMenu());
    if (bar == nullptr) {
        error = GetLastError();
        return nullptr;
    }
    for (int index = 0; index < description.menuEntryCount; ++index) {
        const MenuEntry& entry = description.menu[index];
        OwnedMenu popup(CreatePopupMenu());
        if (popup == nullptr ||
            !AppendMenuW(popup.get(), MF_STRING, IDM_FIRST_MENU_ITEM + index, wideFromGbk(entry.itemTitle).c_str()) ||
            !AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup.get()), wideFromGbk(entry.title).c_str())) {
            error = GetLastError();
            return nullptr;
        }
        // Appended, the pop-up belongs to the bar and is destroyed with it.
        popup.release();
    }
    return bar.release();
}

void onMenuItem(int itemId) {
    const int index = itemId - IDM_FIRST_MENU_ITEM;
    if (index < 0 || index >= description.menuEntryCount || description.onMenuCommand == nullptr) return;
    description.onMenuCommand(description.menu[index].command);
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT onCreate(HWND window) {
    mainWindow = window;
    // The DPI of the monitor the window has actually landed on.
    setBoardScale(scaleForDpi(dpiOfWindow(window)));
    // The canvas is made inside the still hidden window, so that it is there for onCreated.
    HWND canvas = createBoardCanvas(window, description.canvasSize, description.onCanvasPress, description.onBoardKey);
    return canvas != nullptr ? 0 : -1;
}

void onCommand(WPARAM wParam, LPARAM lParam) {
    // Menu items only: a notification from a control or an accelerator is none of ours.
    if (HIWORD(wParam) == 0 && lParam == 0) onMenuItem(LOWORD(wParam));
}

// Escape on its own is a close request, exactly like the close button; the canvas, which has
// the keyboard focus, hands it on. With Alt it arrives as WM_SYSKEYDOWN and never gets here;
// Shift or Ctrl make it no request at all.
bool onKeyDown(HWND window, WPARAM key) {
    if (key != VK_ESCAPE || heldModifierKeys() != 0) return false;
    SendMessageW(window, WM_CLOSE, 0, 0);
    return true;
}

// The window has moved to a monitor with another DPI, or the DPI setting has changed: the board
// takes the new whole factor, and the window the place the system suggests, with its client
// area corrected to exactly the enlarged canvas (the suggested size is the old one scaled
// smoothly, frame, menu bar and all).
void onDpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
    setBoardScale(scaleForDpi(LOWORD(wParam)));
    const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    fitBoardCanvasToScale();
    fitClientArea();
}

void giveBoardTheKeyboard() {
    if (HWND canvas = boardCanvasWindow()) SetFocus(canvas);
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
        case WM_SETFOCUS:
            // Activated (the system focuses the window itself), or back from a box or a menu:
            // the keyboard belongs to the board whenever the window has it.
            giveBoardTheKeyboard();
            return 0;
        case WM_ACTIVATE:
            // The board has the keyboard however the window was activated: activated while
            // minimised (a restore), the default would leave it without any focus, and the
            // board's keys would reach nothing.
            if (LOWORD(wParam) != WA_INACTIVE) {
                giveBoardTheKeyboard();
                return 0;
            }
            break;
        case WM_KEYDOWN:
            if (onKeyDown(window, wParam)) return 0;
            break;
        case WM_DPICHANGED:
            onDpiChanged(window, wParam, lParam);
            return 0;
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

bool registerWindowClasses() {
    // Each class on its own: had one flag covered both, a main window class registered
    // beside a canvas class that failed could never be registered again (it exists), and
    // the canvas would never be tried again.
    static bool mainWindowClassRegistered = false;
    if (!mainWindowClassRegistered) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = mainWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = loadProgramIcon(SM_CXICON, SM_CYICON);
        windowClass.hIconSm = loadProgramIcon(SM_CXSMICON, SM_CYSMICON);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = MainWindowClassName;
        mainWindowClassRegistered = RegisterClassExW(&windowClass) != 0;
        if (!mainWindowClassRegistered) {
            // Not the class's: the next try loads its own.
            const DWORD error = GetLastError();
            if (windowClass.hIcon != nullptr) DestroyIcon(windowClass.hIcon);
            if (windowClass.hIconSm != nullptr) DestroyIcon(windowClass.hIconSm);
            SetLastError(error);
            return false;
        }
    }
    return registerBoardCanvasClass();
}

HWND mainWindowHandle() { return mainWindow; }

// ---- The toolkit: start-up, window, sizes, message loop -----------------------------------

void initialiseToolkit() {
    // A class that cannot be registered now is tried again, and reported, with the window.
    registerWindowClasses();
    runExitRoutinesAtExit();
}

namespace {

// The fault's text, then the error Windows gave as its cause.
[[noreturn]] void windowsFault(GbkText what, DWORD error) {
    showFatalErrorAndExit(std::string(what) + std::string(WindowsErrorStart) + std::to_string(error) +
                          std::string(WindowsErrorEnd));
}

// Makes the window, hidden; the caller shows it.
HWND makeMainWindow() {
    if (!registerWindowClasses()) windowsFault(MainWindowNotCreatedText, GetLastError());
    // Placed and sized at the primary monitor's scale, the monitor it is centred on.
    const int scale = scaleForDpi(dpiOfPrimaryMonitor());
    setBoardScale(scale);
    const Point place = firstPlace(primaryScreenSize());
    DWORD menuError = 0;
    OwnedMenu menuBar(buildMenuBar(menuError));
    if (menuBar == nullptr) windowsFault(MainWindowNotCreatedText, menuError);
    // Created hidden (no WS_VISIBLE): the size is corrected before anybody sees it.
    HWND window = CreateWindowExW(0, MainWindowClassName, wideFromGbk(description.caption).c_str(), MainWindowStyle,
                                  place.x * scale, place.y * scale, description.designedOuterSize.width * scale,
                                  description.designedOuterSize.height * scale, nullptr, menuBar.get(),
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        const DWORD error = GetLastError();
        // WM_CREATE has seen the window, which may be gone again without a WM_DESTROY (Wine
        // sends none): no handle of it may stay behind, as the owner of the fatal box above
        // all, since a box with a dead owner is never shown.
        mainWindow = nullptr;
        windowsFault(MainWindowNotCreatedText, error);
    }
    // The window's now: it destroys its menu bar with itself.
    menuBar.release();
    return window;
}

}  // namespace

void createMainWindow(const WindowDescription& windowDescription) {
    description = windowDescription;
    HWND window = nullptr;
    try {
        window = makeMainWindow();
    } catch (const std::bad_alloc&) {
        showFatalErrorAndExit(MainWindowNotCreatedText);
    }
    if (description.onCreated != nullptr) description.onCreated();
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
}

int runMessageLoopWith(MessageSource getMessage) {
    MSG message;
    for (;;) {
        const BOOL got = getMessage(&message, nullptr, 0, 0);
        // 0 for WM_QUIT: the main window has gone and the program ends normally.
        if (got == 0) return 0;
        // A loop that cannot go on is a fault, not a normal end: the player is told.
        if (got == -1) windowsFault(MessageLoopFailedText, GetLastError());
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int runMessageLoop() { return runMessageLoopWith(GetMessageW); }

namespace {

// The window's outer and client sizes in screen pixels; false while there is no window.
bool measureMainWindow(Size& outer, Size& client) {
    RECT outerRect{};
    RECT clientRect{};
    if (mainWindow == nullptr || !GetWindowRect(mainWindow, &outerRect) || !GetClientRect(mainWindow, &clientRect)) {
        return false;
    }
    outer = {outerRect.right - outerRect.left, outerRect.bottom - outerRect.top};
    client = {clientRect.right - clientRect.left, clientRect.bottom - clientRect.top};
    return true;
}

}  // namespace

Size mainWindowOuterSize() {
    Size outer;
    Size client;
    if (!measureMainWindow(outer, client)) return {};
    const int scale = boardScale();
    return {outer.width - client.width + client.width / scale, outer.height - client.height + client.height / scale};
}

Size mainWindowClientSize() {
    Size outer;
    Size client;
    if (!measureMainWindow(outer, client)) return {};
    return {client.width / boardScale(), client.height / boardScale()};
}

void setMainWindowOuterSize(Size size) {
    Size outer;
    Size client;
    if (!measureMainWindow(outer, client)) return;
    // The frame as it is now, the client area enlarged: the inverse of mainWindowOuterSize.
    const Size frame{outer.width - client.width, outer.height - client.height};
    const int scale = boardScale();
    SetWindowPos(mainWindow, nullptr, 0, 0, frame.width + (size.width - frame.width) * scale,
                 frame.height + (size.height - frame.height) * scale,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

Size primaryScreenSize() {
    const int scale = scaleForDpi(dpiOfPrimaryMonitor());
    return {GetSystemMetrics(SM_CXSCREEN) / scale, GetSystemMetrics(SM_CYSCREEN) / scale};
}
