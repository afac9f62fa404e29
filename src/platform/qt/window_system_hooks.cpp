// Every hook into the window system, installed in one place from one table, and the paths
// the window system's events take through them to the game.
//
// ---- The event paths -------------------------------------------------------------------
//
// A press on the canvas. The platform plugin (xcb, wayland) queues a mouse event for the main
// window's QWindow; Qt takes it from the queue (blocked_windows' handler lets it pass: no box
// is open) and sends it to the QWindow, where BoardCanvas's filter keeps its exact position,
// then through QWidgetWindow to the widget under it, BoardCanvas::mousePressEvent, which
// maps it to a canvas pixel and calls the description's onCanvasPress: onBoardClick
// (core/game). Only the left button; a double-click's second press is dropped
// (BoardCanvas::mouseDoubleClickEvent).
//
// A press on a window under a box. Qt blocks every window but the box and drops their
// presses once it takes them from the queue. Before that, blocked_windows' handler hands the
// press and the release on TitleBar's close button (Wayland) to the bar, whose rule closes
// the window when both are on the button: the close-request path below. Every other press
// is dropped, a press on the bar elsewhere included (it does not move the window). Nothing
// reaches the game: a press on the canvas under a box is lost, as a desktop program's would
// be. The box itself takes its presses as any window (its OK button, its own title bar).
//
// A key. The platform plugin queues a key event for the window that has the keyboard. On X11
// a key addressed to a window Qt has destroyed since (a menu that closed as the key was on
// its way) is readdressed to the main window first (keys_of_closed_windows). A key queued
// for a window that a key before it then closed (read while the menu was still open) is
// handed, as Qt delivers it to the closed window, to the open box or the main window
// (keys_of_closed_windows, on every platform). Taken from the
// queue, a key for a window under a box goes to the box instead (blocked_windows: a
// compositor that activates the window under the pointer gives it the keyboard). Qt then
// tries the shortcuts (the menu bar's Alt+letter opens its menu; in a menu, its item's
// letter or Return triggers the item), then sends the key to the focus widget and up to the
// window: MainWindow::keyPressEvent, where Escape alone closes the window. A triggered item
// runs as a queued call once the menu has closed: onMenuCommand (ui/window), which starts a
// game (core/game) or shows the About box. In a box, Return, Escape and Space are the box's.
//
// A close request, and where each way ends. Every one that reaches the main window ends in
// MainWindow::closeEvent, which never refuses and ends every event loop, that of an open box
// included.
// - Escape without Shift, Ctrl or Alt: MainWindow::keyPressEvent.
// - The window manager's close request on X11 (its close button, Alt+F4, its window menu:
//   WM_DELETE_WINDOW) and the compositor's on Wayland (xdg_toplevel.close: sway's kill
//   binding, a taskbar): Qt's platform plugin queues a close event, which Qt delivers.
//   With a box open Qt drops it: blocked_windows grants it.
// - The close button of TitleBar (Wayland): TitleBar::mouseReleaseEvent, QWidget::close().
//   With a box open Qt drops the press: blocked_windows hands it and its release to the bar.
//   The close() that follows reaches the window, blocked or not (blocked_windows.cpp says
//   how on each release).
// With a box open, Return, Escape, its OK button and its title bar's close button close the
// box and nothing else (Qt's QMessageBox).
//
// The ways to maximise the window, which none of them is allowed to keep:
// - On X11 the window manager offers none: the window's minimum and maximum sizes are one.
// - TitleBar has no maximise button, and a double-click on it does nothing.
// - A Wayland compositor maximises or makes fullscreen whatever it likes (Weston's
//   Super+Shift+M). The window takes the size it is told, asks at once to be normal again
//   and gets its own size back (fixed_size_windows and, before Qt 6.7, configure_limits in
//   the table below).
// The boxes are fixed-size windows too, and go through the same.
#include "platform/qt/window_system_hooks.h"

#include <QWidget>
#include <QtGlobal>
#include <cstdio>

#include "platform/qt/blocked_windows.h"
#include "platform/qt/keys_of_closed_windows.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/wayland_closed_windows.h"
#include "platform/qt/wayland_configure_limits.h"
#include "platform/qt/wayland_fixed_size.h"
#include "platform/qt/window_system.h"

