// The rules a player relies on, checked after every event against the breadth-first model.
#include "referee.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/game.h"
#include "core/state.h"
#include "core/texts.h"
#include "route_model.h"
#include "scripted_toolkit.h"
#include "ui/canvas.h"
#include "ui/sprites.h"
#include "ui/window.h"

namespace fuzz {

namespace {

int countOf(const BoardPicture& board, std::int32_t contents) {
    int n = 0;
    for (int cell = 1; cell <= CellCount; ++cell) n += board[cell] == contents ? 1 : 0;
    return n;
}

// A 0 among the model's neighbours means the cell has no board cell on that side.
bool onBorder(int cell) {
    for (int n : model::neighbours(cell))
        if (n == 0) return true;
    return false;
}

std::string trappedText(int fences) {
    return std::string(TrappedTextStart) + std::to_string(fences) + std::string(TrappedTextEnd);
}

const char* phaseName(std::int32_t phase) {
    switch (phase) {
        case Idle: return "Idle";
        case Playing: return "Playing";
        case Over: return "Over";
        default: return "not a phase";
    }
}

}  // namespace

// Only the counts of boxes and repaints are kept, so a later snapshot shows how many were added
// since.
Referee::Snapshot Referee::take() {
    Snapshot s;
    s.phase = gameState.phase;
    s.catCell = gameState.catCell;
    for (int cell = 1; cell <= CellCount; ++cell) s.board[cell] = at(gameState.board, cell);
    s.route = gameState.route.items;
    s.boxes = scripted::boxes().size();
    s.repaints = scripted::repaints().size();
    return s;
}

// index_ starts at -1 so the first before() numbers its event 0. Blank tiles mean the canvas is
// taken to be all grey.
void Referee::newSession() {
    started_ = false;
    accepted_ = 0;
    index_ = -1;
    traces_.fill(false);
    tiles_.fill(BlankTile);
}

// Dropping the held snapshot releases the route it copied before the next input starts.
void Referee::endSession() { before_ = Snapshot{}; }

// Prints the event's index and kind, the phase and cat before it and the presses counted, then the
// message. It aborts so that libFuzzer records the input.
void Referee::fail(const char* format, ...) const {
    std::fprintf(stderr, "\nquenmar fuzz: rule broken at event %ld (", index_);
    if (event_.kind == Event::Press)
        std::fprintf(stderr, "press at %d,%d keys %d", event_.x, event_.y, event_.keys);
    else
        std::fprintf(stderr, "menu command %d", event_.command);
    std::fprintf(stderr, "; before it: phase %s, cat on %d; %d fences counted so far): ", phaseName(before_.phase),
                 before_.catCell, accepted_);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "\n");
    std::abort();
}

// Whether a press counts is worked out here from the canvas and the snapshot, apart from the
// game's own code. after() then checks the game against this decision.
void Referee::before(const Event& event) {
    ++index_;
    event_ = event;
    before_ = take();
    accepts_ = false;
    cell_ = 0;
    if (event.kind != Event::Press || before_.phase != Playing) return;
    // A grey pixel lies on no disc, so the press is not counted.
    if (readPixel(event.x, event.y) == KeyGrey) return;
    // Only disc pixels are not grey, and every disc belongs to a cell of the board.
    cell_ = cellAtPixel(event.x, event.y);
    if (cell_ < 1 || cell_ > CellCount) fail("the pixel is not grey yet lies in no cell (cellAtPixel gives %d)", cell_);
    const PixelPoint origin = cellOrigin(cell_);
    if (event.x < origin.x || event.x >= origin.x + SpriteSize || event.y < origin.y || event.y >= origin.y + SpriteSize)
        fail("the press reaches cell %d, whose box starts at %d,%d", cell_, origin.x, origin.y);
    // The cell must hold no cat and no fence or obstacle.
    accepts_ = cell_ != before_.catCell && before_.board[cell_] == Open;
}

