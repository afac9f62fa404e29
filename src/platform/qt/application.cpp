// The application: start-up, exit routines and the message loop on Qt.
#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/exit_routines.h"
#include "platform/qt/board_accessibility.h"
#include "platform/qt/keys_held_by_readers.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/window_system_hooks.h"
#include "platform/toolkit.h"

namespace {

QApplication* application = nullptr;
QtMessageHandler qtHandler = nullptr;
bool qtLeftStanding = false;
int loopStatus = 0;

// Qt's fatal errors (no display to connect to, a window the platform cannot make) abort the
// process; here they end it as every fatal fault does: exit status 255, no exit routines.
void handleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "quenmar: fatal error: %s\n", qUtf8Printable(message));
        std::fflush(stderr);
        _exit(255);
    }
    if (qtHandler != nullptr) qtHandler(type, context, message);
}

}  // namespace

#if QUENMAR_HOOK_QT_LEFT_STANDING
// Qt's Wayland plugin can hang as it shuts down (seen with Qt 6.4.2 and 6.8.2, on a loaded
// machine): one of its event threads stops with a read of the connection still prepared,
// and the other, woken by the compositor's answer to the last requests, then waits for
// that read for ever in wl_display_read_events, while the main thread waits for it to end.
// On Wayland Qt is therefore left standing: once the loop is over and the program entry
// has returned, the exit routines run and the process ends with the loop's status, with
// nothing of Qt torn down. The compositor cleans up after a client that has gone.
void leaveQtStandingAtExit() {
    if (qtLeftStanding) return;
    qtLeftStanding = true;
    // Registered after the exit routines' own handler (initialiseToolkit), so it runs first.
    std::atexit([] {
        runExitRoutines();
        std::fflush(nullptr);
        _exit(loopStatus);
    });
}
#endif

void initialiseToolkit() {
    if (application != nullptr) return;
    qtHandler = qInstallMessageHandler(handleQtMessage);
    // The program takes no command line: Qt sees a fixed one.
    static int argc = 1;
    static char name[] = "quenmar";
    static char* argv[] = {name, nullptr};
    prepareWindowSystem();
    application = new QApplication(argc, argv);
    installBoardAccessibility();
    dropAltPressesHeldPastAMenu();
    // The name of the installed desktop entry: on Wayland it is the window's app id, by which
    // the desktop finds the entry and shows its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quenmar.quenmar"));
    QApplication::setWindowIcon(programIcon());
    // After main returns, as a C runtime exit routine: the loop is over and Qt shut down.
    runExitRoutinesAtExit();
}

int runMessageLoop() {
    // A window closed before the loop started has already asked every loop to end, but
    // exec() would forget that and wait for ever.
    const int status = programEnding() ? 0 : QApplication::exec();
    delete mainWindow();
    if (qtLeftStanding) {
        loopStatus = status;
        return status;
    }
    delete application;
    application = nullptr;
    return status;
}
