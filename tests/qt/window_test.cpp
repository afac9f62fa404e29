// MainWindow as the player meets it: caption, icon, frame, menu, client area, the canvas.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QPixmap>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "core/board.h"
#include "core/state.h"
#include "platform/qt/board_canvas.h"
#include "platform/qt/main_window.h"
#include "platform/qt/window_focus.h"
#include "qt_test_support.h"
#include "ui/canvas.h"
#include "ui/window.h"

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { startFresh(); }

    void captionAndIcon() {
        QCOMPARE(theWindow().windowTitle(), QStringLiteral("Quenmar"));
        QCOMPARE(theWindowHandle()->title(), QStringLiteral("Quenmar"));
        const QString iconDir = QStringLiteral(QUENMAR_ICON_DIR);
        const QStringList files = QDir(iconDir).entryList({QStringLiteral("quenmar-*.png")}, QDir::Files);
        if (files.isEmpty()) QSKIP("no program icon in the assets yet");
        const QIcon icon = theWindow().windowIcon();
        for (const QString& file : files) {
            const QImage expected = QImage(iconDir + QLatin1Char('/') + file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(icon.availableSizes().contains(expected.size()), qPrintable(file));
            const QImage shown = icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Premultiplied on both sides: a transparent pixel has no colour of its own.
            QCOMPARE(shown, expected);
        }
    }

    // The desktop links a window to its entry (and so to the icon) by the app id on Wayland,
    // which Qt takes from the desktop file name: it must be the installed entry's name.
    void desktopFileNameIsTheInstalledEntry() {
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.quenmar.quenmar"));
        const QFileInfo entry(QStringLiteral(QUENMAR_DESKTOP_ENTRY));
        QVERIFY2(entry.exists(), qPrintable(entry.filePath()));
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), entry.fileName());
    }

    void frameIsFixedWithMinimiseButNoMaximise() {
        const Qt::WindowFlags flags = theWindow().windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
        // The same minimum and maximum: the window system offers no resizing by the edges.
        QCOMPARE(theWindow().minimumSize(), theWindow().size());
        QCOMPARE(theWindow().maximumSize(), theWindow().size());
        QCOMPARE(theWindowHandle()->minimumSize(), theWindowHandle()->maximumSize());
        QCOMPARE(theWindow().windowState(), Qt::WindowNoState);
        QVERIFY(theWindow().isVisible());
    }

    void clientAreaIsExactlyTheCanvasBelowTheMenuBar() {
        MainWindow& window = theWindow();
        const int menuBottom = window.menuBar()->geometry().bottom() + 1;
        QVERIFY(window.menuBar()->height() > 0);
        QCOMPARE(window.clientArea()->geometry(), QRect(0, menuBottom, CanvasWidth, CanvasHeight));
        QCOMPARE(window.canvas()->geometry(), QRect(0, 0, CanvasWidth, CanvasHeight));
        QCOMPARE(window.canvas()->mapTo(&window, QPoint(0, 0)), QPoint(0, menuBottom));
        // Nothing of the window shows beside or below the canvas.
        QCOMPARE(window.size(), QSize(CanvasWidth, menuBottom + CanvasHeight));
        QCOMPARE(mainWindowClientSize().width, CanvasWidth);
        QCOMPARE(mainWindowClientSize().height, CanvasHeight);
    }

    void firstPlacedCentredForTheDesignedSize() {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const Point place = firstPlace({screen.width(), screen.height()});
        QCOMPARE(theWindow().frameGeometry().topLeft(), QPoint(place.x, place.y));
    }

    void canvasSettings() {
        BoardCanvas* canvas = theWindow().canvas();
        // In the Tab order for the board's keys, but a press leaves the keyboard where it was.
        QCOMPARE(canvas->focusPolicy(), Qt::TabFocus);
        QCOMPARE(canvas->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(canvas->testAttribute(Qt::WA_OpaquePaintEvent));
        QVERIFY(canvas->isVisible());
        // A press changes nothing of where the keyboard is.
        QWidget* before = QApplication::focusWidget();
        sendClick(QPointF(100, 100), freshTimestamp());
        QCOMPARE(QApplication::focusWidget(), before);
    }

    void everyCanvasPixelIsKeyGreyBeforeTheFirstGame() {
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x)
                if (readPixel(x, y) != KeyGrey) QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        const QImage shown = shownCanvas();
        QCOMPARE(shown.size(), QSize(CanvasWidth, CanvasHeight));
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x)
                if (shown.pixel(x, y) != qRgb(128, 128, 128))
                    QFAIL(qPrintable(QStringLiteral("shown pixel %1, %2").arg(x).arg(y)));
    }

    void menuTexts_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("itemTitle");
        QTest::newRow("game") << 0 << QStringLiteral("游戏(&F)") << QStringLiteral("开始游戏(&S)");
        QTest::newRow("help") << 1 << QStringLiteral("帮助(&H)") << QStringLiteral("关于(&A)");
    }

    void menuTexts() {
        QFETCH(int, entry);
        QFETCH(QString, title);
        QFETCH(QString, itemTitle);
        const QList<QAction*> entries = theWindow().menuBar()->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[entry]->text(), title);
        QMenu* menu = entries[entry]->menu();
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->actions().size(), 1);
        QAction* item = menu->actions().first();
        QCOMPARE(item->text(), itemTitle);
        QVERIFY(item->shortcut().isEmpty());
        QVERIFY(item->isEnabled());
        QVERIFY(!item->isCheckable());
        QVERIFY(!item->isSeparator());
    }

    // The access letters: Alt with the menu's letter opens it, the item's letter chooses.
    void accessLetters_data() {
        QTest::addColumn<int>("menuKey");
        QTest::addColumn<int>("itemKey");
        QTest::addColumn<bool>("startsGame");
        QTest::newRow("Alt+F then S starts a game") << int(Qt::Key_F) << int(Qt::Key_S) << true;
        QTest::newRow("Alt+H then A shows the About box") << int(Qt::Key_H) << int(Qt::Key_A) << false;
    }

    void accessLetters() {
        QFETCH(int, menuKey);
        QFETCH(int, itemKey);
        QFETCH(bool, startsGame);
        const std::vector<SeenBox> boxes = closingBoxes([&] {
            QTest::keyClick(theWindowHandle(), Qt::Key(menuKey), Qt::AltModifier);
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(itemKey));
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
            // The command runs as an event of its own once the menu has closed.
            QTest::qWait(50);
        });
        if (startsGame) {
            QCOMPARE(boxes.size(), std::size_t{0});
            QCOMPARE(gameState.phase, Playing);
            QCOMPARE(gameState.catCell, CatStartCell);
            QCOMPARE(cellPixels(CatStartCell), keyedOver(decoded(EmptyCellSprite), decoded(CatSprite)));
        } else {
            QCOMPARE(boxes.size(), std::size_t{1});
            QCOMPARE(boxes[0].objectName, QStringLiteral("AboutBox"));
            QCOMPARE(gameState.phase, Idle);
        }
    }

    // Keys typed ahead into a menu can be read while it is still open, all queued for its
    // window before Qt takes the first: S chooses the item and closes the menu, and the Alt+H
    // after it reaches a window that has closed. It must still open the help menu.
    void keysQueuedForAMenuThatCloses() {
        QTest::keyClick(theWindowHandle(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QWindow* menu = QApplication::activePopupWidget()->windowHandle();
        const auto queue = [menu](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(menu, type, key,
                                                                                                modifiers, text);
        };
        queue(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
        queue(QEvent::KeyRelease, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
        // As on X11, where the menu's grab had the keyboard: Qt still counts the closed menu's
        // window as the one with the focus when the next keys come (its focus event follows
        // them).
        giveFocusTo<QWindowSystemInterface::AsynchronousDelivery>(menu);
        queue(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, QString());
        queue(QEvent::KeyPress, Qt::Key_H, Qt::AltModifier, QStringLiteral("h"));
        queue(QEvent::KeyRelease, Qt::Key_H, Qt::AltModifier, QStringLiteral("h"));
        queue(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, QString());
        QWindowSystemInterface::flushWindowSystemEvents();
        QTRY_COMPARE(gameState.phase, Playing);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        auto* help = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(help != nullptr);
        QCOMPARE(help->title(), QStringLiteral("帮助(&H)"));
        help->close();
    }

    // Under a screen reader Qt's AT-SPI bridge holds each key for the reader and hands a copy
    // back to the window later (posted, not spontaneous), while Alt+F opens its menu at once.
    // An Alt press from before the menu, handed back after it opened, must leave it open; an
    // Alt press from the keyboard in the open menu, handed back, still closes it.
    void altHandedBackByAReader_data() {
        QTest::addColumn<bool>("pressedInTheMenu");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("the Alt of Alt+F, handed back late") << false << true;
        QTest::newRow("an Alt pressed in the open menu") << true << false;
    }

    void altHandedBackByAReader() {
        QFETCH(bool, pressedInTheMenu);
        QFETCH(bool, staysOpen);
        QTest::keyClick(theWindowHandle(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QWidget* menu = QApplication::activePopupWidget();
        if (pressedInTheMenu) {
            // What the keyboard's Alt shows before the bridge holds the key itself: Qt's
            // spontaneous shortcut check.
            QWindowSystemInterface::handleShortcutEvent(menu->windowHandle(), 0, Qt::Key_Alt, Qt::AltModifier, 0, 0,
                                                        0, QString());
        }
        QCoreApplication::postEvent(theWindowHandle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier));
        QCoreApplication::processEvents();
        QCOMPARE(menu->isVisible(), staysOpen);
        if (staysOpen) {
            QTest::keyClick(menu, Qt::Key_S);  // and the menu still takes its item's letter
            QTRY_COMPARE(gameState.phase, Playing);
        } else {
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
        }
    }

    // The menu command draws the whole board: every cell an empty disc, the cat on 61, nine
    // obstacles; on the backing image and on the screen alike.
    void startGameCommandDrawsTheBoard() {
        triggerMenuItem(0);
        QCOMPARE(gameState.phase, Playing);
        const SpritePixels empty = decoded(EmptyCellSprite);
        const SpritePixels cat = keyedOver(empty, decoded(CatSprite));
        const SpritePixels obstacle = keyedOver(empty, decoded(ObstacleSprite));
        int obstacles = 0;
        for (int cell = 1; cell <= CellCount; ++cell) {
            const SpritePixels box = cellPixels(cell);
            if (cell == CatStartCell) {
                QCOMPARE(box, cat);
            } else if (at(gameState.board, cell) == Obstacle) {
                QCOMPARE(box, obstacle);
                ++obstacles;
            } else {
                QCOMPARE(box, empty);
            }
        }
        QCOMPARE(obstacles, 9);
        QTRY_VERIFY(shownMatchesBackingImage());
    }

    void startGameAgainAbandonsTheRunningGame() {
        triggerMenuItem(0);
        // Whatever the first turn brings, a box that may end the game included.
        closingBoxes([] { sendClick(discPixel(farFreeCell()), freshTimestamp()); });
        QCOMPARE(fenceCount(), 1);
        triggerMenuItem(0);
        QCOMPARE(fenceCount(), 0);
        QCOMPARE(gameState.catCell, CatStartCell);
        QTRY_VERIFY(shownMatchesBackingImage());
    }

    // A compositor may maximise or make fullscreen any window, whatever its size limits say:
    // a fixed-size window (the main window, a box) asks at once to be normal again.
    void maximisedByTheWindowSystemGoesBackToNormal_data() {
        QTest::addColumn<bool>("aBox");
        QTest::addColumn<int>("state");
        for (const bool box : {false, true}) {
            const char* window = box ? "the About box" : "the main window";
            QTest::addRow("%s maximised", window) << box << int(Qt::WindowMaximized);
            QTest::addRow("%s made fullscreen", window) << box << int(Qt::WindowFullScreen);
        }
    }

    void maximisedByTheWindowSystemGoesBackToNormal() {
        QFETCH(bool, aBox);
        QFETCH(int, state);
        const auto check = [state](QWidget& window) {
            const QSize size = window.size();
            // As the window system hands it over: queued, then taken from the queue.
            QWindowSystemInterface::handleWindowStateChanged<QWindowSystemInterface::AsynchronousDelivery>(
                window.windowHandle(), Qt::WindowStates(state));
            QWindowSystemInterface::flushWindowSystemEvents();
            QCOMPARE(window.windowState(), Qt::WindowStates(state));
            QTRY_COMPARE(window.windowState(), Qt::WindowNoState);
            QCOMPARE(window.windowHandle()->windowStates(), Qt::WindowNoState);
            QCOMPARE(window.size(), size);
        };
        if (!aBox) {
            check(theWindow());
            return;
        }
        const std::vector<SeenBox> boxes =
            closingBoxes([] { onMenuCommand(AboutCommand); }, [&](QMessageBox& box) { check(box); });
        QCOMPARE(boxes.size(), std::size_t{1});
    }

private:
    static void triggerMenuItem(int entry) {
        theWindow().menuBar()->actions()[entry]->menu()->actions().first()->trigger();
        QCoreApplication::processEvents();
    }

    // What the canvas shows on the screen: the window's backing store, as painted.
    static QImage shownCanvas() {
        QCoreApplication::processEvents();
        const QPoint origin = theWindow().canvas()->mapTo(&theWindow(), QPoint(0, 0));
        const QPixmap window = theWindowHandle()->screen()->grabWindow(theWindow().winId());
        return window.toImage().copy(QRect(origin, QSize(CanvasWidth, CanvasHeight))).convertToFormat(QImage::Format_RGB32);
    }

    static bool shownMatchesBackingImage() {
        const QImage shown = shownCanvas();
        if (shown.size() != QSize(CanvasWidth, CanvasHeight)) return false;
        for (int y = 0; y < CanvasHeight; ++y) {
            for (int x = 0; x < CanvasWidth; ++x) {
                const QRgb pixel = shown.pixel(x, y);
                if (colourNumber(qRed(pixel), qGreen(pixel), qBlue(pixel)) != readPixel(x, y)) return false;
            }
        }
        return true;
    }
};

QObject* newWindowTest() { return new WindowTest; }

#include "window_test.moc"
