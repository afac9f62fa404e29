// Close requests and keys for windows blocked by a box, taken at the window system's queue.
#include "platform/qt/blocked_windows.h"

// Qt's window system interface is private API: there is no public way to see what Qt
// drops for a blocked window, since it does so before any QEvent exists.
#include <qpa/qwindowsysteminterface_p.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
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
            if (closeButtonClicked(*static_cast<QWindowSystemInterfacePrivate::MouseEvent*>(event))) return true;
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
    // its widget closes as it would without the box. (Not through QWidget::close(): in newer
    // Qt that sends a close event of its own through this very handler, at once.)
    static bool grantClose(QWindow* window, bool* accepted = nullptr) {
        if (!blockedByABox(widgetOf(window))) return false;
        QCloseEvent close;
        QCoreApplication::sendEvent(window, &close);
        if (accepted != nullptr) *accepted = close.isAccepted();
        return true;
    }

    // A left press and release on the close button of a blocked window's TitleBar: the
    // press is held back from Qt (which would drop it anyway), the release closes.
    bool closeButtonClicked(const QWindowSystemInterfacePrivate::MouseEvent& mouse) {
        if (mouse.button != Qt::LeftButton) return false;
        QWidget* widget = widgetOf(mouse.window);
        const TitleBar* bar = widget != nullptr ? widget->findChild<TitleBar*>() : nullptr;
        if (!blockedByABox(widget) || bar == nullptr) return false;
        const bool onButton = bar->closeButtonRect().contains(bar->mapFrom(widget, mouse.localPos.toPoint()));
        if (mouse.buttonType == QEvent::MouseButtonPress) {
            pressedOn_ = onButton ? widget : nullptr;
            return onButton;
        }
        if (mouse.buttonType != QEvent::MouseButtonRelease || pressedOn_ != widget) return false;
        pressedOn_ = nullptr;
        if (onButton) grantClose(mouse.window);
        return true;
    }

    QPointer<QWidget> pressedOn_;
};

}  // namespace

bool handleEventsForBlockedWindows() {
    static BlockedWindowHandler handler;
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&handler);
    // Qt keeps the first handler installed and ignores the rest without a word.
    return QWindowSystemInterfacePrivate::eventHandler == &handler;
}
