// The main window as a frame in the page: title bar, menu bar and the board canvas, its
// sizes, the repaint of a changed rectangle, and the page's events handed to the game.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "platform/toolkit.h"
#include "text.h"
#include "ui/canvas.h"
#include "web_toolkit.h"

namespace {

// Set while the frame is up; the page's events reach the game only through it.
const WindowDescription* window = nullptr;

// Returns 0 when the page could not make the frame.
EM_JS(int, createFrame, (const char* caption, int outerWidth, int outerHeight, int canvasWidth, int canvasHeight), {
    try {
        Module.page.createWindow(Module, UTF8ToString(caption), outerWidth, outerHeight, canvasWidth, canvasHeight);
        return 1;
    } catch (error) {
        console.error(error);
        return 0;
    }
});

EM_JS(void, addMenuEntry, (const char* title, const char* itemTitle, int command), {
    Module.page.addMenu(UTF8ToString(title), UTF8ToString(itemTitle), command);
});

EM_JS(void, showFrame, (), { Module.page.showWindow(); });

EM_JS(int, frameSize, (int which), { return Module.page.windowSize()[which]; });

EM_JS(void, setFrameOuterSize, (int width, int height), { Module.page.setWindowOuterSize(width, height); });

EM_JS(int, screenSize, (int which), { return Module.page.screenSize()[which]; });

// Copies one rectangle of the backing image (packed RGB rows) onto the page's canvas.
EM_JS(void, copyToCanvas, (const std::uint8_t* rows, int rowBytes, int x, int y, int width, int height), {
    Module.page.paint(HEAPU8, rows, rowBytes, x, y, width, height);
});

enum FrameSize { OuterWidth, OuterHeight, ClientWidth, ClientHeight };

}  // namespace

void forgetMainWindow() { window = nullptr; }

void createMainWindow(const WindowDescription& description) {
    if (!createFrame(utf8FromGbk(description.caption).c_str(), description.designedOuterSize.width,
                     description.designedOuterSize.height, description.canvasSize.width,
                     description.canvasSize.height)) {
        showFatalErrorAndExit("The main window could not be created.");
    }
    for (int i = 0; i < description.menuEntryCount; ++i) {
        const MenuEntry& entry = description.menu[i];
        addMenuEntry(utf8FromGbk(entry.title).c_str(), utf8FromGbk(entry.itemTitle).c_str(), entry.command);
    }
    window = &description;
    description.onCreated();
    showFrame();
    // The canvas shows the backing image from the first frame on: plain grey before a game.
    repaintCanvas({0, 0, CanvasWidth, CanvasHeight});
}

Size mainWindowOuterSize() { return {frameSize(OuterWidth), frameSize(OuterHeight)}; }

Size mainWindowClientSize() { return {frameSize(ClientWidth), frameSize(ClientHeight)}; }

void setMainWindowOuterSize(Size size) { setFrameOuterSize(size.width, size.height); }

Size primaryScreenSize() { return {screenSize(0), screenSize(1)}; }

void repaintCanvas(Rect area) {
    copyToCanvas(canvasRgbRows(), CanvasRowBytes, area.x, area.y, area.width, area.height);
}

// A left press (or a tap) on canvas pixel (x, y), the second press of a double-click left
// out by the page; keys: 1 Ctrl, 2 Shift, 4 Alt.
extern "C" EMSCRIPTEN_KEEPALIVE void quenmar_press(int x, int y, int keys) {
    if (window != nullptr) window->onCanvasPress(x, y, keys);
}

// A menu item chosen, once its menu has closed.
extern "C" EMSCRIPTEN_KEEPALIVE void quenmar_menu(int command) {
    if (window != nullptr) window->onMenuCommand(command);
}
