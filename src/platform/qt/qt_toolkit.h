// What the Qt front end's files share: the main window while it exists.
#pragma once

class MainWindow;

// The main window from createMainWindow until the message loop has ended; null otherwise.
MainWindow* mainWindow();

// True once the main window has been closed: no box opens any more, the program is ending.
bool programEnding();

// From now on Qt is not shut down at the end: the exit routines run once the program entry
// has returned, and the process ends at once (application.cpp says why). Always so on Wayland.
void leaveQtStandingAtExit();
