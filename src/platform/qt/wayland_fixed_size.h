// Fixed-size windows on Wayland when the compositor insists on another size.
#pragma once

// A Wayland compositor may maximise (or make fullscreen) any window, whatever its minimum
// and maximum size say: Weston does so on its keyboard binding and on the request of a
// decoration's maximise button. The window must then take exactly the size it is told, or
// the compositor ends the connection with a protocol error, and with it the program. Qt
// keeps a fixed-size window at its size and so breaks that rule. From here on, a fixed-size
// window (the main window, every box) takes the size the compositor insists on, asks at once
// to be normal again, and takes back its own size and limits once the compositor agrees.
// Does nothing on other platforms.
void keepFixedSizeWindowsValidOnWayland();
