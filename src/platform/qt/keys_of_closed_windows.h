// Keys the X server delivered to a window of the program that has closed since.
#pragma once

class QWidget;

// On X11, hands keys addressed to a window Qt no longer knows to `mainWindow`, instead of
// letting Qt drop them. Does nothing on other platforms. False when Qt's X11 plugin offers
// no xcb connection, whose events the hook reads: nothing is installed then.
bool forwardKeysOfClosedWindows(QWidget* mainWindow);
