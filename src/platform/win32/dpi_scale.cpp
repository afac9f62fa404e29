// The board's whole scale factor, and the DPI of the screen it is shown on.
#include "platform/win32/dpi_scale.h"

#include "platform/win32/system_library.h"

namespace {

constexpr UINT StandardDpi = 96;

int currentScale = 1;

// The per-monitor DPI functions are looked up at run time: linked directly, they would keep
// the program from starting on Windows versions that lack them (GetDpiForWindow came with
// Windows 10 1607, GetDpiForMonitor with 8.1).
HMODULE shellScaling() {
    // Windows 7 has no shcore.dll: nothing loads, and the system's DPI serves.
    static HMODULE module = loadSystemLibrary(L"shcore.dll");
    return module;
}

UINT systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : StandardDpi;
}

UINT dpiOfMonitor(HMONITOR monitor) {
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpiForMonitor = lookUp<GetDpiForMonitorFunction>(shellScaling(), "GetDpiForMonitor");
    constexpr int EffectiveDpi = 0;  // MDT_EFFECTIVE_DPI: what the user's scaling setting asks for
    UINT x = 0;
    UINT y = 0;
    if (getDpiForMonitor != nullptr && monitor != nullptr && SUCCEEDED(getDpiForMonitor(monitor, EffectiveDpi, &x, &y)) &&
        x > 0) {
        return x;
    }
    return systemDpi();
}

}  // namespace

int scaleForDpi(UINT dpi) {
    const int scale = static_cast<int>(dpi / StandardDpi);
    return scale > 1 ? scale : 1;
}

UINT dpiOfWindow(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        lookUp<GetDpiForWindowFunction>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        if (const UINT dpi = getDpiForWindow(window); dpi > 0) return dpi;
    }
    return dpiOfMonitor(window != nullptr ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST) : nullptr);
}

UINT dpiOfPrimaryMonitor() { return dpiOfMonitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

int boardScale() { return currentScale; }

void setBoardScale(int scale) { currentScale = scale > 1 ? scale : 1; }

int toCanvasPixels(int screenPixels) { return screenPixels / currentScale; }
