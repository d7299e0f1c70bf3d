/*
 * Remembers which docks lie on top of their tab groups when it is constructed; restore() later
 * raises those that are still shown and tabbed.
 */
#include "RaisedDockTabs.h"

#include <QDockWidget>
#include <QMainWindow>

namespace {

bool inTabGroup(QMainWindow *window, QDockWidget *dock)
{
    return dock->isVisible() && !dock->isFloating() && !window->tabifiedDockWidgets(dock).isEmpty();
}

} // namespace

RaisedDockTabs::RaisedDockTabs(QMainWindow *window)
    : m_window(window)
{
    // A window not shown has no visible regions to judge by, so the list stays empty.
    if (!window || !window->isVisible())
        return;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>())
        // A tab under another one is shown but covered: its visible region is empty.
        if (dock->parentWidget() == window && inTabGroup(window, dock) && !dock->visibleRegion().isEmpty())
            m_raised.append(dock);
}

void RaisedDockTabs::restore() const
{
    // The QPointer reads null once its dock is deleted.
    for (const QPointer<QDockWidget> &dock : m_raised)
        if (dock && inTabGroup(m_window, dock))
            dock->raise();
}
