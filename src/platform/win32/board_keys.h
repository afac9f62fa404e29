// The board's keys as Win32 delivers them: a WM_KEYDOWN's virtual key and flags as a BoardKey.
#pragma once

#include <windows.h>

// The BoardKey (platform/toolkit.h) a WM_KEYDOWN of `virtualKey` with these `flags` (its
// lParam) means while Ctrl is held or not; 0 for a key the board does not take.
//
// The numeric keypad is told from the navigation keys by its place, not by what NumLock makes
// of it: the navigation cluster's arrows, Home and End carry the extended-key bit (bit 24 of
// lParam), the keypad's never do. So keypad 7 moves up-left whether it arrives as VK_NUMPAD7
// (NumLock on) or as a VK_HOME without that bit (NumLock off), and only the Home key goes to
// the row's start.
int boardKeyFor(WPARAM virtualKey, LPARAM flags, bool ctrlHeld);
