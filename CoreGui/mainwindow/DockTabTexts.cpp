#include "DockTabTexts.h"

#include <QChildEvent>
#include <QMainWindow>
#include <QTabBar>

namespace {

// Only the layout's own bars: direct children of the window, not tab bars inside the docks.
void keepWhole(QTabBar *bar)
{
    bar->setElideMode(Qt::ElideNone);
    bar->setUsesScrollButtons(true);
}

} // namespace

DockTabTexts::DockTabTexts(QMainWindow *window) : QObject(window) {}

DockTabTexts *DockTabTexts::install(QMainWindow *window)
{
    auto *watcher = new DockTabTexts(window);
    window->installEventFilter(watcher);
    applyTo(window);
    return watcher;
}

void DockTabTexts::applyTo(QMainWindow *window)
{
    for (QTabBar *bar : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
        keepWhole(bar);
}

bool DockTabTexts::eventFilter(QObject *watched, QEvent *event)
{
    // The layout sets its eliding right after it makes a bar; a bar is polished later, before
    // it is first shown.
    if (event->type() == QEvent::ChildPolished && watched == parent())
        if (auto *bar = qobject_cast<QTabBar *>(static_cast<QChildEvent *>(event)->child()))
            keepWhole(bar);
    return QObject::eventFilter(watched, event);
}
