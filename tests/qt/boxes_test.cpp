// The outcome boxes and the About box: texts, icon, buttons, and what is blocked meanwhile.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <vector>

#include "core/board.h"
#include "core/game.h"
#include "core/state.h"
#include "platform/qt/main_window.h"
#include "qt_test_support.h"
#include "ui/canvas.h"
#include "ui/window.h"

class BoxesTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        startFresh();
        startNewGame();
    }

    void outcomeBoxes_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("fencesBeforeThePress");
        QTest::addColumn<QString>("text");
        QTest::newRow("trapped, 6 fences") << QStringLiteral("trapped") << 5 << QStringLiteral("猫被围住了！一共用了6步。");
        QTest::newRow("trapped, 12 fences") << QStringLiteral("trapped") << 11
                                            << QStringLiteral("猫被围住了！一共用了12步。");
        QTest::newRow("escaped") << QStringLiteral("escaped") << 0 << QStringLiteral("猫逃跑了！");
    }

    void outcomeBoxes() {
        QFETCH(QString, outcome);
        QFETCH(int, fencesBeforeThePress);
        QFETCH(QString, text);
        const int pressed = outcome == QLatin1String("trapped") ? ringTheCatLeavingOneGap(fencesBeforeThePress)
                                                                : putTheCatBesideTheBorder();
        const QPoint press = discPixel(pressed);

        int fencesWhileOpen = -1;
        bool menuOpenedWhileOpen = true;
        int phaseWhileOpen = -1;
        const std::vector<SeenBox> boxes = closingBoxes(
            [&] { sendClick(press, freshTimestamp()); },
            [&](QMessageBox&) {
                phaseWhileOpen = gameState.phase;
                const int fences = fenceCount();
                // The main window takes no press and its menu does not open.
                sendClick(discPixel(farFreeCell()), freshTimestamp());
                QTest::keyClick(theWindowHandle(), Qt::Key_F, Qt::AltModifier);
                QCoreApplication::processEvents();
                menuOpenedWhileOpen = QApplication::activePopupWidget() != nullptr;
                fencesWhileOpen = fenceCount() - fences;
            });

        QCOMPARE(boxes.size(), std::size_t{1});
        const SeenBox& box = boxes[0];
        QCOMPARE(box.title, QStringLiteral("游戏结束"));
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, std::vector<int>{QMessageBox::Ok});
        QVERIFY(!box.hasParent);
        QVERIFY(box.aboveTheMainWindow);
        QCOMPARE(box.modality, Qt::ApplicationModal);
        QVERIFY(box.isActiveModal);
        QCOMPARE(fencesWhileOpen, 0);
        QVERIFY(!menuOpenedWhileOpen);
        // The game ends once the box has closed, not before.
        QCOMPARE(phaseWhileOpen, int(Playing));
        QCOMPARE(gameState.phase, Over);

        // Over: a press changes nothing until a new game.
        const int cat = gameState.catCell;
        sendClick(discPixel(farFreeCell()), freshTimestamp());
        QCOMPARE(gameState.catCell, cat);
        QCOMPARE(fenceCount(), fencesBeforeThePress + 1);
    }

    void aboutBoxNamesTheApplicationAndChangesNothing() {
        closingBoxes([] { sendClick(discPixel(farFreeCell()), freshTimestamp()); });
        if (gameState.phase != Playing) QSKIP("the obstacles trapped the cat at once");
        const std::vector<std::int32_t> boardBefore = board();
        const std::vector<std::uint8_t> canvasBefore = canvasBytes();
        const int catBefore = gameState.catCell;

        const std::vector<SeenBox> boxes = closingBoxes([] {
            theWindow().menuBar()->actions()[1]->menu()->actions().first()->trigger();
            QTest::qWait(50);
        });
        QCOMPARE(boxes.size(), std::size_t{1});
        const SeenBox& box = boxes[0];
        QCOMPARE(box.objectName, QStringLiteral("AboutBox"));
        QCOMPARE(box.text, QStringLiteral("Quenmar游戏"));
        QVERIFY2(box.title.contains(QStringLiteral("Quenmar游戏")), qPrintable(box.title));
        // The platform's own lines.
        QVERIFY2(box.informativeText.contains(QStringLiteral("Qt %1").arg(QLatin1String(qVersion()))),
                 qPrintable(box.informativeText));
        QCOMPARE(box.buttons, std::vector<int>{QMessageBox::Ok});
        QVERIFY(!box.hasParent);
        QVERIFY(box.aboveTheMainWindow);
        QCOMPARE(box.modality, Qt::ApplicationModal);

        QCOMPARE(gameState.phase, Playing);
        QCOMPARE(gameState.catCell, catBefore);
        QCOMPARE(board(), boardBefore);
        QCOMPARE(canvasBytes(), canvasBefore);
    }

    // A compositor that activates the window under the pointer gives the main window the
    // keyboard when the player presses on it, box or no box: its keys must still reach the
    // box, whose Return and Escape close it, and Escape must not end the program.
    void keysForTheWindowBeneathReachTheBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        for (const char* box : {"outcome", "About"}) {
            QTest::addRow("%s box, Return", box) << QString::fromLatin1(box) << int(Qt::Key_Return);
            QTest::addRow("%s box, Escape", box) << QString::fromLatin1(box) << int(Qt::Key_Escape);
        }
    }

    void keysForTheWindowBeneathReachTheBox() {
        QFETCH(QString, box);
        QFETCH(int, key);
        const bool outcome = box == QLatin1String("outcome");
        QPoint press;
        if (outcome) press = discPixel(putTheCatBesideTheBorder());
        bool closedByTheKey = false;
        const std::vector<SeenBox> boxes = closingBoxes(
            [&] {
                if (outcome) sendClick(press, freshTimestamp());
                else onMenuCommand(AboutCommand);
            },
            [&](QMessageBox& open) {
                // As the window system hands keys over: queued, for the window it focused.
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        theWindowHandle(), type, key, Qt::NoModifier);
                }
                QWindowSystemInterface::flushWindowSystemEvents();
                closedByTheKey = !open.isVisible();
            });
        QCOMPARE(boxes.size(), std::size_t{1});
        QVERIFY(closedByTheKey);
        QVERIFY(!theWindow().isClosing());
        QCOMPARE(gameState.phase, outcome ? Over : Playing);
    }

