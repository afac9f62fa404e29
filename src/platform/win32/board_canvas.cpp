// BoardCanvas on Win32: paints from the backing image, enlarged by the board's whole scale
// factor, reports left-button presses in canvas pixels, and stays out of the keyboard's way.
#include "platform/win32/board_canvas.h"

#include <windowsx.h>

#include <cstdint>

#include "platform/win32/dpi_scale.h"
#include "platform/win32/modifier_keys.h"
#include "platform/win32/resource.h"
#include "ui/canvas.h"

namespace {

constexpr wchar_t CanvasClassName[] = L"QuenmarBoardCanvas";

// The backing image as the screen takes it: a 24-bit top-down DIB section, blue first.
struct ScreenImage {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    std::uint8_t* bits = nullptr;
};
// Rows of a 24-bit DIB are padded to whole 32-bit words.
constexpr int ScreenImageStride = (CanvasRowBytes + 3) / 4 * 4;

HWND canvas = nullptr;
Size canvasSize{};  // in canvas pixels
ScreenImage screenImage;
void (*pressHandler)(int x, int y, int keys) = nullptr;

// ---- The screen image ---------------------------------------------------------------------

bool makeScreenImage(HWND window) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = CanvasWidth;
    info.bmiHeader.biHeight = -CanvasHeight;  // negative: the first row is the top one
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC windowDc = GetDC(window);
    void* bits = nullptr;
    screenImage.bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    screenImage.dc = CreateCompatibleDC(windowDc);
    ReleaseDC(window, windowDc);
    if (screenImage.bitmap == nullptr || screenImage.dc == nullptr) return false;
    screenImage.bits = static_cast<std::uint8_t*>(bits);
    screenImage.previousBitmap = SelectObject(screenImage.dc, screenImage.bitmap);
    return true;
}

void releaseScreenImage() {
    if (screenImage.dc != nullptr) {
        if (screenImage.previousBitmap != nullptr) SelectObject(screenImage.dc, screenImage.previousBitmap);
        DeleteDC(screenImage.dc);
    }
    if (screenImage.bitmap != nullptr) DeleteObject(screenImage.bitmap);
    screenImage = ScreenImage{};
}

// Brings `area` of the screen image up to date with the backing image, turning RGB into the
// DIB's BGR byte for byte, so every colour reaches the screen exactly.
void copyFromBackingImage(const RECT& area) {
    GdiFlush();  // GDI may still be reading the section from an earlier BitBlt
    const std::uint8_t* rows = canvasRgbRows();
    for (LONG y = area.top; y < area.bottom; ++y) {
        const std::uint8_t* from = rows + static_cast<std::size_t>(y) * CanvasRowBytes + area.left * 3;
        std::uint8_t* to = screenImage.bits + static_cast<std::size_t>(y) * ScreenImageStride + area.left * 3;
        for (LONG x = area.left; x < area.right; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT onCreate(HWND window) { return makeScreenImage(window) ? 0 : -1; }

void onPaint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const int scale = boardScale();
    // The canvas pixels whose blocks the region to paint touches.
    const RECT touched{paint.rcPaint.left / scale, paint.rcPaint.top / scale, (paint.rcPaint.right + scale - 1) / scale,
                       (paint.rcPaint.bottom + scale - 1) / scale};
    const RECT image{0, 0, CanvasWidth, CanvasHeight};
    RECT area;
    if (dc != nullptr && screenImage.bits != nullptr && IntersectRect(&area, &touched, &image)) {
        copyFromBackingImage(area);
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        // Each pixel repeated, never blended with its neighbours: the sprites stay sharp and
        // every colour exact (the press filter reads the backing image, the player the screen).
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, area.left * scale, area.top * scale, width * scale, height * scale, screenImage.dc, area.left,
                   area.top, width, height, SRCCOPY);
    }
    EndPaint(window, &paint);
}

void onLeftButtonDown(LPARAM position) {
    const int keys = heldModifierKeys();
    if (pressHandler != nullptr) {
        pressHandler(toCanvasPixels(GET_X_LPARAM(position)), toCanvasPixels(GET_Y_LPARAM(position)), keys);
    }
}

void onDestroy() {
    releaseScreenImage();
    canvas = nullptr;
}

LRESULT CALLBACK canvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return onCreate(window);
        case WM_ERASEBKGND:
            // Every pixel comes from the backing image; erasing first would only flicker.
            return 1;
        case WM_PAINT:
            onPaint(window);
            return 0;
        case WM_MOUSEACTIVATE:
            // Activate the window and keep the press: the click that brings the game to the
            // front also counts. The canvas itself never takes the keyboard focus.
            return MA_ACTIVATE;
        case WM_LBUTTONDOWN:
            onLeftButtonDown(lParam);
            return 0;
        case WM_LBUTTONDBLCLK:
            // The second press of a double-click: it is not a press, and reaches no handler.
            return 0;
        case WM_DESTROY:
            onDestroy();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

bool registerBoardCanvasClass() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // CS_DBLCLKS: the second press of a double-click arrives as WM_LBUTTONDBLCLK.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = canvasProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = CanvasClassName;
    registered = RegisterClassExW(&windowClass) != 0;
    return registered;
}

HWND createBoardCanvas(HWND parent, Size size, void (*onPress)(int x, int y, int keys)) {
    pressHandler = onPress;
    canvasSize = size;
    const int scale = boardScale();
    canvas = CreateWindowExW(0, CanvasClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, size.width * scale,
                             size.height * scale, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_BOARD_CANVAS)),
                             GetModuleHandleW(nullptr), nullptr);
    return canvas;
}

void fitBoardCanvasToScale() {
    if (canvas == nullptr) return;
    const int scale = boardScale();
    SetWindowPos(canvas, nullptr, 0, 0, canvasSize.width * scale, canvasSize.height * scale,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(canvas, nullptr, FALSE);
}

HWND boardCanvasWindow() { return canvas; }

void repaintCanvas(Rect area) {
    // InvalidateRect with no window would invalidate every window on the desktop.
    if (canvas == nullptr) return;
    const int scale = boardScale();
    const RECT changed{area.x * scale, area.y * scale, (area.x + area.width) * scale, (area.y + area.height) * scale};
    InvalidateRect(canvas, &changed, FALSE);
}

// Assistive technology is not told yet: these keep the seam whole until it is.
void boardFocusMoved(int /*cell*/) {}
void boardChanged(GbkText /*news*/) {}
