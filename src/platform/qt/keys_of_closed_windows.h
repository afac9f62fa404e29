// Keys the X server delivered to a window of the program that has closed since.
#pragma once

class QWidget;

// Keys that Qt would drop because the window they were typed into has closed: on every
// platform, a key that reaches a window closed since the key was read (a menu closed by the
// key before it) goes to the open box or the main window. On X11, a key addressed to a window
// Qt no longer knows goes to `mainWindow`. False when Qt's X11 plugin offers no xcb
// connection, whose events the X11 part reads: that part is not installed then.
bool forwardKeysOfClosedWindows(QWidget* mainWindow);
