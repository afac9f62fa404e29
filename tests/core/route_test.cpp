// The route finder on hand-made boards.
#include <gtest/gtest.h>

#include "core/route.h"
#include "core/texts.h"
#include "game_fixture.h"

namespace {

class RouteTest : public GameTest {
protected:
    void plan(int cat) {
        gameState.phase = Playing;
        gameState.catCell = cat;
        planRoute();
    }
    static std::int32_t distanceOf(int cell) { return at(gameState.distance, cell); }
};

}  // namespace

TEST_F(RouteTest, EmptyBoardExamples) {
    const struct {
        int cat;
        std::vector<int> route;
    } cases[] = {
        {61, {61, 50, 38, 27, 15, 4}},  // border 5 to 8 steps away; first at 5 in ring order
        {13, {13, 2, 1}},               // next to border cell 2, which is no target
        {32, {32, 20, 9}},              // next to border cell 33: steps to 20, not onto 33
    };
    for (const auto& c : cases) {
        plan(c.cat);
        EXPECT_EQ(route(), c.route) << "cat at " << c.cat;
        EXPECT_EQ(gameState.phase, Playing);
    }
    EXPECT_TRUE(scripted::boxes().empty());
}

TEST_F(RouteTest, EmptyBoardDistancesFromTheCentre) {
    plan(61);
    EXPECT_EQ(distanceOf(61), 0);
    for (int n : neighboursOf(61)) EXPECT_EQ(distanceOf(n), 1);
    int nearest = 99, farthest = 0;
    for (int cell : borderRing()) {
        nearest = std::min(nearest, distanceOf(cell));
        farthest = std::max(farthest, distanceOf(cell));
    }
    EXPECT_EQ(nearest, 5);
    EXPECT_EQ(farthest, 8);
}

TEST_F(RouteTest, TiesGoToTheEarliestBorderCellAndTheEarliestDirection) {
    // With 1 fenced, the cat on 13 has two border cells at distance 2: 4 (top row) and 23
    // (left column). The top row comes first in the ring. Going back from 4, both 3 (Left)
    // and 14 (DownLeft) are one step closer; Left is the earlier direction.
    put({1});
    plan(13);
    EXPECT_EQ(distanceOf(4), 2);
    EXPECT_EQ(distanceOf(23), 2);
    EXPECT_EQ(distanceOf(14), 1);
    EXPECT_EQ(route(), (std::vector<int>{13, 3, 4}));
}

TEST_F(RouteTest, AllSixNeighboursOccupiedIsTrapped) {
    occupyNeighboursOf(61);
    plan(61);
    for (int n : neighboursOf(61)) EXPECT_EQ(distanceOf(n), Walled);
    for (int cell = 1; cell <= CellCount; ++cell) {
        bool neighbour = false;
        for (int n : neighboursOf(61)) neighbour |= n == cell;
        if (cell != 61 && !neighbour) {
            EXPECT_EQ(distanceOf(cell), Unreached) << cell;
        }
    }
    EXPECT_EQ(route(), std::vector<int>{1});  // the first unreached border cell, then no way back
    ASSERT_EQ(scripted::boxes().size(), 1u);
    EXPECT_EQ(scripted::boxes()[0].title, GameOverTitle);
    EXPECT_EQ(gameState.phase, Over);
}

TEST_F(RouteTest, ClosedPocketAwayFromTheBorderIsTrapped) {
    // The cat and two free cells beside it, walled in all round.
    for (int cell : {61, 62, 50}) occupyNeighboursOf(cell);
    put({61, 62, 50}, Open);
    plan(61);
    EXPECT_EQ(distanceOf(62), 1);
    EXPECT_EQ(distanceOf(50), 1);
    EXPECT_EQ(route(), std::vector<int>{1});
    EXPECT_EQ(scripted::boxes().size(), 1u);
    EXPECT_EQ(gameState.phase, Over);
}

TEST_F(RouteTest, WalledAndUnreachedBorderCells) {
    // An occupied border cell beside a reached cell is walled and skipped; one that nothing
    // reached keeps 99 and would be a candidate.
    put({1});
    put({121}, Obstacle);
    plan(13);
    EXPECT_EQ(distanceOf(1), Walled);
    EXPECT_EQ(distanceOf(121), Walled);  // the open board reaches its neighbours too
    EXPECT_NE(route().back(), 1);

    scripted::reset();
    for (int cell : {61}) occupyNeighboursOf(cell);
    put({1});
    plan(61);
    EXPECT_EQ(distanceOf(1), Unreached);
    EXPECT_EQ(route(), std::vector<int>{1});  // still the first candidate, unreached as it is
}

TEST_F(RouteTest, EveryBorderCellFencedLeavesTwoCornersUnreached) {
    for (int cell : borderRing()) at(gameState.board, cell) = Fence;
    plan(61);
    for (int cell : borderRing()) {
        EXPECT_EQ(distanceOf(cell), cell == 1 || cell == 111 ? Unreached : Walled) << cell;
    }
    EXPECT_EQ(route(), std::vector<int>{1});
    EXPECT_EQ(gameState.phase, Over);
}

TEST_F(RouteTest, BorderCellsOnlyBesideTheCatAreNoWayOut) {
    // The cat on 13 reaches only the border cells 2 and 12, which are never targets.
    for (int cell : {13, 2, 12}) occupyNeighboursOf(cell);
    put({13, 2, 12}, Open);
    plan(13);
    EXPECT_EQ(distanceOf(2), 1);
    EXPECT_EQ(distanceOf(12), 1);
    // Unreached border cells remain candidates, so the first of them is the target and the
    // trace finds no way back.
    EXPECT_EQ(gameState.phase, Over);
    EXPECT_EQ(scripted::boxes().size(), 1u);
}
