// The title bar the main window draws itself on Wayland, and close requests for a window
// that a box blocks: what Qt would drop, granted.
#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QWindow>
#include <memory>
#include <qpa/qwindowsysteminterface.h>

#include "platform/qt/main_window.h"
#include "platform/qt/title_bar.h"
#include "qt_test_support.h"
#include "ui/window.h"

namespace {

// A top-level window with the title bar across its top that records its close instead of
// ending the program as MainWindow does.
class FramedWindow final : public QWidget {
public:
    FramedWindow() : bar(new TitleBar(this)) {
        setWindowTitle(QStringLiteral("Quenmar"));
        setFixedSize(300, 200);
    }

    TitleBar* bar;
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        QWidget::closeEvent(event);
    }
};

// An application-modal box, open (as the program's boxes are while the game waits on them).
std::unique_ptr<QMessageBox> openBox() {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("游戏结束"),
                                             QStringLiteral("猫逃跑了！"), QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    if (!QTest::qWaitForWindowExposed(box.get())) qWarning("the box was never exposed");
    return box;
}

// A left press or release as a window system hands it over: queued, then taken from the
// queue (Qt Test's own clicks are delivered at once, past where the window system's events
// are taken).
void sendQueued(QWindow* window, QEvent::Type type, QPointF point) {
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, point, window->mapToGlobal(point), type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
        Qt::LeftButton, type);
    QWindowSystemInterface::flushWindowSystemEvents();
}

void clickQueued(QWindow* window, QPointF point) {
    sendQueued(window, QEvent::MouseButtonPress, point);
    sendQueued(window, QEvent::MouseButtonRelease, point);
}

}  // namespace

class TitleBarTest : public QObject {
    Q_OBJECT

private slots:
    void init() { startFresh(); }

    void ownTitleBarSitsAboveTheMenuBarWithNoFrameAround() {
        MainWindow window(mainWindowDescription(), true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        const TitleBar* bar = window.titleBar();
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->geometry(), QRect(0, 0, window.width(), TitleBar::heightFor(window.fontMetrics())));
        QCOMPARE(window.menuBar()->geometry().top(), bar->height());
        QCOMPARE(window.clientArea()->geometry().top(), window.menuBar()->geometry().bottom() + 1);
    }

    // Double-clicks anywhere on the bar but its two buttons: no maximising, no other size,
    // and the window stays open. (On Wayland the bar's press moves the window instead.)
    void doubleClicksOnTheBarNeverMaximise() {
        FramedWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize size = window.size();
        for (int x = 1; x < window.bar->minimiseButtonRect().left(); x += 7) {
            QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(x, window.bar->height() / 2));
            QCoreApplication::processEvents();
            QCOMPARE(window.windowState(), Qt::WindowNoState);
            QCOMPARE(window.windowHandle()->windowStates(), Qt::WindowNoState);
        }
        QCOMPARE(window.size(), size);
        QCOMPARE(window.closes, 0);
    }

    // A box's own title bar, where the main window has one: across its top, its contents
    // below, a close button that closes it and no minimise button.
    void aBoxsTitleBar() {
        QMessageBox box(QMessageBox::Information, QStringLiteral("游戏结束"), QStringLiteral("猫逃跑了！"),
                        QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        const TitleBar* bar = new TitleBar(&box, TitleBar::Buttons::CloseOnly);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.windowFlags().testFlag(Qt::FramelessWindowHint));
        const int height = TitleBar::heightFor(box.fontMetrics());
        QCOMPARE(bar->geometry(), QRect(0, 0, box.width(), height));
        QVERIFY(bar->minimiseButtonRect().isEmpty());
        for (const QWidget* child : box.findChildren<QWidget*>()) {
            if (child != bar && child->parentWidget() == &box && child->isVisible())
                QVERIFY2(child->geometry().top() >= height, qPrintable(child->objectName()));
        }
        QVERIFY(box.button(QMessageBox::Ok)->mapTo(&box, QPoint(0, 0)).y() >= height);
        // A press where a minimise button would be does nothing.
        QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {}, QPoint(box.width() - 3 * height / 2, height / 2));
        QVERIFY(box.isVisible());
        QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {}, bar->closeButtonRect().center());
        QTRY_VERIFY(!box.isVisible());
    }

    void buttonsMinimiseAndClose() {
        FramedWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, window.bar->minimiseButtonRect().center());
        QTRY_VERIFY(window.isMinimized());
        QCOMPARE(window.closes, 0);

        window.showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A press that leaves the button before its release does nothing, as with any button.
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, window.bar->closeButtonRect().center());
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(window.closes, 0);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, window.bar->closeButtonRect().center());
        QCOMPARE(window.closes, 1);
    }

    // With a box open Qt blocks the window: it would drop both the press on the bar's close
    // button and the window system's close request for it (the compositor's, or that of
    // decorations Qt draws). Closing is never refused.
    void closeRequestsUnderABox_data() {
        QTest::addColumn<bool>("byTheCloseButton");
        QTest::newRow("the title bar's close button") << true;
        QTest::newRow("the window system's close request") << false;
    }

    void closeRequestsUnderABox() {
        QFETCH(bool, byTheCloseButton);
        FramedWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const std::unique_ptr<QMessageBox> box = openBox();
        QCOMPARE(QApplication::activeModalWidget(), box.get());

        // The rest of the window takes no press meanwhile: the minimise button does nothing.
        clickQueued(window.windowHandle(), window.bar->minimiseButtonRect().center());
        QVERIFY(!window.isMinimized());
        if (byTheCloseButton) {
            clickQueued(window.windowHandle(), window.bar->closeButtonRect().center());
        } else {
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window.windowHandle());
            QWindowSystemInterface::flushWindowSystemEvents();
        }
        QCOMPARE(window.closes, 1);
        QVERIFY(!window.isVisible());
        // The box itself is not blocked: its close request is Qt's own business.
        QVERIFY(box->isVisible());
    }

    // Under a box the close button keeps the rule of buttons: it closes when the press and
    // the release are both on it, and a press elsewhere on the bar takes no release with it.
    void closeButtonRuleUnderABox_data() {
        QTest::addColumn<bool>("pressOnTheButton");
        QTest::addColumn<bool>("releaseOnTheButton");
        QTest::addColumn<int>("closes");
        QTest::newRow("press and release on it") << true << true << 1;
        QTest::newRow("released off it") << true << false << 0;
        QTest::newRow("pressed on the bar, released on it") << false << true << 0;
    }

    void closeButtonRuleUnderABox() {
        QFETCH(bool, pressOnTheButton);
        QFETCH(bool, releaseOnTheButton);
        QFETCH(int, closes);
        FramedWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const std::unique_ptr<QMessageBox> box = openBox();
        const QPointF onTheButton = window.bar->closeButtonRect().center();
        const QPointF onTheBar(window.bar->width() / 2, window.bar->height() / 2);
        sendQueued(window.windowHandle(), QEvent::MouseButtonPress, pressOnTheButton ? onTheButton : onTheBar);
        sendQueued(window.windowHandle(), QEvent::MouseButtonRelease, releaseOnTheButton ? onTheButton : onTheBar);
        QCoreApplication::processEvents();
        QCOMPARE(window.closes, closes);
        QCOMPARE(window.isVisible(), closes == 0);
    }
};

QObject* newTitleBarTest() { return new TitleBarTest; }

#include "title_bar_test.moc"
