// MainWindow on Win32: the top-level window with its menu bar, and the message loop.
#pragma once

#include <windows.h>

// Registers the window classes of the main window and the canvas; later calls do nothing.
void registerWindowClasses();

// The main window while it exists, else nullptr.
HWND mainWindowHandle();
