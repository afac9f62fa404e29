// The Qt tests' shared helpers.
#include "qt_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

#include "core/board.h"
#include "core/state.h"
#include "platform/qt/board_canvas.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_toolkit.h"
#include "ui/canvas.h"
#include "ui/window.h"

// The old window is deleted before the game state is released; phase and cat cell are reset so
// nothing from the last test carries into the new state, canvas or window. An unexposed window
// only warns.
void startFresh(const WindowDescription& description) {
    delete mainWindow();
    releaseGameState();
    gameState.phase = Idle;
    gameState.catCell = 0;
    createGameState();
    resetCanvas();
    createMainWindow(description);
    if (!QTest::qWaitForWindowExposed(theWindowHandle())) qWarning("the main window was never exposed");
}

void startFresh() { startFresh(mainWindowDescription()); }

MainWindow& theWindow() { return *mainWindow(); }
QWindow* theWindowHandle() { return mainWindow()->windowHandle(); }

// Maps a point on the canvas into the main window's coordinates, which sendMouse passes on as
// window-local.
QPointF windowPointOf(QPointF canvasPixel) { return theWindow().canvas()->mapTo(&theWindow(), canvasPixel); }

void sendMouse(QEvent::Type type, QPointF canvasPixel, ulong timestamp, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers) {
    // Static, so it outlives each call: the held buttons a move or later event reports reflect
    // earlier presses, and a press with no release stays held for the rest of the process.
    static Qt::MouseButtons held;
    if (type == QEvent::MouseButtonPress) held |= button;
    if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(button);
    QWindow* window = theWindowHandle();
    const QPointF local = windowPointOf(canvasPixel);
    // A move changes no button, so it reports Qt::NoButton while still passing the held ones.
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), held,
                        type == QEvent::MouseMove ? Qt::NoButton : button, type, modifiers,
                        static_cast<int>(timestamp));
    QCoreApplication::processEvents();
}

// Press and release 20 apart: from 1000, press at 1000, release at 1020, and 1040 is returned for
// the next event.
ulong sendClick(QPointF canvasPixel, ulong timestamp, Qt::KeyboardModifiers modifiers) {
    sendMouse(QEvent::MouseButtonPress, canvasPixel, timestamp, Qt::LeftButton, modifiers);
    sendMouse(QEvent::MouseButtonRelease, canvasPixel, timestamp + 20, Qt::LeftButton, modifiers);
    return timestamp + 40;
}

// Each call is 100000 past the last: 1100000, then 1200000. A chain of clicks started from one
// value reaches the next only after 2500 clicks of 40 each.
ulong freshTimestamp() {
    static ulong next = 1'000'000;
    next += 100'000;
    return next;
}

// ---- The board -------------------------------------------------------------------------

SpritePixels decoded(Sprite sprite) {
    // A sprite that does not decode gives all-zero pixels and a warning, so comparisons fail
    // rather than the test crashing.
    SpritePixels pixels{};
    SpriteImage* image = loadSprite(sprite);
    if (image == nullptr) {
        qWarning("a sprite does not decode");
        return pixels;
    }
    std::copy(std::begin(image->pixels), std::end(image->pixels), pixels.begin());
    releaseSprite(image);
    return pixels;
}

// KeyGrey pixels in `top` count as transparent and leave `bottom` showing through.
SpritePixels keyedOver(const SpritePixels& bottom, const SpritePixels& top) {
    SpritePixels result = bottom;
    for (std::size_t i = 0; i < result.size(); ++i)
        if (top[i] != KeyGrey) result[i] = top[i];
    return result;
}

SpritePixels cellPixels(int cell) {
    const PixelPoint origin = cellOrigin(cell);
    SpritePixels pixels{};
    for (int y = 0; y < SpriteSize; ++y)
        for (int x = 0; x < SpriteSize; ++x) pixels[y * SpriteSize + x] = readPixel(origin.x + x, origin.y + y);
    return pixels;
}

