// BoardCanvas as an input: which presses reach the game, with which position and keys.
#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <vector>

#include "core/board.h"
#include "core/game.h"
#include "core/state.h"
#include "platform/qt/board_canvas.h"
#include "platform/qt/board_keys.h"
#include "platform/qt/main_window.h"
#include "platform/toolkit.h"
#include "qt_test_support.h"
#include "ui/canvas.h"
#include "ui/window.h"

namespace {

// One call the canvas made to the press handler; the defaulted equality lets QCOMPARE compare
// whole vectors of them.
struct Press {
    int x;
    int y;
    int keys;
    bool operator==(const Press&) const = default;
};

// Filled by recordPress and emptied by init before each test function and data row, so each row
// sees only its own presses. recordPress is a free function, so the record has to live at
// namespace scope.
std::vector<Press> presses;

void recordPress(int x, int y, int keys) { presses.push_back({x, y, keys}); }

// The program's window, with the press handler swapped for one that records.
const WindowDescription& recordingDescription() {
    // Built once, on first use: a copy of the program's own description with only onCanvasPress
    // replaced. Every other field stays as the program sets it, and each test that asks gets the
    // same object.
    static const WindowDescription description = [] {
        WindowDescription d = mainWindowDescription();
        d.onCanvasPress = recordPress;
        return d;
    }();
    return description;
}

// Counts the double-click events Qt itself made, to show the test really drove one.
class DoubleClickCounter : public QObject {
public:
    int count = 0;
    // Returns false so the double-click still reaches the canvas. Swallowing it would change the
    // very behaviour the test measures.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) ++count;
        return false;
    }
};

// Collects the regions the canvas was asked to paint.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // Takes the union over every paint event, so several partial paints add up. A caller
        // resets `painted` before the step it wants to measure.
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

}  // namespace

class CanvasTest : public QObject {
    Q_OBJECT

private slots:
    void init() { presses.clear(); }

    // Which key is which board key: the cases where the rule changes. The keypad's keys are
    // told apart from the arrows and Home/End by KeypadModifier, or, where Qt leaves it off
    // (its Wayland plugin on 6.4), by their place (XKB keycode 79 is keypad 7).
    void boardKeys_data() {
        // scanCode is the native key code that keypadScanCode inspects. For example, Home with
        // code 110 stays RowStart, while Home with code 79 gains KeypadModifier and becomes
        // UpLeft.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<unsigned>("scanCode");
        QTest::addColumn<int>("boardKey");
        // Plain ints, so rows can combine them with | and stream them into int columns.
        const int none = Qt::NoModifier, keypad = Qt::KeypadModifier, ctrl = Qt::ControlModifier;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << 113u << int(BoardKeyLeft);
        QTest::newRow("Up") << int(Qt::Key_Up) << none << 111u << int(BoardKeyUp);
        QTest::newRow("Home") << int(Qt::Key_Home) << none << 110u << int(BoardKeyRowStart);
        QTest::newRow("End") << int(Qt::Key_End) << none << 115u << int(BoardKeyRowEnd);
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << 110u << int(BoardKeyBoardStart);
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << 115u << int(BoardKeyBoardEnd);
        QTest::newRow("Space") << int(Qt::Key_Space) << none << 65u << int(BoardKeyAct);
        QTest::newRow("Return") << int(Qt::Key_Return) << none << 36u << int(BoardKeyAct);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << 104u << int(BoardKeyAct);
        QTest::newRow("keypad 7, NumLock off") << int(Qt::Key_Home) << keypad << 79u << int(BoardKeyUpLeft);
        QTest::newRow("keypad 7, NumLock on") << int(Qt::Key_7) << keypad << 79u << int(BoardKeyUpLeft);
        QTest::newRow("keypad 9") << int(Qt::Key_PageUp) << keypad << 81u << int(BoardKeyUpRight);
        QTest::newRow("keypad 4") << int(Qt::Key_4) << keypad << 83u << int(BoardKeyLeft);
        QTest::newRow("keypad 1") << int(Qt::Key_End) << keypad << 87u << int(BoardKeyDownLeft);
        QTest::newRow("keypad 3") << int(Qt::Key_PageDown) << keypad << 89u << int(BoardKeyDownRight);
        QTest::newRow("keypad 8 is Up") << int(Qt::Key_Up) << keypad << 80u << int(BoardKeyUp);
        QTest::newRow("keypad 7 unmarked") << int(Qt::Key_Home) << none << 79u << int(BoardKeyUpLeft);
        QTest::newRow("keypad 3 unmarked") << int(Qt::Key_PageDown) << none << 89u << int(BoardKeyDownRight);
        // A boardKey of 0 means the key is no board key at all.
        QTest::newRow("Page Up is nothing") << int(Qt::Key_PageUp) << none << 112u << 0;
        QTest::newRow("a digit is nothing") << int(Qt::Key_7) << none << 16u << 0;
        QTest::newRow("Shift+Left is nothing") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 113u << 0;
        QTest::newRow("Alt+Left is nothing") << int(Qt::Key_Left) << int(Qt::AltModifier) << 113u << 0;
        QTest::newRow("Ctrl+Left is nothing") << int(Qt::Key_Left) << ctrl << 113u << 0;
        // Ctrl+Home alone is BoardStart, but with the keypad flag it is nothing: the keypad's
        // directions take no Ctrl.
        QTest::newRow("Ctrl+keypad 7 is nothing") << int(Qt::Key_Home) << (ctrl | keypad) << 79u << 0;
    }

