// What the parts of the web front end share with each other, and nothing of the seam.
#pragma once

// Forgets the main window: from now on no event of the page reaches the game.
void forgetMainWindow();

// Copies what has changed of the canvas to the page now: when the program has finished with
// an input (inputHandled), and before a box, so that the box shows over the board as it
// stands.
void paintPendingAreas();

// Paints what has changed and tells the page that the program has finished with the input
// it was handed last (after any box it waited for on the way), or with starting up: the next
// input may come. The page hands the program nothing between handing it one input and this
// call.
void inputHandled();
