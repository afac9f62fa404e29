// The floors for start-up measurements: the least a Win32 program does to show a grey
// window, and (with /menu) the same window with the game's Chinese menu bar, whose font
// fallback is the system's cost, not the game's.
#include <windows.h>

#include <cwchar>

namespace {
LRESULT CALLBACK floorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

HMENU chineseMenuBar() {
    HMENU bar = CreateMenu();
    HMENU game = CreatePopupMenu();
    AppendMenuW(game, MF_STRING, 1, L"\u5f00\u59cb\u6e38\u620f(&S)");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(game), L"\u6e38\u620f(&F)");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, 2, L"\u5173\u4e8e(&A)");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"\u5e2e\u52a9(&H)");
    return bar;
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    const bool withMenu = std::wcsstr(commandLine, L"/menu") != nullptr;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = floorProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = CreateSolidBrush(RGB(128, 128, 128));
    windowClass.lpszClassName = L"Floor";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"Floor", L"Floor", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 578, 527, nullptr, withMenu ? chineseMenuBar() : nullptr, instance,
                                  nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
