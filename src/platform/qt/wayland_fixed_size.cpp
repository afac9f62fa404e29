// Lets a fixed-size window follow the size a Wayland compositor insists on, then go back.
#include "platform/qt/wayland_fixed_size.h"

// Private API: Qt applies a compositor's configure event in a queued call on its platform
// window, with no public hook before the new size is set. The call is recognised by its
// method, and the platform window gives its QWindow.
#include <private/qobject_p.h>
#include <qpa/qplatformwindow.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>
#include <QWindow>

namespace {

// The window's own fixed size while the compositor has it at another one.
constexpr char HeldSize[] = "quenmarHeldFixedSize";

class ConfigureFilter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MetaCall) return false;
        auto* platformWindow = dynamic_cast<QPlatformWindow*>(watched);
        if (platformWindow == nullptr || platformWindow->window() == nullptr) return false;
        if (static_cast<QMetaCallEvent*>(event)->id() != watched->metaObject()->indexOfMethod("applyConfigure()"))
            return false;
        QWindow* window = platformWindow->window();

        QSize fixed = window->property(HeldSize).toSize();
        if (!fixed.isValid()) {
            // The first configure maps the window: its limits must reach the compositor with
            // it (sway floats a fixed-size window), and no compositor maximises before it.
            const QSize minimum = window->minimumSize();
            if (!window->isExposed() || minimum.isEmpty() || minimum != window->maximumSize()) return false;
            fixed = minimum;
            window->setProperty(HeldSize, fixed);
            window->setMinimumSize(QSize(0, 0));
            window->setMaximumSize(QSize(QWINDOWSIZE_MAX, QWINDOWSIZE_MAX));
        }
        // Applied now, with no limits in the way: the window takes the size it is told,
        // which a maximised or fullscreen state requires of it.
        watched->event(event);
        if (window->size() == fixed) {
            window->setProperty(HeldSize, QVariant());
            window->setMinimumSize(fixed);
            window->setMaximumSize(fixed);
        } else {
            // Another size: the compositor has maximised the window or made it fullscreen.
            // Asked to be normal again, it gets its own size back in the next configure.
            window->setWindowStates(Qt::WindowNoState);
        }
        return true;
    }
};

}  // namespace

void keepFixedSizeWindowsValidOnWayland() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    static QPointer<ConfigureFilter> filter;
    if (!filter.isNull()) return;
    // Owned by the application: it goes with it.
    filter = new ConfigureFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}
