// Grants close requests for windows blocked by a box, at the window system's event queue.
#include "platform/qt/close_requests.h"

// Qt's window system interface is private API: there is no public way to see a close
// request that Qt drops for a blocked window.
#include <qpa/qwindowsysteminterface_p.h>

#include <QApplication>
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

class CloseRequestHandler final : public QWindowSystemEventHandler {
public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override {
        if (event->type == QWindowSystemInterfacePrivate::Close) {
            QWidget* widget = widgetOf(static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event)->window);
            if (blockedByABox(widget)) {
                widget->close();
                return true;
            }
        } else if (event->type == QWindowSystemInterfacePrivate::Mouse) {
            if (closeButtonClicked(*static_cast<QWindowSystemInterfacePrivate::MouseEvent*>(event))) return true;
        } else if (event->type == QWindowSystemInterfacePrivate::Key) {
            // A compositor that activates the window under the pointer (Weston) hands the
            // keyboard to the window beneath the box when the player presses on it. Qt
            // drops keys for a blocked window, which would leave the box deaf to Return
            // and Escape: they go to the box instead, as if it had kept the keyboard.
            auto* key = static_cast<QWindowSystemInterfacePrivate::KeyEvent*>(event);
            if (blockedByABox(widgetOf(key->window))) key->window = QApplication::activeModalWidget()->windowHandle();
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }

private:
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
        if (onButton) widget->close();
        return true;
    }

    QPointer<QWidget> pressedOn_;
};

}  // namespace

void grantCloseRequestsUnderBoxes() {
    static CloseRequestHandler handler;
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&handler);
}
