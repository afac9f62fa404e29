// Fixed-size windows when a Wayland compositor insists on another size.
#pragma once

// A Wayland compositor may maximise (or make fullscreen) any window, whatever its minimum
// and maximum size say: Weston does so on its keyboard binding. The window must then take
// exactly the size it is told, or the compositor ends the connection with a protocol error,
// and with it the program. From here on a fixed-size window (the main window, every box)
// that the window system has maximised or made fullscreen asks at once to be normal again,
// and gets its own size back. Public API: Qt's window state change event. (Before Qt 6.7
// taking the size it is told needs wayland_configure_limits too.)
void keepFixedSizeWindowsNormal();
