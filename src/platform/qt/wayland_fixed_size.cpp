// Fixed-size windows that a compositor maximises: back to normal at once, at their own size.
#include "platform/qt/wayland_fixed_size.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include "platform/qt/application_filter.h"

namespace {

constexpr Qt::WindowStates TakenStates = Qt::WindowMaximized | Qt::WindowFullScreen;

class StateFilter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && (widget->windowState() & TakenStates) &&
            widget->minimumSize() == widget->maximumSize()) {
            // Queued: the state is being applied right now.
            QMetaObject::invokeMethod(widget, [widget] { widget->setWindowState(widget->windowState() & ~TakenStates); },
                                      Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace

void keepFixedSizeWindowsNormal() { installApplicationFilterOnce<StateFilter>(); }
