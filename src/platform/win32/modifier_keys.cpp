// The modifier keys held, from the thread's key state.
#include "platform/win32/modifier_keys.h"

#include <windows.h>

#include "platform/toolkit.h"

namespace {

bool keyHeld(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

int heldModifierKeys() { return heldKeys(keyHeld(VK_CONTROL), keyHeld(VK_SHIFT), keyHeld(VK_MENU)); }
