// The board canvas for screen readers: what the canvas answers to WM_GETOBJECT.
#pragma once

#include <windows.h>

// The canvas the board's object and its events speak for, from its creation to its
// destruction (nullptr then).
void setAccessibleCanvas(HWND canvas);

// The canvas's answer to WM_GETOBJECT: its client object as an IAccessible table of the
// board's cells; every other object as the system makes it.
LRESULT answerGetObject(HWND canvas, WPARAM wParam, LPARAM lParam);
