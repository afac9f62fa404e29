// A fixed-size window's limits lifted while Qt applies a Wayland configure event.
#include "platform/qt/wayland_configure_limits.h"

#if QUENMAR_HOOK_CONFIGURE_LIMITS
// Private API: Qt applies a compositor's configure event in a queued call on its platform
// window, with no public hook before the new size is set. The call is recognised by its
// method, and the platform window gives its QWindow.
#include <private/qobject_p.h>
#include <qpa/qplatformwindow.h>

#include <QEvent>
#include <QVariant>
#include <QWindow>

#include "platform/qt/application_filter.h"

namespace {

// The window's own fixed size while the compositor has it at another one.
constexpr char HeldSize[] = "quenmarHeldFixedSize";
constexpr char ConfigureSlot[] = "applyConfigure()";

class ConfigureFilter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MetaCall) return false;
        auto* platformWindow = dynamic_cast<QPlatformWindow*>(watched);
        if (platformWindow == nullptr || platformWindow->window() == nullptr) return false;
        if (static_cast<QMetaCallEvent*>(event)->id() != watched->metaObject()->indexOfMethod(ConfigureSlot))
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
        // which a maximised or fullscreen state requires of it. (The window state filter of
        // wayland_fixed_size then asks for the normal state.)
        watched->event(event);
        if (window->size() == fixed) {
            window->setProperty(HeldSize, QVariant());
            window->setMinimumSize(fixed);
            window->setMaximumSize(fixed);
        }
        return true;
    }
};

}  // namespace

bool letConfigureEventsResizeFixedWindows(const QWindow* window) {
    const auto* platformWindow = window != nullptr ? dynamic_cast<const QObject*>(window->handle()) : nullptr;
    if (platformWindow == nullptr || platformWindow->metaObject()->indexOfMethod(ConfigureSlot) < 0) return false;
    installApplicationFilterOnce<ConfigureFilter>();
    return true;
}
#endif
