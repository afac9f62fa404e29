// Menus and boxes on Wayland before Qt 6.6: closed by hiding, their platform window deleted
// only once Qt's frame callback thread is done with it.
#include "platform/qt/wayland_closed_windows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/qt/application_filter.h"
#include "platform/qt/window_system_hooks.h"

#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
namespace {

// Longer than any stall of a thread between taking a frame callback off the connection and
// taking the window's lock, on a loaded machine.
constexpr int FrameThreadGrace = 1000;

class CloseByHiding final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || !watched->isWindowType()) return false;
        auto* window = static_cast<QWindow*>(watched);
        if (window->type() != Qt::Popup && window->type() != Qt::Dialog) return false;
        QWidget* widget = QWidget::find(window->winId());
        if (widget == nullptr) return false;
        // What closing does to these, short of deleting the platform window: hidden, a menu
        // leaves QApplication's popup stack and its menu bar, a box ends its exec().
        widget->hide();
        event->accept();
        return true;
    }
};

}  // namespace

void keepPopupAndDialogWindowsOnClose() { installApplicationFilterOnce<CloseByHiding>(); }

void retireBox(QWidget* box) {
    if (!isWayland()) {
        delete box;
        return;
    }
    QTimer::singleShot(FrameThreadGrace, box, &QObject::deleteLater);
}
#else
void retireBox(QWidget* box) { delete box; }
#endif
