// What the parts of the web front end share with each other, and nothing of the seam.
#pragma once

// Forgets the main window: from now on no event of the page reaches the game.
void forgetMainWindow();
