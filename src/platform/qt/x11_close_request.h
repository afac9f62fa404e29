// Close requests for the main window on X11 that Qt would otherwise drop.
#pragma once

class MainWindow;

// While a box is open Qt blocks the main window and silently drops the window manager's
// close request for it (close button, Alt+F4, window menu). On X11 this catches that
// request and closes the window anyway, since closing is never refused.
void watchX11CloseRequests(MainWindow* window);
