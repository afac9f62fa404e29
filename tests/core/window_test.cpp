// The window as the program describes it: first place, the size correction, the menu.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "ui/window.h"

TEST(WindowTest, FirstPlaceCentresTheDesignedSize) {
    const struct {
        Size screen;
        int x, y;
    } cases[] = {{{1920, 1080}, 671, 276}, {{1024, 768}, 223, 120}, {{1921, 1081}, 671, 277},
                 {{500, 400}, -39, -63}};  // a small screen: the window reaches past its edges
    for (const auto& c : cases) {
        const Point p = firstPlace(c.screen);
        EXPECT_EQ(p.x, c.x) << c.screen.width;
        EXPECT_EQ(p.y, c.y) << c.screen.height;
    }
}

TEST_F(GameTest, FitClientAreaGivesExactlyTheCanvasWhateverTheFrame) {
    const struct {
        const char* name;
        scripted::Frame frame;
    } cases[] = {
        {"Thin", {1, 1, 20, 1, 19, 0}},
        {"Thick", {8, 8, 31, 8, 20, 0}},
        // The menu bar fits in one line at the designed width and wraps at the corrected one.
        {"MenuWrapsAfterCorrection", {4, 4, 26, 4, 19, 560}},
        // A wide frame: the menu wraps at the designed width and unwraps once corrected.
        {"MenuUnwrapsAfterCorrection", {40, 40, 26, 4, 19, 540}},
    };
    for (const auto& c : cases) {
        scripted::setFrame(c.frame);
        createMainWindow(mainWindowDescription());
        const Size client = mainWindowClientSize();
        EXPECT_EQ(client.width, 544) << c.name;
        EXPECT_EQ(client.height, 440) << c.name;
        const Rect outer = scripted::mainWindowRect();
        EXPECT_EQ(outer.x, 671) << c.name;  // the corner stays where it was first placed
        EXPECT_EQ(outer.y, 276) << c.name;
    }
    scripted::setFrame({});
}

TEST_F(GameTest, MenuCommandsReachTheGame) {
    createMainWindow(mainWindowDescription());
    scripted::chooseMenu(AboutCommand);
    ASSERT_EQ(scripted::boxes().size(), 1u);
    EXPECT_EQ(scripted::boxes()[0].kind, scripted::BoxKind::About);
    EXPECT_EQ(gameState.phase, Idle);  // the About box changes nothing
    scripted::chooseMenu(StartGameCommand);
    EXPECT_EQ(gameState.phase, Playing);
    EXPECT_EQ(gameState.catCell, 61);
}
