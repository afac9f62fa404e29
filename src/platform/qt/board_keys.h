// Which Qt key is which board key.
#pragma once

#include <Qt>

// The BoardKey for a key pressed with `modifiers`, or 0 for a key the board does not take.
// The numeric keypad's 7/9/4/6/1/3 are its six directions whether NumLock is on (digits) or
// off (Home, Page Up, Left, Right, End, Page Down): Qt marks them with KeypadModifier.
int boardKeyFor(int key, Qt::KeyboardModifiers modifiers);
