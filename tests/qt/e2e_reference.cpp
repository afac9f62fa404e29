// Prints, as JSON, what the end-to-end test needs to know to read the board off the screen:
// the four sprites as the program decodes them, and where each cell sits.
#include <cstdio>

#include "core/board.h"
#include "ui/canvas.h"
#include "ui/sprites.h"

namespace {

void printSprite(const char* name, Sprite sprite, bool last) {
    SpriteImage* image = loadSprite(sprite);
    std::printf("  \"%s\": [", name);
    for (int i = 0; i < SpriteSize * SpriteSize; ++i)
        std::printf("%s%d", i == 0 ? "" : ",", image == nullptr ? -1 : image->pixels[i]);
    std::printf("]%s\n", last ? "" : ",");
    releaseSprite(image);
}

}  // namespace

int main() {
    std::printf("{\n \"canvas\": [%d, %d],\n \"keyGrey\": %d,\n \"spriteSize\": %d,\n \"catStart\": %d,\n",
                CanvasWidth, CanvasHeight, KeyGrey, SpriteSize, CatStartCell);
    std::printf(" \"sprites\": {\n");
    printSprite("empty", EmptyCellSprite, false);
    printSprite("cat", CatSprite, false);
    printSprite("fence", FenceSprite, false);
    printSprite("obstacle", ObstacleSprite, true);
    std::printf(" },\n \"cells\": [");
    for (int cell = 1; cell <= CellCount; ++cell) {
        const PixelPoint origin = cellOrigin(cell);
        const Neighbours around = neighboursOf(cell);
        std::printf("%s\n  {\"origin\": [%d, %d], \"neighbours\": [", cell == 1 ? "" : ",", origin.x, origin.y);
        bool first = true;
        for (const int slot : around) {
            if (slot == 0) continue;
            std::printf("%s%d", first ? "" : ", ", slot);
            first = false;
        }
        std::printf("], \"border\": %s}", isBorderCell(cell) ? "true" : "false");
    }
    std::printf("\n ]\n}\n");
    return 0;
}
