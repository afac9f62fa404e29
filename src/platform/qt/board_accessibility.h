// The board for assistive technology on Qt.
#pragma once

// Makes the board canvas known to Qt's accessibility as a table of 11 rows of 11 cells. Once,
// after the application object exists.
void installBoardAccessibility();
