// What the window system hands to a window that a box blocks, which Qt would otherwise drop.
#pragma once

// While a box is open Qt blocks every other window and silently drops what the window
// system hands over for them (Qt 6.4 and 6.8 alike). Two kinds of it must not be lost:
// - Close requests: the window manager's or the compositor's (WM_DELETE_WINDOW,
//   xdg_toplevel.close), and a click on the close button of TitleBar, whose presses Qt
//   does not deliver to a blocked window. Closing is never refused, so such a request
//   closes the window as it would without the box.
// - Keys: a compositor that activates the window under the pointer (Weston, sway) gives
//   the blocked window the keyboard; its keys go to the box, as if the box had kept it.
// Installed once the application exists; false if Qt took another handler before it.
bool handleEventsForBlockedWindows();
