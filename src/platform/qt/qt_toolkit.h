// What the Qt front end's files share: the main window while it exists.
#pragma once

#include <QtGlobal>

class MainWindow;

// The main window from createMainWindow until the message loop has ended; null otherwise.
MainWindow* mainWindow();

// True once the main window has been closed: no box opens any more, the program is ending.
bool programEnding();

// The Qt versions the hook below is compiled for (every one built: 6.4.2 and 6.8.2 both hang);
// window_system_hooks.cpp says why.
#define QUENMAR_HOOK_QT_LEFT_STANDING 1

// From now on Qt is not shut down at the end: the exit routines run once the program entry
// has returned, and the process ends at once (application.cpp says why). Installed on
// Wayland by window_system_hooks.cpp. Only where QUENMAR_HOOK_QT_LEFT_STANDING holds.
void leaveQtStandingAtExit();