// Each event falls into one branch: a new game, About, a counted press, or something that must
// change nothing.
void Referee::after() {
    if (event_.kind == Event::MenuCommand && event_.command == StartGameCommand) {
        checkStart();
        started_ = true;
        accepted_ = 0;
        traces_[CatStartCell] = true;
    } else if (event_.kind == Event::MenuCommand && event_.command == AboutCommand) {
        checkAbout();
    } else if (accepts_) {
        // The count goes up before the check because the trapped text includes this fence: after 5
        // fences, a trapping press must say 6.
        ++accepted_;
        checkAcceptedPress();
        // The fence is drawn opaque, corners and all; the cat is drawn where it now stands.
        traces_[cell_] = false;
        traces_[gameState.catCell] = true;
    } else {
        checkNothingChanged(event_.kind == Event::Press ? "a press that does not count" : "an unknown menu command");
    }
    checkSession();
    // Only a new game, a turn or a repaint can change the picture: the others are checked
    // above to draw nothing.
    if (started_ && scripted::repaints().size() != before_.repaints) checkPicture();
}

void Referee::checkStart() const {
    const Snapshot now = take();
    if (now.phase != Playing) fail("a new game left the phase %s", phaseName(now.phase));
    if (now.catCell != CatStartCell) fail("a new game put the cat on %d", now.catCell);
    if (countOf(now.board, Fence) != 0) fail("a new game kept %d fences", countOf(now.board, Fence));
    if (!now.route.empty()) fail("a new game kept a route of %zu cells", now.route.size());
    if (now.boxes != before_.boxes) fail("a new game showed a box: \"%s\"", scripted::boxes().back().text.c_str());
}

// Exactly one new box, of the About kind; the state and the repaint count must both be unchanged.
void Referee::checkAbout() const {
    const Snapshot now = take();
    if (now.boxes != before_.boxes + 1 || scripted::boxes().back().kind != scripted::BoxKind::About)
        fail("About showed %zu boxes, not one About box", now.boxes - before_.boxes);
    if (now.phase != before_.phase || now.catCell != before_.catCell || now.board != before_.board ||
        now.route != before_.route || now.repaints != before_.repaints)
        fail("About changed the game");
}

void Referee::checkNothingChanged(const char* why) const {
    const Snapshot now = take();
    if (now.phase != before_.phase) fail("%s moved the phase to %s", why, phaseName(now.phase));
    if (now.catCell != before_.catCell) fail("%s moved the cat to %d", why, now.catCell);
    if (now.board != before_.board) fail("%s changed the board", why);
    if (now.route != before_.route) fail("%s changed the route", why);
    if (now.boxes != before_.boxes) fail("%s showed a box: \"%s\"", why, scripted::boxes().back().text.c_str());
    if (now.repaints != before_.repaints) fail("%s drew on the canvas", why);
}

// The board must equal the one before plus this fence. The model then decides from the cat's old
// cell, and every distance must match its own.
void Referee::checkAcceptedPress() const {
    const Snapshot now = take();
    BoardPicture fenced = before_.board;
    fenced[cell_] = Fence;
    if (now.board != fenced) fail("the turn on cell %d did not add exactly its fence", cell_);

    model::Board board{};
    for (int cell = 1; cell <= CellCount; ++cell) board[cell] = fenced[cell];
    const model::Decision decision = model::decide(board, before_.catCell);
    for (int cell = 1; cell <= CellCount; ++cell) {
        const std::int32_t d = at(gameState.distance, cell);
        if (d != decision.distance[cell])
            fail("distance of cell %d is %d, the model says %d", cell, d, decision.distance[cell]);
    }

    const std::size_t shown = now.boxes - before_.boxes;
    // box is dereferenced only inside outcome, after the check that one box was shown; fail
    // aborts, so box is never null there.
    const scripted::Box* box = shown > 0 ? &scripted::boxes().back() : nullptr;
    auto outcome = [&](const std::string& text) {
        if (shown != 1) fail("the game should have ended with one box, %zu were shown", shown);
        if (box->kind != scripted::BoxKind::Information || box->title != GameOverTitle || box->text != text)
            fail("the outcome box says \"%s\" / \"%s\", not \"%s\"", box->title.c_str(), box->text.c_str(),
                 text.c_str());
        if (now.phase != Over) fail("after the outcome box the phase is %s", phaseName(now.phase));
    };

    // A trapped cat stays put and keeps the model's whole route.
    if (decision.trapped) {
        if (now.catCell != before_.catCell) fail("the trapped cat moved to %d", now.catCell);
        if (now.route != decision.route) fail("the trapped cat's route differs from the model's");
        outcome(trappedText(accepted_));
        return;
    }
    // route[1] is the step. The model route 61, 50, 38, 27, 15, 4 must leave the cat on 50 with
    // the route 50, 38, 27, 15, 4.
    const bool moves = decision.route.size() > 1;
    const int expectedCat = moves ? decision.route[1] : before_.catCell;
    if (now.catCell != expectedCat) fail("the cat went to %d, the model says %d", now.catCell, expectedCat);
    const std::vector<int> rest(decision.route.begin() + (moves ? 1 : 0), decision.route.end());
    if (now.route != std::vector<std::int32_t>(rest.begin(), rest.end()))
        fail("the route left after the step differs from the model's");
    // Stepping onto a border cell ends the game as an escape.
    if (onBorder(expectedCat)) {
        outcome(std::string(EscapedText));
    } else {
        if (shown != 0) fail("a turn that did not end the game showed \"%s\"", box->text.c_str());
        if (now.phase != Playing) fail("a turn that did not end the game left the phase %s", phaseName(now.phase));
    }
}

