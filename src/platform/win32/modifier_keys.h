// The modifier keys as the Win32 front end reads them, for presses and for Escape alike.
#pragma once

// Ctrl, Shift and Alt as a press's keys (CtrlHeld, ShiftHeld, AltHeld in platform/toolkit.h),
// held as of the message being handled: the key state as it was when that message was
// posted, not as it is now.
int heldModifierKeys();
