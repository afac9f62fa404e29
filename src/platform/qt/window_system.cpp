// Which window system Qt runs on: asked of Qt's platform plugin by name.
#include "platform/qt/window_system.h"

#include <QGuiApplication>
#include <QLatin1String>

bool isWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool drawsOwnTitleBar() { return isWayland(); }
