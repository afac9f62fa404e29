// MainWindow: caption, icon, fixed frame, the menu and the canvas, and how it closes.
#include "platform/qt/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/board_canvas.h"
#include "platform/qt/gbk_text.h"
#include "platform/qt/title_bar.h"

namespace {

// Title bar with the window menu, minimise and close; no maximise button.
constexpr Qt::WindowFlags MainWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                            Qt::WindowCloseButtonHint;
// No frame from the desktop at all: TitleBar takes its place (and sets what it needs).
constexpr Qt::WindowFlags OwnTitleBarFlags = Qt::Window | Qt::FramelessWindowHint;

}  // namespace

QIcon programIcon() {
    QIcon icon;
    const QDir icons(QStringLiteral(":/icons"));
    for (const QString& name : icons.entryList(QDir::Files)) icon.addFile(icons.filePath(name));
    return icon;
}

MainWindow::MainWindow(const WindowDescription& description, bool ownTitleBar)
    : QMainWindow(nullptr, ownTitleBar ? OwnTitleBarFlags : MainWindowFlags) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(fromGbk(description.caption));
    setWindowIcon(programIcon());
    setContextMenuPolicy(Qt::NoContextMenu);
    // Over the top of the window; the menu bar and the client area start below it.
    if (ownTitleBar) titleBar_ = new TitleBar(this);
    addMenus(description);

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(clientArea_);
    const QSize canvasSize(description.canvasSize.width, description.canvasSize.height);
    canvas_ = new BoardCanvas(canvasSize, description.onCanvasPress, description.onBoardKey, clientArea_);
    canvas_->move(0, 0);
}

void MainWindow::addMenus(const WindowDescription& description) {
    const auto onCommand = description.onMenuCommand;
    for (int i = 0; i < description.menuEntryCount; ++i) {
        const MenuEntry& entry = description.menu[i];
        QMenu* menu = menuBar()->addMenu(fromGbk(entry.title));
        QAction* item = menu->addAction(fromGbk(entry.itemTitle));
        const int command = entry.command;
        // Queued, so the command runs as an event of its own once the menu has closed, not
        // inside the menu's mouse or key handling (the About box opens a loop of its own).
        connect(item, &QAction::triggered, this, [this, onCommand, command] {
            // Chosen with the keys, the item leaves the menu bar holding the focus, which
            // would then take the next Escape and the board's keys for itself; the menu is
            // done with, and the keyboard goes back to the board.
            if (focusWidget() == menuBar()) canvas_->setFocus(Qt::OtherFocusReason);
            onCommand(command);
        }, Qt::QueuedConnection);
    }
}

QSize MainWindow::settledClientSize() {
    ensurePolished();
    if (QLayout* frame = layout()) {
        frame->invalidate();
        frame->activate();
    }
    return clientArea_->size();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    constexpr Qt::KeyboardModifiers Held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (event->key() == Qt::Key_Escape && (event->modifiers() & Held) == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing is never refused. Every event loop ends here, the local loop of an open box
    // included, so a handler waiting on a box returns and the program winds down.
    event->accept();
    closing_ = true;
    QCoreApplication::exit(0);
}