private:
    static void put(int cell, int contents, Sprite sprite) {
        at(gameState.board, cell) = contents;
        SpriteImage* image = loadSprite(sprite);
        drawSpriteAtCell(image, cell, false);
        releaseSprite(image);
    }

    // Fences on all of the cat's neighbours but the last, which is left free and returned;
    // further fences away from the cat make up `fences` in all.
    static int ringTheCatLeavingOneGap(int fences) {
        const Neighbours around = neighboursOf(gameState.catCell);
        const int gap = around.back();
        for (const int cell : around) put(cell, cell == gap ? Open : Fence, cell == gap ? EmptyCellSprite : FenceSprite);
        int placed = DirectionCount - 1;
        for (int cell = 1; cell <= CellCount && placed < fences; ++cell) {
            if (at(gameState.board, cell) != Open || cell == gap || cell == gameState.catCell) continue;
            put(cell, Fence, FenceSprite);
            ++placed;
        }
        return gap;
    }

    // The cat one step from the border with nothing around it; returns a far free cell.
    static int putTheCatBesideTheBorder() {
        put(gameState.catCell, Open, EmptyCellSprite);
        gameState.catCell = cellAt(1, 1);
        for (const int cell : neighboursOf(gameState.catCell)) put(cell, Open, EmptyCellSprite);
        put(gameState.catCell, Open, CatSprite);
        return farFreeCell();
    }

    static std::vector<std::int32_t> board() {
        return {gameState.board.items, gameState.board.items + gameState.board.length};
    }

    static std::vector<std::uint8_t> canvasBytes() {
        return {canvasRgbRows(), canvasRgbRows() + CanvasRowBytes * CanvasHeight};
    }
};

QObject* newBoxesTest() { return new BoxesTest; }

#include "boxes_test.moc"
