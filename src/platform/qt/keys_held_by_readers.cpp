// Keys that Qt's AT-SPI bridge held for a screen reader, handed back after a menu opened.
//
// While a reader listens, Qt's bridge takes every key press and release away from the
// program, asks the accessibility registry whether a reader wants it (a D-Bus round trip),
// and then posts a copy to the window the key came to. A menu's access key does not wait:
// Alt+F is a shortcut, which Qt matches before the bridge sees any key, so the menu opens at
// once. The Alt press that came before it is still held then; handed back a moment later,
// it reaches the window while the menu is open, and Qt gives it to the menu, which closes
// on an Alt press. Alt+F, S then opens the menu for a few milliseconds and the S reaches
// the board. Such a press is dropped here: an Alt press handed back to a window while a
// menu is open, when no Alt press has come from the keyboard since that menu opened, was
// pressed before it. A fresh Alt press in an open menu still closes it.
//
// The bridge's copy is not spontaneous and goes to the window (QWindow) itself; nothing else
// sends a window a key that way. Each Alt press from the keyboard shows first as the
// spontaneous shortcut check Qt makes before the key itself (ShortcutOverride), which the
// bridge does not hold.
#include "platform/qt/keys_held_by_readers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include "platform/qt/application_filter.h"

namespace {

class AltPressesHeldPastAMenu final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (event->spontaneous() && watched->isWindowType() && isAlt(event)) ++altPresses_;
            return false;
        case QEvent::Show:
            if (qobject_cast<QMenu*>(watched) != nullptr) altPressesAtMenu_ = altPresses_;
            return false;
        case QEvent::KeyPress:
            return !event->spontaneous() && watched->isWindowType() && isAlt(event) &&
                   QApplication::activePopupWidget() != nullptr && altPresses_ == altPressesAtMenu_;
        default:
            return false;
        }
    }

private:
    static bool isAlt(const QEvent* event) { return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Alt; }

    unsigned altPresses_ = 0;        // from the keyboard, since the start
    unsigned altPressesAtMenu_ = 0;  // when the last menu opened
};

}  // namespace

void dropAltPressesHeldPastAMenu() { installApplicationFilterOnce<AltPressesHeldPastAMenu>(); }
