// Telling Qt which window has the keyboard, as a platform plugin does.
#pragma once

#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// Tells Qt that `window` has the keyboard: through the queue the window system's events take,
// or at once (`Delivery`). Qt 6.4 calls this handleWindowActivated; newer Qt names it
// handleFocusWindowChanged.
template <typename Delivery = QWindowSystemInterface::DefaultDelivery, typename Interface = QWindowSystemInterface>
void giveFocusTo(QWindow* window) {
    if constexpr (requires { Interface::handleFocusWindowChanged(window, Qt::ActiveWindowFocusReason); })
        Interface::template handleFocusWindowChanged<Delivery>(window, Qt::ActiveWindowFocusReason);
    else
        Interface::template handleWindowActivated<Delivery>(window, Qt::ActiveWindowFocusReason);
}
