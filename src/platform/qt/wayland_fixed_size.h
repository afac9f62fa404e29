// Fixed-size windows when a Wayland compositor insists on another size.
#pragma once

#include <QtGlobal>

class QWindow;

// A Wayland compositor may maximise (or make fullscreen) any window, whatever its minimum
// and maximum size say: Weston does so on its keyboard binding. The window must then take
// exactly the size it is told, or the compositor ends the connection with a protocol error,
// and with it the program. From here on a fixed-size window (the main window, every box)
// that the window system has maximised or made fullscreen asks at once to be normal again,
// and gets its own size back. Public API: Qt's window state change event.
void keepFixedSizeWindowsNormal();

#if QT_VERSION < QT_VERSION_CHECK(6, 7, 0)
// Before Qt 6.7, Qt keeps a fixed-size window at its size whatever a configure event says,
// which breaks that rule. From here on the limits of a fixed-size window are lifted while
// Qt applies each configure event on Wayland, and put back once the window has its own size
// again. False, and nothing done, when `window`'s platform window lacks the slot by which
// the configure events are recognised.
bool letConfigureEventsResizeFixedWindows(const QWindow* window);
#endif
