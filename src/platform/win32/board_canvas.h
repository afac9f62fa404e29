// BoardCanvas on Win32: the child window that shows the backing image and the board focus, and
// reports presses and the board's keys.
#pragma once

#include <windows.h>

#include "platform/toolkit.h"

// Registers the canvas's window class; later calls do nothing. False if it cannot be had.
bool registerBoardCanvasClass();

// Makes the canvas at (0, 0) of `parent`'s client area, visible, `size` canvas pixels shown
// at the board's scale, reporting left-button presses to `onPress` in canvas pixels and, while
// it has the keyboard focus, the board's keys to `onKey` (other keys go on to `parent`). No
// window (nullptr) if it cannot be made.
HWND createBoardCanvas(HWND parent, Size size, void (*onPress)(int x, int y, int keys), void (*onKey)(int key));

// Resizes the canvas to its size at the board's scale, which has just changed, and shows it
// anew.
void fitBoardCanvasToScale();

// The canvas while it exists, else nullptr.
HWND boardCanvasWindow();
