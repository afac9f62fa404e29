// Short programs the tests run as child processes: the program's start-up order, one scripted
// action, then whatever exit status and exit routines the toolkit gives.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>
#include <cstdio>
#include <functional>
#include <map>

#include "core/board.h"
#include "core/game.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_toolkit.h"
#include "qt_test_support.h"
#include "ui/window.h"

namespace {

bool loopEnded = false;
int exitRoutineRuns = 0;

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Registered twice, like releaseGameState: it must run once, after it and after the loop.
void reportExit() {
    ++exitRoutineRuns;
    say(QStringLiteral("exit routine %1: loop ended %2, board released %3")
            .arg(exitRoutineRuns)
            .arg(loopEnded ? "yes" : "no")
            .arg(gameState.board.items == nullptr ? "yes" : "no"));
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(theWindowHandle(), key, modifiers);
    QCoreApplication::processEvents();
}

// Runs `action`, which must end in a fatal fault, and says what its box shows.
void reportFatalBox(const std::function<void()>& action) {
    closingBoxes(action, [](QMessageBox& box) {
        say(QStringLiteral("fatal box: icon %1, text %2")
                .arg(box.icon() == QMessageBox::Critical ? "critical" : "other", box.text()));
    });
    say(QStringLiteral("went on after a fatal fault"));
}

// Runs `action`; when a box opens, the main window is closed behind it by `closing`: the
// window itself, or the window system's close request for it (which Qt drops for a window
// a box blocks, unless it is granted: blocked_windows).
void closeWhenABoxOpens(const std::function<void()>& action, void (*closing)() = [] { theWindow().close(); }) {
    closingBoxes(action, [closing](QMessageBox& box) {
        say(QStringLiteral("box open: %1").arg(box.objectName()));
        closing();
    });
}

// Queued and taken from the queue, as the window system's requests are.
void requestCloseFromTheWindowSystem() {
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(theWindowHandle());
    QWindowSystemInterface::flushWindowSystemEvents();
}

// A game whose next press ends it, the outcome box for it, and the window closed behind the box.
void closeDuringOutcome(void (*closing)()) {
    startNewGame();
    // Beside the border with its way out open, the cat escapes on the next turn.
    gameState.catCell = cellAt(1, 1);
    for (const int cell : neighboursOf(gameState.catCell)) at(gameState.board, cell) = Open;
    const QPoint press = discPixel(farFreeCell());
    closeWhenABoxOpens([&] { sendClick(press, freshTimestamp()); }, closing);
    say(QStringLiteral("press handled, phase %1").arg(gameState.phase));
}

const std::map<QString, std::function<void()>> actions{
    {QStringLiteral("escape"), [] { pressKey(Qt::Key_Escape, Qt::NoModifier); }},
    {QStringLiteral("escape-with-modifiers"),
     [] {
         const std::pair<const char*, Qt::KeyboardModifiers> held[] = {
             {"Shift", Qt::ShiftModifier}, {"Ctrl", Qt::ControlModifier}, {"Alt", Qt::AltModifier}};
         for (const auto& [name, modifiers] : held) {
             pressKey(Qt::Key_Escape, modifiers);
             say(QStringLiteral("%1+Escape: %2").arg(name, theWindow().isVisible() ? "open" : "closed"));
         }
         pressKey(Qt::Key_Escape, Qt::NoModifier);
     }},
    // Chosen with the access letters, a command must leave Escape to the window.
    {QStringLiteral("escape-after-menu-commands"),
     [] {
         const auto choose = [](Qt::Key menu, Qt::Key item) {
             pressKey(menu, Qt::AltModifier);
             if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, item);
             QTest::qWait(50);
         };
         choose(Qt::Key_F, Qt::Key_S);
         closingBoxes([&] { choose(Qt::Key_H, Qt::Key_A); });
         say(QStringLiteral("phase %1").arg(gameState.phase));
         pressKey(Qt::Key_Escape, Qt::NoModifier);
     }},
    {QStringLiteral("close-in-game"),
     [] {
         startNewGame();
         closingBoxes([] { sendClick(discPixel(farFreeCell()), freshTimestamp()); });
         theWindow().close();
     }},
    {QStringLiteral("close-during-outcome"), [] { closeDuringOutcome([] { theWindow().close(); }); }},
    {QStringLiteral("close-request-during-outcome"), [] { closeDuringOutcome(requestCloseFromTheWindowSystem); }},
    {QStringLiteral("close-during-about"),
     [] {
         closeWhenABoxOpens([] { onMenuCommand(AboutCommand); });
         say(QStringLiteral("about box returned"));
         // The program is ending: a box asked for now returns at once.
         showInformationBox("late", "late");
         say(QStringLiteral("late box returned"));
     }},
    {QStringLiteral("close-request-during-about"),
     [] {
         closeWhenABoxOpens([] { onMenuCommand(AboutCommand); }, requestCloseFromTheWindowSystem);
         say(QStringLiteral("about box returned"));
     }},
    {QStringLiteral("fatal-fault"), [] { reportFatalBox([] { at(gameState.board, 0); }); }},
    // The message is GBK like every text the program holds.
    {QStringLiteral("fatal-fault-named-in-gbk"), [] { reportFatalBox([] { showFatalErrorAndExit(EscapedText); }); }},
};

}  // namespace

int runChildProgram(const QString& name) {
    // After the action's name, how the program starts: ":qt-standing", ending as on Wayland,
    // where Qt is left standing; ":handler-taken", with another window system event handler
    // installed before the program's hooks.
    QStringList parts = name.split(QLatin1Char(':'));
    const auto action = actions.find(parts.takeFirst());
    if (action == actions.end()) return 2;
    initialiseToolkit();
#if QUENMAR_HOOK_QT_LEFT_STANDING
    if (parts.contains(QStringLiteral("qt-standing"))) leaveQtStandingAtExit();
#endif
    static QWindowSystemEventHandler otherHandler;
    if (parts.contains(QStringLiteral("handler-taken")))
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&otherHandler);
    createGameState();
    registerExitRoutine(releaseGameState);
    registerExitRoutine(releaseGameState);
    registerExitRoutine(reportExit);
    registerExitRoutine(reportExit);
    createMainWindow(mainWindowDescription());
    QTimer::singleShot(0, action->second);
    const int status = runMessageLoop();
    loopEnded = true;
    return status;
}
