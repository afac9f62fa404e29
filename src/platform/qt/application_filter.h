// An application-wide event filter, installed once.
#pragma once

#include <QApplication>
#include <QPointer>

// Installs a `Filter` on the application unless one is already there. Owned by the
// application: it goes with it.
template <class Filter>
void installApplicationFilterOnce() {
    static QPointer<Filter> filter;
    if (!filter.isNull()) return;
    filter = new Filter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}
