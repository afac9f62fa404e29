// MainWindow on Win32: the top-level window with its menu bar, and the message loop.
#pragma once

#include <windows.h>

// Registers the window classes of the main window and the canvas, each once: a class that
// could not be registered is tried again on the next call. False while either is missing.
bool registerWindowClasses();

// Where the message loop takes its messages from: GetMessageW, or a stand-in in tests.
using MessageSource = BOOL(WINAPI*)(LPMSG message, HWND window, UINT first, UINT last);

// The message loop over `getMessage`: dispatches until it gives 0 (WM_QUIT, posted when the
// main window has gone), then returns the exit status 0. -1, a failure, is a fatal error.
int runMessageLoopWith(MessageSource getMessage);

// The main window while it exists, else nullptr.
HWND mainWindowHandle();
