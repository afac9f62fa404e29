// Catches WM_DELETE_WINDOW for the main window while a modal box blocks it.
#include "platform/qt/x11_close_request.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <cstdlib>
#include <cstring>

#include "platform/qt/main_window.h"

namespace {

// Blocks on a round trip to the X server; XCB_ATOM_NONE when no reply comes back, so the filter
// then matches no request.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    // xcb allocates each reply with malloc, so the caller frees it with free.
    std::free(reply);
    return atom;
}

class CloseRequestFilter final : public QAbstractNativeEventFilter {
public:
    CloseRequestFilter(MainWindow* window, xcb_atom_t protocols, xcb_atom_t deleteWindow)
        : window_(window), protocols_(protocols), deleteWindow_(deleteWindow) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override {
        // Once the main window is destroyed the QPointer reads null, and every event passes
        // through untouched.
        if (eventType != "xcb_generic_event_t" || window_.isNull()) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks events sent with SendEvent, which is how window managers deliver
        // WM_DELETE_WINDOW, so it is masked off before comparing.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* request = static_cast<const xcb_client_message_event_t*>(message);
        if (request->type != protocols_ || request->data.data32[0] != deleteWindow_) return false;
        if (request->window != window_->internalWinId()) return false;
        // Unblocked, Qt delivers the request itself; blocked, it would drop it.
        if (QApplication::activeModalWidget() == nullptr) return false;
        window_->close();
        // True consumes the event, so Qt never sees the request it would drop.
        return true;
    }

private:
    QPointer<MainWindow> window_;
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
};

}  // namespace

void watchX11CloseRequests(MainWindow* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    // One filter at a time: each call removes and deletes the previous filter before installing
    // one for the given window.
    static CloseRequestFilter* filter = nullptr;
    if (filter != nullptr) {
        qApp->removeNativeEventFilter(filter);
        delete filter;
    }
    filter = new CloseRequestFilter(window, internAtom(x11->connection(), "WM_PROTOCOLS"),
                                    internAtom(x11->connection(), "WM_DELETE_WINDOW"));
    qApp->installNativeEventFilter(filter);
}
