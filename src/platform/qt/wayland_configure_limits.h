// A fixed-size window's limits lifted while Qt applies a Wayland configure event.
#pragma once

#include <QtGlobal>

class QWindow;

// The Qt versions this hook is compiled for; window_system_hooks.cpp says why.
#define QUENMAR_HOOK_CONFIGURE_LIMITS (QT_VERSION < QT_VERSION_CHECK(6, 7, 0))

// A window a compositor maximises or makes fullscreen must take exactly the size it is told
// (wayland_fixed_size.h). Before Qt 6.7, Qt keeps a fixed-size window at its size whatever
// a configure event says. From here on the limits of a fixed-size window are lifted while
// Qt applies each configure event on Wayland, and put back once the window has its own size
// again. False, and nothing done, when `window`'s platform window lacks the slot by which
// the configure events are recognised. Only where QUENMAR_HOOK_CONFIGURE_LIMITS holds.
bool letConfigureEventsResizeFixedWindows(const QWindow* window);
