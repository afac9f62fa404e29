// The board's keys on Qt: the arrows, Home/End, Space and Return, and the numeric keypad.
#include "platform/qt/board_keys.h"

#include "platform/toolkit.h"

namespace {

int keypadKeyFor(int key) {
    switch (key) {
        case Qt::Key_7: case Qt::Key_Home: return BoardKeyUpLeft;
        case Qt::Key_9: case Qt::Key_PageUp: return BoardKeyUpRight;
        case Qt::Key_4: case Qt::Key_Left: return BoardKeyLeft;
        case Qt::Key_6: case Qt::Key_Right: return BoardKeyRight;
        case Qt::Key_1: case Qt::Key_End: return BoardKeyDownLeft;
        case Qt::Key_3: case Qt::Key_PageDown: return BoardKeyDownRight;
        // The keypad's own arrows (8 and 2 with NumLock off) are the arrows.
        case Qt::Key_Up: return BoardKeyUp;
        case Qt::Key_Down: return BoardKeyDown;
        case Qt::Key_Enter: return BoardKeyAct;
        default: return 0;
    }
}

}  // namespace

bool keypadScanCode(unsigned scanCode) {
    // XKB's keycodes (evdev's plus 8): KP_7 to KP_Decimal, and KP_Enter.
    return (scanCode >= 79 && scanCode <= 91) || scanCode == 104;
}

int boardKeyFor(int key, Qt::KeyboardModifiers modifiers) {
    // Alt belongs to the menu bar, Meta to the desktop; Shift changes nothing on the board,
    // and is left alone so that no shifted key does what its plain one does by accident.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                    Qt::MetaModifier);
    if (modifiers.testFlag(Qt::KeypadModifier)) return held == Qt::NoModifier ? keypadKeyFor(key) : 0;
    if (held == Qt::ControlModifier) {
        if (key == Qt::Key_Home) return BoardKeyBoardStart;
        if (key == Qt::Key_End) return BoardKeyBoardEnd;
        return 0;
    }
    if (held != Qt::NoModifier) return 0;
    switch (key) {
        case Qt::Key_Left: return BoardKeyLeft;
        case Qt::Key_Right: return BoardKeyRight;
        case Qt::Key_Up: return BoardKeyUp;
        case Qt::Key_Down: return BoardKeyDown;
        case Qt::Key_Home: return BoardKeyRowStart;
        case Qt::Key_End: return BoardKeyRowEnd;
        case Qt::Key_Space: case Qt::Key_Return: return BoardKeyAct;
        default: return 0;
    }
}
