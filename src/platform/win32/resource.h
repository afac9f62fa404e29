// Resource and control identifiers shared by quenmar.rc and the Win32 front end.
#pragma once

// The program icon, 32 x 32 and 16 x 16; the lowest icon id is the one Explorer shows.
#define IDI_QUENMAR 1

// The board canvas, the main window's only child.
#define IDC_BOARD_CANVAS 100

// Menu items get this plus their index in the window description.
#define IDM_FIRST_MENU_ITEM 1000
