// The program's life as a process: exit status and exit routines after each way it ends.
#include <QProcess>
#include <QTest>

#include "platform/qt/qt_toolkit.h"

// Each case runs this test program again as a child process and judges it only by exit status,
// standard output and standard error.
class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the child's name with any ":" start-up options, its expected exit code and
    // its standard output lines.
    void endings_data() {
        QTest::addColumn<QString>("child");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QStringList>("output");
        // reportExit is registered twice, yet only "exit routine 1" may appear: the routine runs
        // once, after the loop and after the board is released.
        const QString exited = QStringLiteral("exit routine 1: loop ended yes, board released yes");
        QTest::newRow("Escape") << QStringLiteral("escape") << 0 << QStringList{exited};
#if QUENMAR_HOOK_QT_LEFT_STANDING
        QTest::newRow("Escape, Qt left standing at the end as on Wayland")
            << QStringLiteral("escape:qt-standing") << 0 << QStringList{exited};
        QTest::newRow("closed while the outcome box is open, Qt left standing")
            << QStringLiteral("close-during-outcome:qt-standing") << 0
            << QStringList{QStringLiteral("box open: InformationBox"), QStringLiteral("press handled, phase 2"), exited};
#endif
        QTest::newRow("Escape with Shift, Ctrl or Alt keeps it open")
            << QStringLiteral("escape-with-modifiers") << 0
            << QStringList{QStringLiteral("Shift+Escape: open"), QStringLiteral("Ctrl+Escape: open"),
                           QStringLiteral("Alt+Escape: open"), exited};
        QTest::newRow("Escape after menu commands chosen with the keys")
            << QStringLiteral("escape-after-menu-commands") << 0 << QStringList{QStringLiteral("phase 1"), exited};
        QTest::newRow("closed in the middle of a game") << QStringLiteral("close-in-game") << 0 << QStringList{exited};
        QTest::newRow("closed while the outcome box is open")
            << QStringLiteral("close-during-outcome") << 0
            << QStringList{QStringLiteral("box open: InformationBox"), QStringLiteral("press handled, phase 2"), exited};
        QTest::newRow("closed while the About box is open")
            << QStringLiteral("close-during-about") << 0
            << QStringList{QStringLiteral("box open: AboutBox"), QStringLiteral("about box returned"),
                           QStringLiteral("late box returned"), exited};
        QTest::newRow("the window system's close request while the outcome box is open")
            << QStringLiteral("close-request-during-outcome") << 0
            << QStringList{QStringLiteral("box open: InformationBox"), QStringLiteral("press handled, phase 2"), exited};
        QTest::newRow("the window system's close request while the About box is open")
            << QStringLiteral("close-request-during-about") << 0
            << QStringList{QStringLiteral("box open: AboutBox"), QStringLiteral("about box returned"), exited};
    }

    void endings() {
        QFETCH(QString, child);
        QFETCH(int, exitStatus);
        QFETCH(QStringList, output);
        QProcess process;
        runChild(process, child);
        // A QVERIFY failure inside runChild returns only from the helper, so this check stops the
        // test from reading a child that never finished.
        if (QTest::currentTestFailed()) return;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == exitStatus, qPrintable(err));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        // SkipEmptyParts drops the empty piece after the last newline, so the list holds only
        // printed lines, in order.
        QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), output);
    }

    // A hook whose start-up probe fails is named on the standard error, and the program goes
    // on without it; where every probe passes nothing is said.
    void hookProbes_data() {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("said");
        // An empty text means no probe may report failure at all.
        QTest::newRow("every hook took hold") << QStringLiteral("escape") << QString();
        // ":handler-taken" installs another window system event handler before the program's
        // hooks, so the blocked_windows probe must fail and say why.
        QTest::newRow("another window system event handler first")
            << QStringLiteral("escape:handler-taken")
            << QStringLiteral("quenmar: blocked_windows did not take hold: Qt's window system events go to "
                              "another handler");
    }

    void hookProbes() {
        QFETCH(QString, child);
        QFETCH(QString, said);
        QProcess process;
        runChild(process, child);
        if (QTest::currentTestFailed()) return;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() == 0, qPrintable(err));
        // Only the failure phrase is sought, so other output on the standard error does not fail
        // the row.
        if (said.isEmpty()) {
            QVERIFY2(!err.contains(QStringLiteral("did not take hold")), qPrintable(err));
        } else {
            QVERIFY2(err.contains(said), qPrintable(err));
        }
    }

    // The error box, then 255 at once: no exit routine, nothing after the fault. The box and
    // the standard error show the message's characters: it is GBK, as every text the program
    // holds, and the standard error is UTF-8.
    void fatalFaults_data() {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("named");
        // The fault comes from reading position 0 of the board, whose message names the valid
        // range.
        QTest::newRow("a position off the board") << QStringLiteral("fatal-fault")
                                                  << QStringLiteral("位置 0 超出了棋盘的范围（1 到 121）。");
        QTest::newRow("a message in Chinese") << QStringLiteral("fatal-fault-named-in-gbk")
                                              << QStringLiteral("猫逃跑了！");
    }

    void fatalFaults() {
        QFETCH(QString, child);
        QFETCH(QString, named);
        QProcess process;
        runChild(process, child);
        if (QTest::currentTestFailed()) return;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // 255 is the status a fatal error exits with.
        QVERIFY2(process.exitCode() == 255, qPrintable(err));
        // The message must arrive on the standard error decoded from GBK into UTF-8, followed by a
        // newline.
        QVERIFY2(err.contains(QStringLiteral("quenmar: fatal error: %1\n").arg(named)), qPrintable(err));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        // Only the box line may appear: no "went on after a fatal fault" and no exit routine line,
        // since the process ends at the fault.
        QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList{QStringLiteral("fatal box: icon critical, text %1").arg(named)});
    }

    // Without a display the program cannot make its window: a fatal error, status 255,
    // naming the fault, instead of Qt's abort.
    void realProgramWithoutADisplay() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // xcb is forced with display :9999 and WAYLAND_DISPLAY removed, so the child is given no
        // display it can connect to.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9999"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(environment);
        // QUENMAR_PROGRAM is the real program, not this test binary, so its own start-up path is
        // what fails.
        process.start(QStringLiteral(QUENMAR_PROGRAM), {});
        // 20 seconds; a child that hangs fails the test instead of blocking it.
        QVERIFY(process.waitForFinished(20000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 255, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("quenmar: fatal error:")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("platform plugin")), qPrintable(err));
    }

private:
    // Runs this test program as the child program `name` (child_programs.cpp), to its end.
    static void runChild(QProcess& process, const QString& name) {
        // This test binary runs itself; main.cpp's "--child=" branch hands the name to
        // runChildProgram.
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--child=") + name});
        process.start();
        // QVERIFY here returns only from this helper; callers check QTest::currentTestFailed
        // afterwards.
        QVERIFY(process.waitForFinished(20000));
    }
};

QObject* newProgramTest() { return new ProgramTest; }

#include "program_test.moc"