QPoint discPixel(int cell) {
    const PixelPoint origin = cellOrigin(cell);
    // Nearest the middle first: the most typical place a player presses.
    for (int reach = 0; reach <= SpriteSize / 2; ++reach) {
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const int x = origin.x + SpriteSize / 2 + dx;
                const int y = origin.y + SpriteSize / 2 + dy;
                // At the largest reach the square can run one pixel past the sprite for an even
                // SpriteSize; such pixels are skipped.
                if (x < origin.x || y < origin.y || x >= origin.x + SpriteSize || y >= origin.y + SpriteSize) continue;
                if (readPixel(x, y) != KeyGrey) return {x, y};
            }
        }
    }
    // The middle is returned even when no disc was found, so a press still lands somewhere on the
    // cell.
    qWarning("cell %d shows no disc", cell);
    return {origin.x + SpriteSize / 2, origin.y + SpriteSize / 2};
}

// Scans rows from the middle down; in each row the first non-grey pixel is the disc's left edge,
// and the row counts only if the pixel `gap` left of it is grey.
QPoint greyPixelLeftOf(int cell, int gap, QPoint* discPixelOut) {
    const PixelPoint origin = cellOrigin(cell);
    for (int row = SpriteSize / 2; row < SpriteSize; ++row) {
        const int y = origin.y + row;
        for (int x = origin.x; x < origin.x + SpriteSize; ++x) {
            if (readPixel(x, y) == KeyGrey) continue;
            // A disc reaching the canvas's left edge, or a non-grey pixel at the gap, ends this
            // row and the scan moves to the next.
            if (x - gap < 0 || readPixel(x - gap, y) != KeyGrey) break;
            if (discPixelOut != nullptr) *discPixelOut = {x, y};
            return {x - gap, y};
        }
    }
    qWarning("cell %d has no grey pixel %d to the left of its disc", cell, gap);
    return {};
}

// Manhattan distance by row and column from the cat; on a tie the lower cell number is kept, and 0
// comes back when no other cell is open.
int farFreeCell() {
    int best = 0;
    int bestDistance = -1;
    for (int cell = 1; cell <= CellCount; ++cell) {
        if (cell == gameState.catCell || at(gameState.board, cell) != Open) continue;
        const int distance = std::abs(rowOf(cell) - rowOf(gameState.catCell)) +
                             std::abs(columnOf(cell) - columnOf(gameState.catCell));
        if (distance > bestDistance) {
            best = cell;
            bestDistance = distance;
        }
    }
    return best;
}

int fenceCount() {
    int fences = 0;
    for (int cell = 1; cell <= CellCount; ++cell) fences += at(gameState.board, cell) == Fence ? 1 : 0;
    return fences;
}

// ---- Boxes -----------------------------------------------------------------------------

std::vector<SeenBox> closingBoxes(const std::function<void()>& action,
                                  const std::function<void(QMessageBox&)>& whileOpen) {
    std::vector<SeenBox> seen;
    QTimer watcher;
    watcher.setInterval(10);
    // Polled every 10 ms, so boxes are seen only while `action` runs an event loop, as a modal
    // box's exec does.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The property marks each box once, so a box still closing on a later tick is not recorded
        // or closed twice.
        if (box == nullptr || !box->isVisible() || box->property("seenByTest").toBool()) return;
        box->setProperty("seenByTest", true);
        SeenBox record;
        record.objectName = box->objectName();
        record.title = box->windowTitle();
        record.text = box->text();
        record.informativeText = box->informativeText();
        record.icon = box->icon();
        record.hasIconPixmap = !box->iconPixmap().isNull();
        for (QAbstractButton* button : box->buttons()) record.buttons.push_back(box->standardButton(button));
        record.hasParent = box->parentWidget() != nullptr;
        record.aboveTheMainWindow =
            box->windowHandle() != nullptr && box->windowHandle()->transientParent() == theWindowHandle();
        record.modality = box->windowModality();
        record.isActiveModal = QApplication::activeModalWidget() == box;
        seen.push_back(record);
        // Runs before the box is closed, so a caller can act while it is still open, as
        // closeWhenABoxOpens does by closing the main window.
        if (whileOpen) whileOpen(*box);
        // Closed with OK where there is one, as a user would; other boxes are simply closed.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
        else box->close();
    });
    watcher.start();
    action();
    // Stopped once `action` returns; a box opened after that is neither recorded nor closed.
    watcher.stop();
    return seen;
}
