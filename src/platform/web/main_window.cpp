// The main window as a frame in the page: title bar, menu bar and the board canvas, its
// sizes, the repaint of a changed rectangle, the page's events handed to the game, and the
// page told when the program has finished with each.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/texts.h"
#include "platform/toolkit.h"
#include "text.h"
#include "ui/board_focus.h"
#include "ui/board_words.h"
#include "ui/canvas.h"
#include "web_toolkit.h"

namespace {

// Set while the frame is up; the page's events reach the game only through it.
const WindowDescription* window = nullptr;

// Takes over the frame the page carries (printed from this same description as the site was
// built): returns 0 when the page has none, or one that is not this window's.
EM_JS(int, adoptFrame, (const char* caption, int outerWidth, int outerHeight, int canvasWidth, int canvasHeight,
                        int menuCount), {
    try {
        Module.page.adoptFrame(UTF8ToString(caption), outerWidth, outerHeight, canvasWidth, canvasHeight, menuCount);
        return 1;
    } catch (error) {
        console.error(error);
        return 0;
    }
});

EM_JS(void, showFrame, (), { Module.page.showFrame(); });

// The page's sizes come as {width, height}, each into the two ints given.
EM_JS(void, frameOuterSize, (int* width, int* height), {
    const size = Module.page.frameOuterSize();
    HEAP32[width >> 2] = size.width;
    HEAP32[height >> 2] = size.height;
});

EM_JS(void, frameClientSize, (int* width, int* height), {
    const size = Module.page.frameClientSize();
    HEAP32[width >> 2] = size.width;
    HEAP32[height >> 2] = size.height;
});

EM_JS(void, screenSize, (int* width, int* height), {
    const size = Module.page.screenSize();
    HEAP32[width >> 2] = size.width;
    HEAP32[height >> 2] = size.height;
});

EM_JS(void, setFrameOuterSize, (int width, int height), { Module.page.setFrameOuterSize(width, height); });

// Puts `width` x `height` RGBA pixels at (x, y) of the page's canvas, straight from the
// program's memory.
EM_JS(void, copyToCanvas, (const std::uint8_t* rgba, int x, int y, int width, int height), {
    Module.page.copyToCanvas(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height), x, y);
});

// The whole canvas in one colour.
EM_JS(void, fillCanvas, (int red, int green, int blue), { Module.page.fillCanvas(red, green, blue); });

// A rectangle of the backing image as RGBA, the form a canvas takes: made here, in compiled
// code, since a script turning RGB into RGBA byte by byte costs milliseconds a repaint.
std::array<std::uint8_t, CanvasWidth * CanvasHeight * 4> rgbaArea;

// The rectangles of the canvas changed since they were last copied to the page.
std::array<Rect, 8> pendingAreas;
int pendingCount = 0;

Rect clippedToCanvas(Rect area) {
    const int left = std::max(area.x, 0);
    const int top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, CanvasWidth);
    const int bottom = std::min(area.y + area.height, CanvasHeight);
    return {left, top, right - left, bottom - top};
}

bool contains(Rect outer, Rect inner) {
    return outer.x <= inner.x && outer.y <= inner.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

Rect around(Rect a, Rect b) {
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.width, b.x + b.width) - left, std::max(a.y + a.height, b.y + b.height) - top};
}

// Copies one rectangle (inside the canvas) of the backing image to the page's canvas.
void copyArea(Rect area) {
    const std::uint8_t* rows = canvasRgbRows();
    std::uint8_t* to = rgbaArea.data();
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::uint8_t* from = rows + y * CanvasRowBytes + area.x * 3;
        for (int x = area.x; x < area.x + area.width; ++x, from += 3, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 255;
        }
    }
    copyToCanvas(rgbaArea.data(), area.x, area.y, area.width, area.height);
}

// The board's grid over the canvas (board.js): where the board focus is, each cell's name, and
// the news of a turn for the live region.
// The ring as `count` bars of five ints each: x, y, width, height, colour.
EM_JS(void, moveBoardFocus, (int cell, const int* bars, int count), {
    const ring = [];
    for (let i = 0; i < count; i += 1) ring.push(Array.from(HEAP32.subarray((bars >> 2) + 5 * i, (bars >> 2) + 5 * i + 5)));
    Module.page.moveBoardFocus(cell, ring);
});
EM_JS(void, nameBoardCell, (int cell, const char* name), { Module.page.nameBoardCell(cell, UTF8ToString(name)); });
EM_JS(void, tellBoardNews, (const char* news, const char* description), {
    Module.page.tellBoardNews(UTF8ToString(news), UTF8ToString(description));
});

