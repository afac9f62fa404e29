// Keys typed ahead into a menu as it closes.
//
// An open menu holds the keyboard (an X grab on the menu's own window), so the X server sends
// every key pressed meanwhile to that window. A key that chooses an item closes the menu, and
// Qt destroys the menu's window at once; the keys typed after it that were already on their
// way (the next Alt+F, say) then name a window Qt no longer knows, and Qt drops them. Typed
// ahead, "Alt+F S Alt+H A" would lose the Alt+H and leave the About box unasked for.
//
// Here such a key is readdressed to the main window, as if typed a moment later. Qt then
// gives it to the window that has the keyboard (the main window, a box, a menu opened by the
// keys before it). The grab took the focus from the main window, in Qt's eyes, and the event
// that gives it back follows these keys; until then Qt would take an Alt+H for no shortcut of
// the main window's menu bar. The main window, which the X server never stopped giving the
// focus to, is made active again first.
//
// The same keys can also come sooner: read from the connection while the menu is still open
// (on a busy machine Qt reads several X events in one go), they are queued for its window,
// which the S before them then closes. Qt hands them to the hidden menu, which ignores them.
// Such keys, reaching a window that has closed since they were read, are handed over at that
// moment, in their place among the keys around them, to the box that is open or else to the
// main window. This part reads no X events: it holds on every platform.
#include "platform/qt/keys_of_closed_windows.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>
#include <xcb/xcb.h>

#include "platform/qt/application_filter.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/window_focus.h"
#include "platform/qt/window_system.h"

namespace {

// The platform window of `window`, if it has one (winId() would make one).
const QPlatformWindow* platformWindow(const QWindow* window) {
    return window != nullptr ? window->handle() : nullptr;
}

bool knownWindow(xcb_window_t id) {
    for (const QWindow* window : QGuiApplication::allWindows()) {
        const QPlatformWindow* handle = platformWindow(window);
        if (handle != nullptr && handle->winId() == id) return true;
    }
    return false;
}

class KeysOfClosedWindows final : public QAbstractNativeEventFilter {
public:
    explicit KeysOfClosedWindows(QWidget* mainWindow) : mainWindow_(mainWindow) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override {
        if (eventType != "xcb_generic_event_t" || mainWindow_ == nullptr) return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const auto kind = event->response_type & 0x7f;  // the top bit marks a sent event
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        // A release has the press's layout (xcb_key_release_event_t is the same type).
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (knownWindow(key->event)) return false;
        QWindow* window = mainWindow_->windowHandle();
        const QPlatformWindow* main = platformWindow(window);
        if (main == nullptr) return false;
        // Queued, so Qt takes it before the key itself.
        if (QGuiApplication::focusWindow() == nullptr && QGuiApplication::modalWindow() == nullptr)
            giveFocusTo(window);
        key->event = static_cast<xcb_window_t>(main->winId());
        return false;  // Qt handles the key, now addressed to a window it knows
    }

private:
    QPointer<QWidget> mainWindow_;
};

// Keys that reach a window which has closed since they were read.
class KeysOfHiddenWindows final : public QObject {
public:
    KeysOfHiddenWindows() {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { ++focusChanges_; });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        // From the window system (a reader's copies of keys are not), to a window that has gone.
        if (!event->spontaneous() || !watched->isWindowType()) return false;
        auto* closed = static_cast<QWindow*>(watched);
        if (closed->isVisible() || mainWindow() == nullptr) return false;
        QWindow* target = QGuiApplication::modalWindow();
        if (target == nullptr || !target->isVisible()) target = mainWindow()->windowHandle();
        if (target == nullptr || target == closed || !target->isVisible()) return false;
        // Qt still counts the closed window as having the keyboard until its focus event,
        // which comes after these keys; without the focus the menu bar takes no Alt+letter.
        // The focus is lent to the target for this one key.
        QWindow* focus = QGuiApplication::focusWindow();
        const bool lent = focus == nullptr || !focus->isVisible();
        if (lent) giveFocusTo<QWindowSystemInterface::SynchronousDelivery>(target);
        const unsigned changesBefore = focusChanges_;
        handOver(static_cast<const QKeyEvent*>(event), target);
        // Qt's Wayland plugin decides which window is active a round trip after each change
        // the compositor tells it of, and tells Qt only where its answer differs from Qt's
        // focus window as it stands then. Left lent, the focus would hide from it that its
        // answer for the closed box (no window) is still on its way to Qt; the main window's
        // arrival, decided next, would then look like no change and be dropped, and the
        // late "no window" would leave the program with no active window, taking no
        // Alt+letter until the player clicked it. So the loan is ended, unless the key itself
        // moved the focus (a box it opened and closed, say). On X11 the server's focus event
        // that follows these keys gives the focus back whatever Qt's is then.
        if (lent && isWayland() && focusChanges_ == changesBefore && QGuiApplication::focusWindow() == target)
            giveFocusTo<QWindowSystemInterface::SynchronousDelivery>(nullptr);
        return true;
    }

private:
    // At once, not queued: keys read after this one may already be waiting in the queue. The
    // way Qt takes a key from the window system: the shortcuts first (the menu bar's
    // Alt+letter), then the window.
    static void handOver(const QKeyEvent* key, QWindow* target) {
        const auto count = static_cast<ushort>(key->count());
        if (key->type() == QEvent::KeyPress &&
            QWindowSystemInterface::handleShortcutEvent(target, key->timestamp(), key->key(), key->modifiers(),
                                                        key->nativeScanCode(), key->nativeVirtualKey(),
                                                        key->nativeModifiers(), key->text(), key->isAutoRepeat(), count))
            return;
        QKeyEvent readdressed(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                              key->nativeModifiers(), key->text(), key->isAutoRepeat(), count);
        readdressed.setTimestamp(key->timestamp());
        QCoreApplication::sendEvent(target, &readdressed);
    }

    unsigned focusChanges_ = 0;  // changes of Qt's focus window so far
};

}  // namespace

bool forwardKeysOfClosedWindows(QWidget* mainWindow) {
    installApplicationFilterOnce<KeysOfHiddenWindows>();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    // Qt's X11 plugin runs on xcb, whose events the filter reads, when it offers its
    // connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return false;
    static KeysOfClosedWindows filter(mainWindow);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    return true;
}
