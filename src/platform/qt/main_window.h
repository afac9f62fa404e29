// MainWindow: the one top-level window, with its menu bar and the board canvas below it.
#pragma once

#include <QMainWindow>

#include "platform/qt/title_bar.h"
#include "platform/qt/window_system.h"
#include "platform/toolkit.h"

class BoardCanvas;
class QMenu;

class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    // With `ownTitleBar` the window has no frame from the desktop and draws its title bar
    // itself (TitleBar), above the menu bar; by default it does so where Qt would otherwise
    // draw one with a maximise button (Wayland).
    explicit MainWindow(const WindowDescription& description, bool ownTitleBar = drawsOwnTitleBar());

    BoardCanvas* canvas() const { return canvas_; }
    // The area below the menu bar; the canvas sits at its (0, 0).
    QWidget* clientArea() const { return clientArea_; }
    // The client area's size as it will be shown: the layout is settled first, since before
    // the window is shown Qt still holds the menu bar at its unpolished height.
    QSize settledClientSize();

    // The title bar the window draws itself, or null where the desktop draws its frame.
    TitleBar* titleBar() const { return titleBar_; }

    // Set once a close request has been granted; the program is then ending.
    bool isClosing() const { return closing_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void addMenus(const WindowDescription& description);

    QWidget* clientArea_ = nullptr;
    BoardCanvas* canvas_ = nullptr;
    TitleBar* titleBar_ = nullptr;
    bool closing_ = false;
};

// The program icon in every size compiled in; an empty icon when none is.
QIcon programIcon();