// Each cell of the grid named as it is now.
void nameBoardCells() {
    for (int cell = 1; cell <= CellCount; ++cell) nameBoardCell(cell, utf8FromGbk(cellName(cell)).c_str());
}

}  // namespace

void forgetMainWindow() { window = nullptr; }

void createMainWindow(const WindowDescription& description) {
    if (!adoptFrame(utf8FromGbk(description.caption).c_str(), description.designedOuterSize.width,
                    description.designedOuterSize.height, description.canvasSize.width, description.canvasSize.height,
                    description.menuEntryCount)) {
        showFatalErrorAndExit(MainWindowNotCreatedText);
    }
    window = &description;
    description.onCreated();
    nameBoardCells();
    showFrame();
    // The canvas shows the backing image from the first frame on. Before a game that is
    // plain grey: one fill paints the same as copying every pixel.
    fillCanvas(KeyGrey & 0xff, (KeyGrey >> 8) & 0xff, (KeyGrey >> 16) & 0xff);
}

Size mainWindowOuterSize() {
    Size size;
    frameOuterSize(&size.width, &size.height);
    return size;
}

Size mainWindowClientSize() {
    Size size;
    frameClientSize(&size.width, &size.height);
    return size;
}

void setMainWindowOuterSize(Size size) { setFrameOuterSize(size.width, size.height); }

Size primaryScreenSize() {
    Size size;
    screenSize(&size.width, &size.height);
    return size;
}

// Notes the changed part of the canvas; it is copied to the page when the program has
// finished with the input that changed it (inputHandled), or before a box, as a desktop
// window is repainted after its handler returns: a turn's few rectangles then cost one
// copy each.
void repaintCanvas(Rect area) {
    const Rect clipped = clippedToCanvas(area);
    if (clipped.width <= 0 || clipped.height <= 0) return;
    for (int i = 0; i < pendingCount; ++i) {
        if (contains(pendingAreas[i], clipped)) return;
    }
    if (pendingCount == static_cast<int>(pendingAreas.size())) {
        // Many changes (a new game's board): one rectangle around them all.
        Rect all = clipped;
        for (const Rect& pending : pendingAreas) all = around(all, pending);
        pendingAreas[0] = all;
        pendingCount = 1;
        return;
    }
    pendingAreas[static_cast<std::size_t>(pendingCount++)] = clipped;
}

void paintPendingAreas() {
    for (int i = 0; i < pendingCount; ++i) copyArea(pendingAreas[static_cast<std::size_t>(i)]);
    pendingCount = 0;
}

EM_JS(void, releaseInput, (), { Module.page.inputHandled(); });

void inputHandled() {
    // What the input changed shows before the next input is handled, as a desktop window is
    // repainted once its handler has returned.
    paintPendingAreas();
    releaseInput();
}

// A left press (or a tap) on canvas pixel (x, y), the second press of a double-click left
// out by the page, with whether Ctrl, Shift and Alt were held.
extern "C" EMSCRIPTEN_KEEPALIVE void quenmar_press(int x, int y, int ctrl, int shift, int alt) {
    if (window != nullptr) window->onCanvasPress(x, y, heldKeys(ctrl != 0, shift != 0, alt != 0));
    inputHandled();
}

// A menu item chosen, once its menu has closed.
extern "C" EMSCRIPTEN_KEEPALIVE void quenmar_menu(int command) {
    if (window != nullptr) window->onMenuCommand(command);
    inputHandled();
}

// A key on the board (a BoardKey), while the board's grid has the keyboard.
extern "C" EMSCRIPTEN_KEEPALIVE void quenmar_key(int key) {
    if (window != nullptr) window->onBoardKey(key);
    inputHandled();
}

// The grid's focused cell follows the board focus, hidden or shown; the ring is drawn over the
// canvas where it shows.
void boardFocusMoved(int /*cell*/) {
    const BoardFocus& focus = boardFocus();
    std::array<int, 5 * 8> bars{};
    int count = 0;
    if (focus.shown) {
        for (const FocusRingBar& bar : focusRingBars(focus.cell)) {
            const std::array<int, 5> fields{bar.area.x, bar.area.y, bar.area.width, bar.area.height, bar.colour};
            std::copy(fields.begin(), fields.end(), bars.begin() + 5 * count++);
        }
    }
    moveBoardFocus(focus.cell, bars.data(), count);
}

// A new game may leave the focus where it was, unmoved: the grid's selected cell is set here too.
void boardChanged(GbkText news) {
    nameBoardCells();
    boardFocusMoved(boardFocus().cell);
    tellBoardNews(utf8FromGbk(news).c_str(), utf8FromGbk(boardDescription()).c_str());
}