void Referee::checkSession() const {
    const Snapshot now = take();
    // The phase only moves forwards, Idle -> Playing -> Over, until a new game.
    const bool newGame = event_.kind == Event::MenuCommand && event_.command == StartGameCommand;
    // Playing to Over is allowed only on a counted press, because only a turn can end a game.
    const bool forwards = now.phase == before_.phase || (before_.phase == Playing && now.phase == Over && accepts_);
    if (!newGame && !forwards)
        fail("the phase went from %s to %s", phaseName(before_.phase), phaseName(now.phase));
    // Before the first game, every cell is open and the phase is Idle.
    if (!started_) {
        if (now.phase != Idle) fail("before any game the phase is %s", phaseName(now.phase));
        if (countOf(now.board, Open) != CellCount) fail("before any game the board is not empty");
        return;
    }
    if (countOf(now.board, Obstacle) != ObstacleCount)
        fail("%d obstacles on the board, not %d", countOf(now.board, Obstacle), ObstacleCount);
    // The fences on the board and the game's own count must both equal the counted presses.
    if (countOf(now.board, Fence) != accepted_ || countFences() != accepted_)
        fail("%d fences on the board, countFences says %d, %d presses counted", countOf(now.board, Fence),
             countFences(), accepted_);
    if (now.catCell < 1 || now.catCell > CellCount) fail("the cat is on %d, off the board", now.catCell);
    // The cat may never stand on a fence or an obstacle.
    if (now.board[now.catCell] != Open) fail("the cat is on cell %d, which holds %d", now.catCell, now.board[now.catCell]);
}

// First the whole canvas is compared with the picture built from the tiles. Then the area in which
// each cell's tile changed since the last checked picture must lie inside a repaint reported
// during this event.
void Referee::checkPicture() {
    BoardPicture board{};
    for (int cell = 1; cell <= CellCount; ++cell) board[cell] = at(gameState.board, cell);
    const Tiles tiles = tilesFor(board, gameState.catCell, traces_);
    if (const auto p = firstWrongPixel(tiles)) {
        fail("pixel %d,%d (cell %d) does not show the board: it is %06x", p->x, p->y, cellAtPixel(p->x, p->y),
             static_cast<unsigned>(readPixel(p->x, p->y)));
    }
    // The front ends repaint only the rectangles they are told of: every change must be in one.
    const std::vector<Rect>& repaints = scripted::repaints();
    for (int cell = 1; cell <= CellCount; ++cell) {
        Rect area = changedArea(tiles_[cell], tiles[cell]);
        if (area.width == 0) continue;
        const PixelPoint origin = cellOrigin(cell);
        area.x += origin.x;
        area.y += origin.y;
        // Only repaints added during this event count, and the changed rectangle must fit wholly
        // inside one of them.
        const bool told = std::any_of(repaints.begin() + static_cast<long>(before_.repaints), repaints.end(),
                                      [&area](const Rect& r) {
                                          return r.x <= area.x && r.y <= area.y && area.x + area.width <= r.x + r.width &&
                                                 area.y + area.height <= r.y + r.height;
                                      });
        if (!told)
            fail("cell %d changed within %d,%d %dx%d but no repaint covers it", cell, area.x, area.y, area.width,
                 area.height);
    }
    // The next check measures its changes from this picture.
    tiles_ = tiles;
}

}  // namespace fuzz
