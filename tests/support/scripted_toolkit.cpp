// The scripted toolkit's side of the seam.
#include "scripted_toolkit.h"

#include <unistd.h>

#include <cstdio>

#include "core/state.h"
#include "platform/exit_routines.h"
#include "ui/board_focus.h"
#include "ui/canvas.h"

namespace {

// Recording state shared by every test in the process; only reset() empties it.
std::vector<scripted::Box> shownBoxes;
std::vector<Rect> repaintedAreas;
std::vector<int> focusCells;
std::vector<std::string> boardNews;
std::function<void(const scripted::Box&)> boxHook;
// Seeding with 1 matches reset()'s default, so draws repeat even in a test that never calls reset.
std::mt19937 generator{1};
std::function<int(int, int)> randomSource;

scripted::Frame frame;
Size screen{1920, 1080};
// Holds the address of the description given to createMainWindow, so that object must outlive any
// later press, chooseMenu or pressKey; before creation those calls do nothing.
const WindowDescription* window = nullptr;
Rect outer{};
bool shown = false;

// The box is recorded before the hook runs, so a hook already sees it as the last entry of
// boxes().
void show(scripted::Box box) {
    shownBoxes.push_back(std::move(box));
    if (boxHook) boxHook(shownBoxes.back());
}

// The menu bar doubles only when the client width falls below menuWrapsBelowWidth; with the
// default 0 it never doubles for a non-negative width. For example, an outer width of 550 gives a
// client width of 544, so a limit of 600 makes the bar 38 high.
int menuBarHeightFor(int outerWidth) {
    const int clientWidth = outerWidth - frame.left - frame.right;
    return clientWidth < frame.menuWrapsBelowWidth ? 2 * frame.menuBarHeight : frame.menuBarHeight;
}

}  // namespace

namespace scripted {

const std::vector<Box>& boxes() { return shownBoxes; }
const std::vector<Rect>& repaints() { return repaintedAreas; }
const std::vector<int>& focusMoves() { return focusCells; }
const std::vector<std::string>& news() { return boardNews; }
void onBoxShown(std::function<void(const Box&)> hook) { boxHook = std::move(hook); }

// The game state is released, has its phase and cat cell set by hand, and is then created again,
// in that order.
void reset(unsigned seed) {
    shownBoxes.clear();
    repaintedAreas.clear();
    focusCells.clear();
    boardNews.clear();
    resetBoardFocus();
    boxHook = nullptr;
    // Dropping any replacement source returns randomNumber to the reseeded mt19937.
    generator.seed(seed);
    randomSource = nullptr;
    resetCanvas();
    releaseGameState();
    gameState.phase = Idle;
    gameState.catCell = 0;
    createGameState();
}

void setRandomSource(std::function<int(int, int)> source) { randomSource = std::move(source); }

void setFrame(Frame f) { frame = f; }
Size screenSize() { return screen; }
void setScreenSize(Size size) { screen = size; }
Rect mainWindowRect() { return outer; }
bool mainWindowShown() { return shown; }

// Each driver call runs the window's handler at once, within the caller's stack.
void press(int x, int y, int keys) {
    if (window != nullptr) window->onCanvasPress(x, y, keys);
}

void chooseMenu(int command) {
    if (window != nullptr) window->onMenuCommand(command);
}

void pressKey(int key) {
    if (window != nullptr) window->onBoardKey(key);
}

}  // namespace scripted

// ---- The seam ---------------------------------------------------------------------------

// As the real toolkits do: the exit routines (platform/exit_routines.h) run once the
// program entry returns.
void initialiseToolkit() { runExitRoutinesAtExit(); }

// The window is centred with integer division; for example a 1920-wide screen and a width of 600
// give left = 660. shown stays false while onCreated runs, so creation code sees the window as not
// yet shown.
void createMainWindow(const WindowDescription& description) {
    window = &description;
    const int left = (screen.width - description.designedOuterSize.width) / 2;
    const int top = (screen.height - description.designedOuterSize.height) / 2;
    outer = {left, top, description.designedOuterSize.width, description.designedOuterSize.height};
    shown = false;
    description.onCreated();
    shown = true;
}

// No events arrive from a queue; tests drive the window directly, so the loop returns at once.
int runMessageLoop() { return 0; }

Size mainWindowOuterSize() { return {outer.width, outer.height}; }

Size mainWindowClientSize() {
    // With the default frame, a 600 x 500 outer size gives a client size of 594 x 452 (500 - 26 -
    // 3 - 19).
    return {outer.width - frame.left - frame.right,
            outer.height - frame.top - frame.bottom - menuBarHeightFor(outer.width)};
}

void setMainWindowOuterSize(Size size) {
    // Only the size changes; left and top stay, so a resize does not centre the window again.
    outer.width = size.width;
    outer.height = size.height;
}

Size primaryScreenSize() { return screen; }

void repaintCanvas(Rect area) { repaintedAreas.push_back(area); }

void boardFocusMoved(int cell) { focusCells.push_back(cell); }

void boardChanged(GbkText news) { boardNews.emplace_back(news); }

void showInformationBox(GbkText text, GbkText title) {
    show({std::string(text), std::string(title), scripted::BoxKind::Information});
}

void showSystemAboutBox(GbkText applicationName, GbkText extraText) {
    show({std::string(applicationName) + std::string(extraText), "", scripted::BoxKind::About});
}

void showFatalErrorAndExit(GbkText message) {
    // A test that reaches this runs in a death-test child: say what the box would show, then
    // leave at once, without the exit routines, as the real toolkits do.
    abandonExitRoutines();
    // The message is GBK, which the test's output need not be: a byte past ASCII is \xNN.
    std::fputs("fatal error box: ", stderr);
    // For example, the byte 0xd6 is written as the four characters \xd6.
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            std::fputc(byte, stderr);
        } else {
            std::fprintf(stderr, "\\x%02x", byte);
        }
    }
    std::fputc('\n', stderr);
    // _exit skips the usual stdio flushing, so the message is flushed by hand first.
    std::fflush(stderr);
    _exit(255);
}

int randomNumber(int low, int high) {
    // A replacement source takes precedence; otherwise the draw is uniform over low to high
    // inclusive.
    if (randomSource) return randomSource(low, high);
    return std::uniform_int_distribution<int>(low, high)(generator);
}
