// Which Qt key is which board key.
#pragma once

#include <Qt>

// The BoardKey for a key pressed with `modifiers`, or 0 for a key the board does not take.
// The numeric keypad's 7/9/4/6/1/3 are its six directions whether NumLock is on (digits) or
// off (Home, Page Up, Left, Right, End, Page Down): Qt marks them with KeypadModifier.
int boardKeyFor(int key, Qt::KeyboardModifiers modifiers);

// Whether `scanCode` (QKeyEvent::nativeScanCode on X11 and Wayland, which number keys as XKB
// does) is a key of the numeric keypad's block. Qt 6.4's Wayland plugin leaves KeypadModifier
// off, so keypad 7 with NumLock off arrives there as a plain Home: the key's place tells.
bool keypadScanCode(unsigned scanCode);
