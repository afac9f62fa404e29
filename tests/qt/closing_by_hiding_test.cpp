// Menus and boxes closed by hiding, their platform window kept (the Wayland hook for Qt
// before 6.6, installed here on the offscreen platform): closing still does all it did, and
// a closed box outlives its close.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "platform/qt/wayland_closed_windows.h"

// The slots exist only when QUENMAR_HOOK_CLOSE_BY_HIDING is set; without it the class has no test
// functions and runs empty.
class ClosingByHidingTest : public QObject {
    Q_OBJECT

private slots:
#if QUENMAR_HOOK_CLOSE_BY_HIDING
    // Installed once, before any test function, so every row below runs with menus and boxes
    // already closing by hiding.
    void initTestCase() { keepPopupAndDialogWindowsOnClose(); }

    // Escape closes the menu without choosing anything, so the item triggers 0 times; Return on
    // the active item chooses it once per round.
    void menuClosesAndOpensAgain_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("triggered");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
        QTest::newRow("Return on the item") << int(Qt::Key_Return) << 1;
    }

    void menuClosesAndOpensAgain() {
        QFETCH(int, key);
        QFETCH(int, triggered);
        QMenu menu;
        QAction* item = menu.addAction(QStringLiteral("item"));
        QSignalSpy chosen(item, &QAction::triggered);
        // Two rounds, so the menu must open again after being hidden and still work through the
        // same platform window.
        for (int time = 0; time < 2; ++time) {
            menu.popup(QPoint(20, 20));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            menu.setActiveAction(item);
            // Taken while the menu is open; comparing it after the close shows the platform window
            // was kept rather than destroyed and made anew.
            const auto* platformWindow = menu.windowHandle()->handle();
            QTest::keyClick(&menu, Qt::Key(key));
            QTRY_VERIFY(!menu.isVisible());
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
            QCOMPARE(menu.windowHandle()->handle(), platformWindow);
            // The count is cumulative: with Return it is 1 after round 0 and 2 after round 1; with
            // Escape it stays 0.
            QCOMPARE(chosen.count(), triggered * (time + 1));
        }
    }

    void boxCloseEndsItsLoop_data() {
        QTest::addColumn<bool>("byTheWindowSystem");
        QTest::newRow("Return") << false;
        QTest::newRow("the window system's close request") << true;
    }

    void boxCloseEndsItsLoop() {
        QFETCH(bool, byTheWindowSystem);
        // Made on the heap with no parent and deleted only at the end, so its state can still be
        // read after its close.
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("box"), QStringLiteral("text"),
                                    QMessageBox::Ok);
        const QWindow* platformWindowOwner = nullptr;
        const void* platformWindow = nullptr;
        QTimer closer;
        // Polled every 10 ms from inside exec's loop; it acts only once the box is visible and
        // exposed, then stops the timer so the box is closed once.
        connect(&closer, &QTimer::timeout, box, [&] {
            if (!box->isVisible() || !box->windowHandle()->isExposed()) return;
            closer.stop();
            platformWindowOwner = box->windowHandle();
            platformWindow = box->windowHandle()->handle();
            // With SynchronousDelivery the close event is handled before handleCloseEvent returns;
            // the other row closes through the box's Return key.
            if (byTheWindowSystem)
                QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
                    box->windowHandle());
            else
                QTest::keyClick(box, Qt::Key_Return);
        });
        closer.start(10);
        box->exec();
        // A non-null owner shows the timer really fired and closed the box, rather than exec
        // returning some other way.
        QVERIFY(platformWindowOwner != nullptr);
        QVERIFY(!box->isVisible());
        // The same native handle after exec returns shows the close hid the box and kept its
        // platform window.
        QCOMPARE(box->windowHandle()->handle(), platformWindow);
        delete box;
    }
#endif
};

QObject* newClosingByHidingTest() { return new ClosingByHidingTest; }

#include "closing_by_hiding_test.moc"
