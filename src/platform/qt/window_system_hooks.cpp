// Every hook into the window system, installed in one place, and the one test for Wayland.
//
// The ways to close the main window, and where each ends. Every one that reaches the window
// ends in MainWindow::closeEvent, which never refuses and ends every event loop, that of an
// open box included.
// - Escape without Shift, Ctrl or Alt: MainWindow::keyPressEvent.
// - The window manager's close request on X11 (its close button, Alt+F4, its window menu:
//   WM_DELETE_WINDOW) and the compositor's on Wayland (xdg_toplevel.close: sway's kill
//   binding, a taskbar): Qt's platform plugin queues a close event, which Qt delivers.
//   With a box open Qt drops it: blocked_windows grants it.
// - The close button of TitleBar (Wayland): TitleBar::mouseReleaseEvent. With a box open Qt
//   drops the click: blocked_windows grants it.
// With a box open, Return, Escape, its OK button and its title bar's close button close the
// box and nothing else (Qt's QMessageBox). A compositor that hands the keyboard to the main
// window meanwhile gets its keys to the box (blocked_windows).
//
// The ways to maximise the window, which none of them is allowed to keep:
// - On X11 the window manager offers none: the window's minimum and maximum sizes are one.
// - TitleBar has no maximise button, and a double-click on it does nothing.
// - A Wayland compositor maximises or makes fullscreen whatever it likes (Weston's
//   Super+Shift+M). The window takes the size it is told (before Qt 6.7 only with its limits
//   lifted around the configure event: wayland_fixed_size), asks at once to be normal
//   again (a window state change handler) and gets its own size back.
// The boxes are fixed-size windows too, and go through the same.
//
// Menus and boxes on Wayland before Qt 6.6 close by hiding, their platform window kept
// (wayland_closed_windows): deleted as they close, they race Qt's frame callback thread.
//
// Keys typed ahead into a menu as it closes reach the window that has the keyboard after it,
// not the menu's destroyed window (X11: keys_of_closed_windows).
#include "platform/qt/window_system_hooks.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGlobal>
#include <cstdio>

#include "platform/qt/blocked_windows.h"
#include "platform/qt/keys_of_closed_windows.h"
#include "platform/qt/wayland_closed_windows.h"
#include "platform/qt/wayland_fixed_size.h"

namespace {

// Read by Qt's Wayland plugin alone. Qt asks EGL, which brings in Mesa (with LLVM here, some
// 50 MiB), only to learn whether it may draw decorations; every window of the program draws
// with the CPU alone.
constexpr char NoDecorations[] = "QT_WAYLAND_DISABLE_WINDOWDECORATION";

void cannotHook(const char* what) {
    std::fprintf(stderr, "quenmar: %s\n", what);
    std::fflush(stderr);
}

}  // namespace

void prepareWindowSystem() {
    // Which platform Qt picks is known only once it has started, so it is set either way and
    // taken back once Qt turns out not to run on Wayland.
    qputenv(NoDecorations, "1");
}

bool isWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void installWindowSystemHooks(QWidget* mainWindow) {
    static bool installed = false;
    if (!installed) {
        installed = true;
        if (!isWayland()) qunsetenv(NoDecorations);
        if (!handleEventsForBlockedWindows())
            cannotHook("Qt's window system events go to another handler: close requests and keys for a window "
                       "under a box are dropped");
        keepFixedSizeWindowsNormal();
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
        if (isWayland()) keepPopupAndDialogWindowsOnClose();
#endif
        forwardKeysOfClosedWindows(mainWindow);
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 7, 0)
    if (isWayland()) {
        // The platform window is made now, so that the hook is checked before anything shows.
        mainWindow->winId();
        if (!letConfigureEventsResizeFixedWindows(mainWindow->windowHandle()))
            cannotHook("Qt's Wayland windows have no applyConfigure(): a compositor that maximises the window "
                       "may end the program");
    }
#else
    (void)mainWindow;
#endif
}
