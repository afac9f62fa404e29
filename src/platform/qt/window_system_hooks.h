// The program's hooks into the window system, installed in one place.
#pragma once

class QWidget;

// Before the QApplication exists: on Wayland Qt draws no decorations of its own, so that it
// never loads the graphics library (EGL) it would ask whether it may. The windows that need
// a title bar draw their own (TitleBar).
void prepareWindowSystem();

// Installs what the running Qt needs of the hooks (the table in window_system_hooks.cpp),
// once the application and `mainWindow` exist and before it is shown. A hook that does not
// take hold is named on the standard error, and the program goes on without it.
void installWindowSystemHooks(QWidget* mainWindow);