    void boardKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(unsigned, scanCode);
        QFETCH(int, boardKey);
        Qt::KeyboardModifiers held(modifiers);
        // Mirrors the scan-code fallback. The keypad flag is added from the code before
        // boardKeyFor runs, so boardKeyFor only ever decides from the key and its modifiers.
        if (keypadScanCode(scanCode)) held |= Qt::KeypadModifier;
        QCOMPARE(boardKeyFor(key, held), boardKey);
    }

    void pressesReachTheGame_data() {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("keys");
        const int left = Qt::LeftButton;
        // The two corner rows check that both extremes of the canvas map one-to-one to game
        // coordinates.
        QTest::newRow("top-left pixel") << QPointF(0, 0) << left << 0 << 0 << 0 << 0;
        QTest::newRow("bottom-right pixel") << QPointF(543, 439) << left << 0 << 543 << 439 << 0;
        // Fractions are truncated, not rounded: 100.75 gives 100 and 200.5 gives 200, not 101 and
        // 201.
        QTest::newRow("inside a pixel") << QPointF(100.75, 200.5) << left << 0 << 100 << 200 << 0;
        QTest::newRow("Ctrl") << QPointF(10, 10) << left << int(Qt::ControlModifier) << 10 << 10 << CtrlHeld;
        QTest::newRow("Shift") << QPointF(10, 10) << left << int(Qt::ShiftModifier) << 10 << 10 << ShiftHeld;
        QTest::newRow("Alt") << QPointF(10, 10) << left << int(Qt::AltModifier) << 10 << 10 << AltHeld;
        QTest::newRow("Ctrl+Alt") << QPointF(10, 10) << left << int(Qt::ControlModifier | Qt::AltModifier) << 10
                                  << 10 << (CtrlHeld | AltHeld);
        QTest::newRow("Ctrl+Shift+Alt")
            << QPointF(10, 10) << left << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier) << 10 << 10
            << (CtrlHeld | ShiftHeld | AltHeld);
        // Meta is dropped from the keys while the press itself still counts.
        QTest::newRow("Meta is not a key the game knows") << QPointF(10, 10) << left << int(Qt::MetaModifier) << 10
                                                           << 10 << 0;
    }

    void pressesReachTheGame() {
        QFETCH(QPointF, at);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, keys);
        // The window is built from the recording description, so every press lands in `presses`
        // rather than in the game.
        startFresh(recordingDescription());
        const ulong t = freshTimestamp();
        const auto mods = Qt::KeyboardModifiers(modifiers);
        sendMouse(QEvent::MouseButtonPress, at, t, Qt::MouseButton(button), mods);
        // Delivered on the press itself, before any release.
        QCOMPARE(presses, (std::vector<Press>{{x, y, keys}}));
        // The release comes 20 ms later at the same point and must add nothing; the count stays at
        // one.
        sendMouse(QEvent::MouseButtonRelease, at, t + 20, Qt::MouseButton(button), mods);
        QCOMPARE(presses.size(), std::size_t{1});
    }

    void otherMouseInputReachesNothing_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("right button") << int(Qt::RightButton);
        QTest::newRow("middle button") << int(Qt::MiddleButton);
    }

    void otherMouseInputReachesNothing() {
        QFETCH(int, button);
        startFresh(recordingDescription());
        const ulong t = freshTimestamp();
        // Right and middle buttons are tried through a press, a drag and a release; then a plain
        // move, a wheel notch and two keys follow. None of them may produce a press.
        sendMouse(QEvent::MouseButtonPress, QPointF(50, 50), t, Qt::MouseButton(button));
        sendMouse(QEvent::MouseMove, QPointF(60, 60), t + 10, Qt::MouseButton(button));
        sendMouse(QEvent::MouseButtonRelease, QPointF(60, 60), t + 20, Qt::MouseButton(button));
        sendMouse(QEvent::MouseMove, QPointF(70, 70), t + 30);
        // An angle delta of (0, 120) is one vertical wheel notch in Qt's units of eighths of a
        // degree.
        QWheelEvent wheel(QPointF(70, 70), theWindow().canvas()->mapToGlobal(QPointF(70, 70)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(theWindow().canvas(), &wheel);
        // Space and Return are board keys (see boardKeys), yet they must never arrive through the
        // press handler.
        QTest::keyClick(theWindowHandle(), Qt::Key_Space);
        QTest::keyClick(theWindowHandle(), Qt::Key_Return);
        QVERIFY(presses.empty());
    }

    // Qt's own double-click detection decides which press is the second of a double-click;
    // that one is not a press. Three quick presses are a double-click and a press; a slow
    // second press is a press, and a quick third one then pairs up with it.
    void doubleClicks_data() {
        QTest::addColumn<int>("secondPressAfter");
        QTest::addColumn<int>("thirdPressAfter");
        QTest::addColumn<int>("expectedPresses");
        QTest::addColumn<int>("expectedDoubleClicks");
        // Quick, quick: the press at 0 counts, the one at +50 becomes the double-click, and the
        // one at +100 counts, giving 2 presses and 1 double-click. Slow, quick: +2000 is a new
        // press and +2050 pairs with it, the same totals. Slow, slow: 3 presses and 0
        // double-clicks.
        QTest::newRow("quick, quick") << 50 << 50 << 2 << 1;
        QTest::newRow("slow, quick") << 2000 << 50 << 2 << 1;
        QTest::newRow("slow, slow") << 2000 << 2000 << 3 << 0;
    }

    void doubleClicks() {
        QFETCH(int, secondPressAfter);
        QFETCH(int, thirdPressAfter);
        QFETCH(int, expectedPresses);
        QFETCH(int, expectedDoubleClicks);
        startFresh(recordingDescription());
        DoubleClickCounter counter;
        theWindow().canvas()->installEventFilter(&counter);
        const ulong first = freshTimestamp();
        // The timestamps are spaced by hand from one fresh base, so Qt's double-click timing sees
        // exactly the gaps in the row.
        const ulong second = first + static_cast<ulong>(secondPressAfter);
        sendClick(QPointF(200, 200), first);
        sendClick(QPointF(200, 200), second);
        sendClick(QPointF(200, 200), second + static_cast<ulong>(thirdPressAfter));
        QCOMPARE(counter.count, expectedDoubleClicks);
        QCOMPARE(int(presses.size()), expectedPresses);
        theWindow().canvas()->removeEventFilter(&counter);
    }

    // In the game: a quick double-click on a free cell is one turn. The second press lands on
    // the new fence, where a press would change nothing either, so a double-click that starts
    // on the grey gap beside a free cell and ends on its disc shows the difference: as two
    // presses it would put a fence there.
    void doubleClickInTheGame_data() {
        QTest::addColumn<bool>("startOnTheGap");
        QTest::newRow("both presses on the disc") << false;
        QTest::newRow("first press on the grey gap") << true;
    }

    void doubleClickInTheGame() {
        QFETCH(bool, startOnTheGap);
        startFresh();
        startNewGame();
        DoubleClickCounter counter;
        theWindow().canvas()->installEventFilter(&counter);
        const int cell = farFreeCell();
        QPoint disc = discPixel(cell);
        // disc is passed by address, so the second press uses whatever point it holds after this
        // call.
        const QPoint first = startOnTheGap ? greyPixelLeftOf(cell, 2, &disc) : disc;
        const int catBefore = gameState.catCell;
        const ulong t = freshTimestamp();
        // closingBoxes closes any box the move raises. A non-empty result means the game ended on
        // the first turn, which leaves nothing to compare.
        const std::vector<SeenBox> boxes = closingBoxes([&] {
            sendClick(first, t);
            // 60 ms apart, so Qt makes the second press a double-click; the counter must show
            // exactly one.
            sendClick(disc, t + 60);
        });
        if (!boxes.empty()) QSKIP("the obstacles trapped the cat at once");
        QCOMPARE(counter.count, 1);
        // Starting on the gap, the first press hits grey and the second is a double-click, so
        // neither acts. Starting on the disc, only the first press acts: one fence, and the cat
        // one step away.
        if (startOnTheGap) {
            QCOMPARE(at(gameState.board, cell), Open);
            QCOMPARE(gameState.catCell, catBefore);
        } else {
            QCOMPARE(at(gameState.board, cell), Fence);
            QCOMPARE(fenceCount(), 1);
            QVERIFY(isNeighbour(catBefore, gameState.catCell));
        }
        theWindow().canvas()->removeEventFilter(&counter);
    }

    // A press on a free cell puts the fence there, drawn opaque, and the cat steps to a
    // neighbour; on the screen as in the backing image.
    void pressAddsAFenceAndMovesTheCat() {
        startFresh();
        startNewGame();
        const int cell = farFreeCell();
        const std::vector<SeenBox> boxes = closingBoxes([&] { sendClick(discPixel(cell), freshTimestamp()); });
        if (!boxes.empty()) QSKIP("the obstacles trapped the cat at once");
        QCOMPARE(at(gameState.board, cell), Fence);
        // The fence sprite replaces the cell entirely, so the cell's pixels equal the decoded
        // sprite with nothing showing through.
        QCOMPARE(cellPixels(cell), decoded(FenceSprite));
        QVERIFY(isNeighbour(CatStartCell, gameState.catCell));
        const SpritePixels empty = decoded(EmptyCellSprite);
        QCOMPARE(cellPixels(gameState.catCell), keyedOver(empty, decoded(CatSprite)));
        // The start cell shows the empty sprite keyed over what it last held, which was the cat
        // keyed over the empty cell.
        QCOMPARE(cellPixels(CatStartCell), keyedOver(keyedOver(empty, decoded(CatSprite)), empty));
        // QTRY_VERIFY retries because the screen catches up only once the event loop has painted.
        QTRY_VERIFY(shownCellEqualsBackingImage(cell));
        QTRY_VERIFY(shownCellEqualsBackingImage(gameState.catCell));
        QTRY_VERIFY(shownCellEqualsBackingImage(CatStartCell));
    }

    void pressOnAnOccupiedOrGreyPixelChangesNothing_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("the cat") << QStringLiteral("cat");
        QTest::newRow("an obstacle") << QStringLiteral("obstacle");
        QTest::newRow("grey gap") << QStringLiteral("gap");
    }

    void pressOnAnOccupiedOrGreyPixelChangesNothing() {
        QFETCH(QString, target);
        startFresh();
        startNewGame();
        QPoint pixel;
        if (target == QLatin1String("cat")) pixel = discPixel(CatStartCell);
        // Each row sets exactly one target; the others leave `pixel` as it was.
        if (target == QLatin1String("obstacle")) pixel = discPixel(firstCellHolding(Obstacle));
        if (target == QLatin1String("gap")) pixel = greyPixelLeftOf(farFreeCell(), 2, nullptr);
        sendClick(pixel, freshTimestamp());
        // The cat stays at the start and no fence appears, whichever target was pressed.
        QCOMPARE(gameState.catCell, CatStartCell);
        QCOMPARE(fenceCount(), 0);
    }

    // repaintCanvas asks for exactly the changed rectangle, and the paint covers it.
    void repaintCoversTheChangedRectangle() {
        startFresh();
        PaintRecorder recorder;
        theWindow().canvas()->installEventFilter(&recorder);
        // Lets the window's first paints finish, so that only the paint asked for below is
        // recorded.
        QTest::qWait(100);
        recorder.painted = QRegion();
        repaintCanvas({48, 80, 40, 40});
        const QRect changed(48, 80, 40, 40);
        // First every pixel of the rectangle must be painted, retried until it is. Then the
        // bounding rectangle must equal it, so nothing outside was painted.
        QTRY_VERIFY((QRegion(changed) - recorder.painted).isEmpty());
        QCOMPARE(recorder.painted.boundingRect(), changed);
        theWindow().canvas()->removeEventFilter(&recorder);
    }

    // On a scaled screen (run with QT_SCALE_FACTOR=2) every canvas pixel is a block of one
    // exact colour, and a press anywhere on the block is that pixel.
    void scaledScreen() {
        startFresh(recordingDescription());
        startNewGame();
        const qreal ratio = theWindow().devicePixelRatioF();
        const QImage shown = theWindow().canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(qRound(CanvasWidth * ratio), qRound(CanvasHeight * ratio)));
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                // Each device pixel is checked against the logical pixel it falls in. At ratio 2,
                // device pixel (601, 401) must match canvas pixel (300, 200).
                const int expected = readPixel(int(x / ratio), int(y / ratio));
                if (colourNumber(qRed(pixel), qGreen(pixel), qBlue(pixel)) != expected)
                    QFAIL(qPrintable(QStringLiteral("device pixel %1, %2 at ratio %3").arg(x).arg(y).arg(ratio)));
            }
        }
        // At any ratio, a point inside a logical pixel's block reports that pixel: (300.75,
        // 200.25) gives (300, 200) with no keys.
        sendClick(QPointF(300 + 0.75, 200 + 0.25), freshTimestamp());
        QCOMPARE(presses.back(), (Press{300, 200, 0}));
    }

