// The board's keys from WM_KEYDOWN: the navigation keys, the keypad by its place, Space and Return.
#include "platform/win32/board_keys.h"

#include "platform/toolkit.h"

namespace {

// Bit 24 of a key message's lParam: a key of the enhanced keyboard's extra clusters.
constexpr LPARAM ExtendedKeyBit = LPARAM{1} << 24;

// A keypad key with NumLock on; 5 and the keypad's others are none of the board's.
int keypadDigitKey(WPARAM virtualKey) {
    switch (virtualKey) {
        case VK_NUMPAD7: return BoardKeyUpLeft;
        case VK_NUMPAD9: return BoardKeyUpRight;
        case VK_NUMPAD4: return BoardKeyLeft;
        case VK_NUMPAD6: return BoardKeyRight;
        case VK_NUMPAD1: return BoardKeyDownLeft;
        case VK_NUMPAD3: return BoardKeyDownRight;
        // 8 and 2 as the arrows printed on them: with NumLock off they arrive as VK_UP and
        // VK_DOWN, and the key does not change its meaning with the lock.
        case VK_NUMPAD8: return BoardKeyUp;
        case VK_NUMPAD2: return BoardKeyDown;
        default: return 0;
    }
}

// The keypad's keys with NumLock off arrive as the navigation keys printed on them.
int keypadNavigationKey(WPARAM virtualKey) {
    switch (virtualKey) {
        case VK_HOME: return BoardKeyUpLeft;    // 7
        case VK_PRIOR: return BoardKeyUpRight;  // 9
        case VK_END: return BoardKeyDownLeft;   // 1
        case VK_NEXT: return BoardKeyDownRight; // 3
        default: return 0;
    }
}

}  // namespace

int boardKeyFor(WPARAM virtualKey, LPARAM flags, bool ctrlHeld) {
    const bool extended = (flags & ExtendedKeyBit) != 0;
    switch (virtualKey) {
        // The arrows are the same on the keypad (4, 6, 8, 2) as in their own cluster.
        case VK_LEFT: return BoardKeyLeft;
        case VK_RIGHT: return BoardKeyRight;
        case VK_UP: return BoardKeyUp;
        case VK_DOWN: return BoardKeyDown;
        case VK_HOME:
            if (!extended) return keypadNavigationKey(virtualKey);
            return ctrlHeld ? BoardKeyBoardStart : BoardKeyRowStart;
        case VK_END:
            if (!extended) return keypadNavigationKey(virtualKey);
            return ctrlHeld ? BoardKeyBoardEnd : BoardKeyRowEnd;
        // Page Up and Page Down of the navigation cluster mean nothing on the board.
        case VK_PRIOR:
        case VK_NEXT: return extended ? 0 : keypadNavigationKey(virtualKey);
        // Return on the keypad (extended) is Return too.
        case VK_SPACE:
        case VK_RETURN: return BoardKeyAct;
        default: return keypadDigitKey(virtualKey);
    }
}
