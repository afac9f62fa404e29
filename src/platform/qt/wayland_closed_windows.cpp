// Menus and boxes on Wayland: closed by hiding, their platform window kept.
#include "platform/qt/wayland_closed_windows.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/qt/application_filter.h"

namespace {
bool inForce = false;
}

bool popupAndDialogWindowsKeptOnClose() { return inForce; }

#if QUENMAR_HOOK_CLOSE_BY_HIDING
namespace {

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

void keepPopupAndDialogWindowsOnClose() {
    installApplicationFilterOnce<CloseByHiding>();
    inForce = true;
}
#endif
