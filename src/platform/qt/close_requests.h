// Close requests for a window that a box blocks, which Qt would otherwise drop.
#pragma once

// While a box is open, Qt blocks every other window and silently drops the close requests
// the window system hands over for them: the compositor's (xdg_toplevel.close on Wayland),
// and the close button of decorations drawn by the client (Qt's own, or TitleBar's, whose
// presses Qt does not deliver to a blocked window). Closing is never refused, so from here
// on such a request closes the window as it would without the box. (On X11 the window
// manager's request is caught earlier, by x11_close_request.)
void grantCloseRequestsUnderBoxes();
