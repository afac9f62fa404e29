// The whole factor by which the board is enlarged on a high-DPI screen, and the DPI it comes from.
//
// One canvas pixel shows as a block of scale x scale screen pixels, so the sprites stay sharp:
// 2 at 200 %, 1 at 100 % and at 125 % or 150 %, where a fractional factor would blur them.
#pragma once

#include <windows.h>

// Screen pixels per canvas pixel at `dpi` dots per inch: dpi / 96 rounded down, at least 1.
int scaleForDpi(UINT dpi);

// The DPI a window is shown at (its monitor's, for a per-monitor aware program); the
// system's on Windows versions older than the per-monitor functions.
UINT dpiOfWindow(HWND window);

// The DPI of the primary monitor, where the main window first appears.
UINT dpiOfPrimaryMonitor();

// The factor the board is shown at now; 1 until the main window sets it.
int boardScale();
void setBoardScale(int scale);

// A coordinate in the canvas window (0 or more) as a canvas coordinate: the canvas pixel
// whose block holds that screen pixel.
int toCanvasPixels(int screenPixels);
