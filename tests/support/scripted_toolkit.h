// A toolkit without a screen: it records every box and lets a test press pixels and choose
// menu items, so the game logic runs headless.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/toolkit.h"

namespace scripted {

enum class BoxKind { Information, About, FatalError };

struct Box {
    std::string text;   // GBK bytes as the program handed them over
    std::string title;  // GBK bytes; empty for the About box
    BoxKind kind;
};

// Every box shown since the last reset, in order.
const std::vector<Box>& boxes();
// Every rectangle the program asked to repaint since the last reset.
const std::vector<Rect>& repaints();

// Every cell handed to boardFocusMoved (0: hidden), and every news handed to boardChanged,
// since the last reset.
const std::vector<int>& focusMoves();
const std::vector<std::string>& news();

// Called while a box is "open", before it returns; lets a test act at that moment.
void onBoxShown(std::function<void(const Box&)> hook);

// Forgets boxes and repaints, clears the backing image and the game state's arrays'
// contents, and seeds the random source with `seed`.
void reset(unsigned seed = 1);

// Replaces the random source; reset() restores a seeded mt19937.
void setRandomSource(std::function<int(int low, int high)> source);

// The simulated window: frame and menu bar around the client area.
struct Frame {
    int left = 3, right = 3, top = 26, bottom = 3;  // border and title bar
    int menuBarHeight = 19;
    int menuWrapsBelowWidth = 0;  // menu bar doubles in height when narrower than this
};
void setFrame(Frame frame);
Size screenSize();
void setScreenSize(Size size);
// The window's outer rectangle as the toolkit holds it; valid after createMainWindow.
Rect mainWindowRect();
bool mainWindowShown();

// Drives the window as the player would.
void press(int x, int y, int keys = 0);
void chooseMenu(int command);
void pressKey(int key);  // a BoardKey, the board having the keyboard

}  // namespace scripted
