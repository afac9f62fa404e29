// The main window as the program describes it to the toolkit: caption, menu, sizes, and
// the handlers behind its events.
#pragma once

#include "platform/toolkit.h"

inline constexpr Size DesignedOuterSize{578, 527};

enum MenuCommand : int { StartGameCommand = 1, AboutCommand = 2 };

// The description every front end builds MainWindow from.
const WindowDescription& mainWindowDescription();

// Top-left corner of the window on a screen of the given size, for the designed size.
struct Point {
    int x = 0;
    int y = 0;
};
Point firstPlace(Size screen);

// Corrects the outer size so that the client area is exactly the canvas: width first,
// then the height measured again, since a menu bar may wrap or unwrap with the width.
void fitClientArea();

// The system About box naming the application "Quenmar游戏".
void showAboutBox();

// Calls the game behind a menu item.
void onMenuCommand(int command);
