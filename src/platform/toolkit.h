// What the program needs of a windowing toolkit, and nothing more.
//
// Each front end (qt/, win32/) implements every function here; the tests link a scripted
// implementation. No toolkit type crosses this header: texts are GBK bytes, sizes and
// rectangles are plain whole numbers, and events come back through plain function pointers.
#pragma once

#include <cstdint>
#include <string_view>

// A text held as GBK bytes, exactly as the program shows it.
using GbkText = std::string_view;

struct Size {
    int width = 0;
    int height = 0;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The modifier keys held during a canvas press: the bits of the press's `keys`.
inline constexpr int CtrlHeld = 1;
inline constexpr int ShiftHeld = 2;
inline constexpr int AltHeld = 4;

// The `keys` of a press made with these modifier keys held.
constexpr int heldKeys(bool ctrl, bool shift, bool alt) {
    return (ctrl ? CtrlHeld : 0) | (shift ? ShiftHeld : 0) | (alt ? AltHeld : 0);
}

// The keys the board takes when it has the keyboard, each front end mapping its own to them.
enum BoardKey : int {
    BoardKeyLeft = 1,    // Left arrow, keypad 4
    BoardKeyRight,       // Right arrow, keypad 6
    BoardKeyUp,          // Up arrow: the same column number in the row above
    BoardKeyDown,        // Down arrow: the same column number in the row below
    BoardKeyUpLeft,      // keypad 7
    BoardKeyUpRight,     // keypad 9
    BoardKeyDownLeft,    // keypad 1
    BoardKeyDownRight,   // keypad 3
    BoardKeyRowStart,    // Home
    BoardKeyRowEnd,      // End
    BoardKeyBoardStart,  // Ctrl+Home
    BoardKeyBoardEnd,    // Ctrl+End
    BoardKeyAct,         // Space, Return: as a left press on the focused cell
};

// One item of the menu bar: a top-level entry opening a menu with a single item.
struct MenuEntry {
    GbkText title;      // "游戏(&F)", with '&' before the access letter
    GbkText itemTitle;  // "开始游戏(&S)"
    int command;        // handed back to onMenuCommand when the item is chosen
};

// Everything a front end needs to make the main window; the values live in ui/window.
struct WindowDescription {
    GbkText caption;
    Size designedOuterSize;  // placed centred on the primary screen for this size
    Size canvasSize;         // the board canvas at (0, 0) of the client area
    const MenuEntry* menu;
    int menuEntryCount;
    void (*onCreated)();                          // runs once, before the window is shown
    void (*onCanvasPress)(int x, int y, int keys);  // left button; keys: CtrlHeld, ShiftHeld, AltHeld
    void (*onMenuCommand)(int command);
    void (*onBoardKey)(int key);                    // a BoardKey, while the board has the keyboard
};

// Runs first; every other operation needs it.
void initialiseToolkit();

// Runs `routine` once after the message loop has ended, in order of registration;
// registering a routine twice, or no routine (null), changes nothing. Every toolkit keeps
// the one list in platform/exit_routines.h.
void registerExitRoutine(void (*routine)());

// Creates the main window hidden at its first place, runs onCreated, then shows it.
// A window that cannot be created is a fatal error.
void createMainWindow(const WindowDescription& description);

// Dispatches events until no window of the program is left; returns the exit status (0).
int runMessageLoop();

// Outer size (frame, title and menu bar included) and client size of the main window.
Size mainWindowOuterSize();
Size mainWindowClientSize();
// Sets the outer size, keeping the top-left corner.
void setMainWindowOuterSize(Size size);

Size primaryScreenSize();

// The backing image changed inside `area`: show it on the screen.
void repaintCanvas(Rect area);

// The board focus is now on `cell` (0: hidden): tell assistive technology. Its ring has
// already been repainted through repaintCanvas.
void boardFocusMoved(int cell);

// Cells of the board changed (a turn, a new game) and `news` tells how, in words: tell
// assistive technology, which reads each cell's name again.
void boardChanged(GbkText news);

// Information icon, one OK button, modal: it stays above the main window and keeps the
// keyboard while it is open, and returns when it is closed.
void showInformationBox(GbkText text, GbkText title);

// The platform's About box naming the application; returns when it is closed.
void showSystemAboutBox(GbkText applicationName, GbkText extraText);

// Shows an error box naming the fault, waits for it, then ends the process at once with
// exit status -1 (255 on Linux) without running the exit routines. The message is GBK, as
// every text the program holds, and is converted as the others are; the program's own
// messages are plain ASCII, which reads the same in GBK.
[[noreturn]] void showFatalErrorAndExit(GbkText message);

// A whole number from low to high, both included, each with equal chance.
int randomNumber(int low, int high);
