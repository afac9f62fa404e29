// Menus and boxes on Wayland: closed by hiding, their platform window kept for as long as
// Qt's frame callback thread may still use it.
#pragma once

#include <QtGlobal>

// The Qt versions this hook is compiled for; window_system_hooks.cpp says why.
#define QUENMAR_HOOK_CLOSE_BY_HIDING (QT_VERSION < QT_VERSION_CHECK(6, 6, 0))

// Qt closes a menu or a box through QWindow::close(), which deletes its platform window at
// once. Qt's Wayland plugin in 6.4 handles a surface's frame callback on a thread of its own
// and takes the window's lock only partway through, so a window that closes just as its
// frame callback arrives (a menu command typed ahead, a box closed right after it redrew)
// is deleted under that thread: it then locks and signals freed memory ("QMutex: destroying
// locked mutex", "QWaitCondition::wakeAll(): mutex lock failure"), and the program may stop
// answering. From here on the close request of a popup or a dialog hides its widget
// instead, as the close would have, and its platform window stays: a menu's for the next
// time it opens, a box's until the box is deleted (message_boxes.cpp, which waits while
// this is in force). Public API: an application event filter. Only where
// QUENMAR_HOOK_CLOSE_BY_HIDING holds.
void keepPopupAndDialogWindowsOnClose();

// True once keepPopupAndDialogWindowsOnClose has been installed: a closed box's platform
// window may still be in the frame callback thread's hands, and the box must outlive it.
bool popupAndDialogWindowsKeptOnClose();