private:
    // A slot of 0 never matches, so a zero `other` is never a neighbour even when a slot holds 0.
    static bool isNeighbour(int cell, int other) {
        for (const int slot : neighboursOf(cell))
            if (slot == other && slot != 0) return true;
        return false;
    }

    // Cells are numbered from 1 to CellCount; the result is 0 when no cell holds `contents`.
    static int firstCellHolding(int contents) {
        for (int cell = 1; cell <= CellCount; ++cell)
            if (at(gameState.board, cell) == contents) return cell;
        return 0;
    }

    static bool shownCellEqualsBackingImage(int cell) {
        const PixelPoint origin = cellOrigin(cell);
        // Grabs only the cell's square on screen and compares each pixel's colour number with the
        // backing image at the same canvas position.
        const QImage shown = theWindow().canvas()->grab(QRect(origin.x, origin.y, SpriteSize, SpriteSize)).toImage();
        for (int y = 0; y < SpriteSize; ++y) {
            for (int x = 0; x < SpriteSize; ++x) {
                const QRgb pixel = shown.pixel(x, y);
                if (colourNumber(qRed(pixel), qGreen(pixel), qBlue(pixel)) != readPixel(origin.x + x, origin.y + y))
                    return false;
            }
        }
        return true;
    }
};

// Hands the caller a new test object, which the caller then owns.
QObject* newCanvasTest() { return new CanvasTest; }

#include "canvas_test.moc"
