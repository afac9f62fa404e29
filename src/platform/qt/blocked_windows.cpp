// Close requests and keys for windows blocked by a box, taken at the window system's queue.
#include "platform/qt/blocked_windows.h"

// Qt's window system interface is private API: there is no public way to see what Qt
// drops for a blocked window, since it does so before any QEvent exists.
#include <qpa/qwindowsysteminterface_p.h>

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <QWindow>

#include "platform/qt/title_bar.h"

namespace {

// The widget shown in `window`, if it is a top-level widget's.
QWidget* widgetOf(const QWindow* window) {
    if (window == nullptr) return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) return widget;
    }
    return nullptr;
}

bool blockedByABox(const QWidget* widget) {
    return widget != nullptr && QApplication::activeModalWidget() != nullptr &&
           QApplication::activeModalWidget() != widget;
}

class BlockedWindowHandler final : public QWindowSystemEventHandler {
public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override {
        switch (event->type) {
        case QWindowSystemInterfacePrivate::Close:
            if (grantClose(static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event)->window,
                           &event->eventAccepted))
                return true;
            break;
        case QWindowSystemInterfacePrivate::Mouse:
            if (handToTitleBar(*static_cast<QWindowSystemInterfacePrivate::MouseEvent*>(event))) return true;
            break;
        case QWindowSystemInterfacePrivate::Key: {
            auto* key = static_cast<QWindowSystemInterfacePrivate::KeyEvent*>(event);
            if (blockedByABox(widgetOf(key->window))) key->window = QApplication::activeModalWidget()->windowHandle();
            break;
        }
        default:
            break;
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }

private:
    // Hands `window` the close event Qt would drop, as Qt hands it to a window no box blocks:
    // its widget closes as it would without the box. Qt drops a blocked window's close
    // request only when it comes from the window system; one that QWindow::close() (and so
    // QWidget::close()) starts reaches a blocked window on both releases, by different
    // roads: Qt 6.4.2 delivers it at once past this handler, Qt 6.8.2 at once through it
    // (where it is granted like any other). So the event is sent to the window here rather
    // than by calling close(), which on 6.8 would come back into this handler inside the
    // close it is granting.
    static bool grantClose(QWindow* window, bool* accepted = nullptr) {
        if (!blockedByABox(widgetOf(window))) return false;
        QCloseEvent close;
        QCoreApplication::sendEvent(window, &close);
        if (accepted != nullptr) *accepted = close.isAccepted();
        return true;
    }

    // The close button's press and release on a blocked window's TitleBar, handed to the bar,
    // whose rule decides whether they close the window. Whatever the bar does not take goes
    // on to Qt, which drops it as it drops every other press on a blocked window.
    static bool handToTitleBar(const QWindowSystemInterfacePrivate::MouseEvent& mouse) {
        QWidget* widget = widgetOf(mouse.window);
        TitleBar* bar = widget != nullptr ? widget->findChild<TitleBar*>() : nullptr;
        if (bar == nullptr || !blockedByABox(widget)) return false;
        return bar->takeCloseButtonEvent(mouse.buttonType, mouse.button, bar->mapFrom(widget, mouse.localPos));
    }
};

}  // namespace

bool handleEventsForBlockedWindows() {
    static BlockedWindowHandler handler;
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&handler);
    // Qt keeps the first handler installed and ignores the rest without a word.
    return QWindowSystemInterfacePrivate::eventHandler == &handler;
}
