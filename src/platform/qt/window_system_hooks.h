// The program's hooks into the window system, installed in one place.
#pragma once

class QWidget;

// Before the QApplication exists: on Wayland Qt draws no decorations of its own, so that it
// never loads the graphics library (EGL) it would ask whether it may. The windows that need
// a title bar draw their own (TitleBar).
void prepareWindowSystem();

// True when Qt runs as a Wayland client; false on X11 and on the test's offscreen platform.
bool isWayland();

// Installs what the running Qt needs of the hooks (window_system_hooks.cpp lists them), once
// the application and `mainWindow` exist and before it is shown. What cannot be hooked is
// said on the standard error, and the program goes on without it.
void installWindowSystemHooks(QWidget* mainWindow);
