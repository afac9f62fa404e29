// The seam's boxes: outcome messages, the About box and the fatal error box.
#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>
#include <QIcon>
#include <QMessageBox>
#include <QStringList>
#include <QSysInfo>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <new>
#include <unistd.h>

#include "platform/exit_routines.h"
#include "platform/qt/gbk_text.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/title_bar.h"
#include "platform/qt/wayland_closed_windows.h"
#include "platform/qt/window_system.h"
#include "platform/toolkit.h"

namespace {

// Room in a title bar beside the title: the window's icon and its buttons.
constexpr int TitleBarRoom = 160;

// Longer than any stall of Qt's frame callback thread between taking a frame callback off
// the Wayland connection and taking the window's lock, on a loaded machine.
constexpr int FrameThreadGrace = 1000;

// No owner widget, application-modal: while it is open neither the main window nor its menu
// takes input. exec() returns when the box closes, or at once when the main window is
// closed, since closing ends every event loop.
void runBox(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    // A box as narrow as its text leaves the window manager no room for the title beside
    // its buttons ("游戏结束" would show as "游…"); a spacer across the bottom widens it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + TitleBarRoom;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    box.setWindowModality(Qt::ApplicationModal);
    // Where the main window draws its own title bar, so does the box (title, icon, close):
    // Qt draws none, since it is kept from loading the graphics library it would decide by.
    // After the modality, which sets the window's flags afresh.
    if (drawsOwnTitleBar()) new TitleBar(&box, TitleBar::Buttons::CloseOnly);
    // The main window as the box's transient parent: the window system then keeps the box
    // above it whatever the player presses on the window beneath. Without one a Wayland
    // compositor stacks the box like any other window, and a press on the main window
    // raises the main window over it. (Keys that reach the window beneath anyway: blocked_windows.)
    if (MainWindow* owner = mainWindow()) {
        box.winId();
        box.windowHandle()->setTransientParent(owner->windowHandle());
    }
    box.exec();
}

// Deletes `box`, closed: at once, or a second later while closed boxes keep their platform
// window (wayland_closed_windows.h), when Qt's frame callback thread has long let go of it.
void retireBox(QWidget* box) {
    if (popupAndDialogWindowsKeptOnClose()) {
        QTimer::singleShot(FrameThreadGrace, box, &QObject::deleteLater);
        return;
    }
    delete box;
}

}  // namespace

void showInformationBox(GbkText text, GbkText title) {
    // After the window has closed a box would only flash up: the program is ending.
    if (programEnding()) return;
    auto* box = new QMessageBox(QMessageBox::Information, fromGbk(title), fromGbk(text), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("InformationBox"));
    runBox(*box);
    retireBox(box);
}

void showSystemAboutBox(GbkText applicationName, GbkText extraText) {
    if (programEnding()) return;
    const QString name = fromGbk(applicationName);
    QStringList lines;
    const QString extra = fromGbk(extraText).trimmed();
    if (!extra.isEmpty()) lines << extra;
    // The system's own lines: what the program runs on.
    lines << QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()));
    lines << QSysInfo::prettyProductName();

    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About %1").arg(name), name, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("AboutBox"));
    box->setInformativeText(lines.join(QLatin1Char('\n')));
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) box->setIconPixmap(icon.pixmap(64, 64));
    runBox(*box);
    retireBox(box);
}

void showFatalErrorAndExit(GbkText message) {
    // Decided before anything else can go wrong: the exit routines do not run after this.
    abandonExitRoutines();
    // GBK like every other text. The fault may be memory that cannot be had, and the
    // converted text needs some too: then the box says so instead.
    QString text;
    try {
        text = fromGbk(message);
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("The game could not obtain the memory it needs.");
    }
    // Said on the standard error as well, in UTF-8: with no display there is no box to show.
    std::fprintf(stderr, "quenmar: fatal error: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
    if (QApplication::instance() != nullptr) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Quenmar"), text, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("FatalErrorBox"));
        runBox(box);
    }
    _exit(255);
}