namespace {

// Read by Qt's Wayland plugin alone. Qt asks EGL, which brings in Mesa (with LLVM here, some
// 50 MiB), only to learn whether it may draw decorations; every window of the program draws
// with the CPU alone. A choice rather than a fault: not a hook.
constexpr char NoDecorations[] = "QT_WAYLAND_DISABLE_WINDOWDECORATION";

struct Hook {
    const char* name;
    bool waylandOnly;
    // Installs the hook; false when its start-up probe finds that what it hooks into is not
    // there, and the hook did not take hold.
    bool (*install)(QWidget* mainWindow);
    // Said on the standard error when it did not take hold; the program goes on without it.
    const char* withoutIt;
};

// A hook with nothing to probe: public API.
template <void (*Install)()>
bool publicHook(QWidget* /*mainWindow*/) {
    Install();
    return true;
}

// ---- The hooks -------------------------------------------------------------------------
//
// Each row: the fault it works around (the Qt it was seen on, and Qt's bug report where one
// is known), the Qt versions it is compiled for (its gate, defined once beside its
// declaration), its start-up probe, and when it can go. Checked on Qt 6.4.2 (Debian 12) and
// 6.8.2 (Debian 13); a version between them is given whatever the older one needs.
const Hook Hooks[] = {
    // Fault: while a box is open Qt drops the window system's close requests for the other
    //   windows, the presses on their TitleBar, and their keys (Qt 6.4.2 and 6.8.2).
    // Compiled for: every Qt.
    // Probe: Qt keeps the first window system event handler installed; this must be it.
    // Goes when: Qt delivers close requests and keys for a blocked window.
    {"blocked_windows", false, [](QWidget*) { return handleEventsForBlockedWindows(); },
     "Qt's window system events go to another handler: close requests and keys for a window under a box are "
     "dropped"},

    // Fault: on X11, keys typed into a menu as it closes name the menu's destroyed window,
    //   and Qt drops them (Qt 6.4.2 and 6.8.2). Read while the menu was still open (a busy
    //   machine), they reach its window after it has closed, and Qt drops them too (6.4.2,
    //   X11: typed-ahead and burst lost Alt+H 5 times in 6 beside six busy loops).
    // Compiled for: every Qt; the part for closed windows everywhere, the part for destroyed
    //   ones on X11 only.
    // Probe: Qt's X11 plugin runs on xcb (it offers its xcb connection), whose events the
    //   X11 part reads.
    // Goes when: Qt readdresses such keys itself.
    {"keys_of_closed_windows", false, forwardKeysOfClosedWindows,
     "Qt's X11 plugin offers no xcb connection: keys typed ahead into a closing menu may be lost"},

    // Not a fault of Qt's: a Wayland compositor may maximise any window, and the window must
    //   then take the size it is told or be disconnected.
    // Compiled for: every Qt. Public API: nothing to probe.
    // Goes when: never, while the window has one size.
    {"fixed_size_windows", false, publicHook<keepFixedSizeWindowsNormal>, nullptr},

#if QUENMAR_HOOK_CONFIGURE_LIMITS
    // Fault: Qt clamps a Wayland configure event to the window's size limits, so a maximised
    //   fixed-size window does not take the size it is told (Qt 6.4.2).
    // Compiled for: Qt before 6.7, whose Wayland plugin applies the configure event's size
    //   as it is (6.8.2 passes the maximise rows without it).
    // Probe: Qt's Wayland window still has the applyConfigure() slot the hook recognises.
    // Goes when: the oldest Qt built is 6.7.
    {"configure_limits", true,
     [](QWidget* mainWindow) {
         // The platform window is made now, so that the hook is checked before anything shows.
         mainWindow->winId();
         return letConfigureEventsResizeFixedWindows(mainWindow->windowHandle());
     },
     "Qt's Wayland windows have no applyConfigure(): a compositor that maximises the window may end the program"},
#endif

#if QUENMAR_HOOK_CLOSE_BY_HIDING
    // Fault: on Wayland a menu or box deleted as its frame callback arrives is freed under Qt's
    //   frame callback thread ("QMutex: destroying locked mutex"; Qt 6.4.2).
    // Compiled for: Qt before 6.6 (later Wayland plugins take the window's lock before they
    //   touch the callback); installed on Wayland only.
    // Probe: none, public API (an application event filter on close events).
    // Goes when: the oldest Qt built is 6.6.
    {"close_by_hiding", true, publicHook<keepPopupAndDialogWindowsOnClose>, nullptr},
#endif

#if QUENMAR_HOOK_QT_LEFT_STANDING
    // Fault: on Wayland Qt can hang as it shuts down, one event thread waiting for ever on a
    //   read another prepared (Qt 6.4.2, on a loaded machine); 6.8.2 hangs there too, its
    //   main thread waiting on the Wayland event thread after the last requests, on Weston
    //   beside a busy loop (it ended cleanly on an idle machine).
    // Compiled for: every Qt built.
    // Probe: none, the C runtime's exit handlers.
    // Goes when: a Qt release is seen to end cleanly on a loaded machine without it.
    {"qt_left_standing", true, publicHook<leaveQtStandingAtExit>, nullptr},
#endif
};

}  // namespace

void prepareWindowSystem() {
    // Which platform Qt picks is known only once it has started, so it is set either way and
    // taken back once Qt turns out not to run on Wayland.
    qputenv(NoDecorations, "1");
}

void installWindowSystemHooks(QWidget* mainWindow) {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (!isWayland()) qunsetenv(NoDecorations);
    for (const Hook& hook : Hooks) {
        if (hook.waylandOnly && !isWayland()) continue;
        if (!hook.install(mainWindow)) {
            std::fprintf(stderr, "quenmar: %s did not take hold: %s\n", hook.name, hook.withoutIt);
            std::fflush(stderr);
        }
    }
}
