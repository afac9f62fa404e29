// Menus and boxes on Wayland before Qt 6.6: closed by hiding, their platform window deleted
// only once Qt's frame callback thread is done with it.
#pragma once

#include <QtGlobal>

class QWidget;

#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
// Qt closes a menu or a box through QWindow::close(), which deletes its platform window at
// once. Qt's Wayland plugin in 6.4 handles a surface's frame callback on a thread of its own
// and takes the window's lock only partway through, so a window that closes just as its
// frame callback arrives (a menu command typed ahead, a box closed right after it redrew)
// is deleted under that thread: it then locks and signals freed memory ("QMutex: destroying
// locked mutex", "QWaitCondition::wakeAll(): mutex lock failure"), and the program may stop
// answering. From here on the close request of a popup or a dialog hides its widget
// instead, as the close would have, and its platform window stays: a menu's for the next
// time it opens, a box's until retireBox. Public API: an application event filter.
// (Qt's later code takes the lock before it touches the callback; which version first did
// is not pinned down here, so 6.5 is covered too.)
void keepPopupAndDialogWindowsOnClose();
#endif

// Deletes `box`, a closed box: on Wayland before Qt 6.6 a second later, when Qt's frame
// callback thread has long let go of its window; elsewhere at once.
void retireBox(QWidget* box);
