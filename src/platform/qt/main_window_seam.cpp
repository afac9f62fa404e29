// The seam's window operations: create and show MainWindow, its sizes, repaints.
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <new>

#include "core/texts.h"
#include "platform/qt/board_canvas.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/window_system_hooks.h"
#include "platform/toolkit.h"
#include "ui/window.h"

namespace {
QPointer<MainWindow> window;
}

MainWindow* mainWindow() { return window.data(); }

bool programEnding() { return window != nullptr && window->isClosing(); }

void createMainWindow(const WindowDescription& description) {
    try {
        window = new MainWindow(description);
    } catch (const std::bad_alloc&) {
        showFatalErrorAndExit(MainWindowNotCreatedText);
    }
    window->resize(description.designedOuterSize.width, description.designedOuterSize.height);
    const Point place = firstPlace(primaryScreenSize());
    window->move(place.x, place.y);
    description.onCreated();
    installWindowSystemHooks(window);
    window->show();
}

Size mainWindowOuterSize() {
    if (window == nullptr) return {};
    const QRect frame = window->frameGeometry();
    return {frame.width(), frame.height()};
}

Size mainWindowClientSize() {
    if (window == nullptr) return {};
    const QSize client = window->settledClientSize();
    return {client.width(), client.height()};
}

void setMainWindowOuterSize(Size size) {
    if (window == nullptr) return;
    // Qt sizes the window inside its frame; the frame stays as the window system draws it.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    // Fixed: the same minimum and maximum, so the edges cannot resize it.
    window->setFixedSize(size.width - frame.width(), size.height - frame.height());
}

Size primaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    return {screen->size().width(), screen->size().height()};
}

void repaintCanvas(Rect area) {
    if (window == nullptr) return;
    window->canvas()->update(area.x, area.y, area.width, area.height);
}
