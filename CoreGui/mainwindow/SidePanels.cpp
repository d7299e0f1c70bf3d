#include "SidePanels.h"

#include <QDockWidget>

void SidePanels::setVisible(bool visible, const QList<QDockWidget *> &docks)
{
    if (visible) {
        const auto panels = m_hiddenPanels;
        m_hiddenPanels.clear();
        for (const QPointer<QDockWidget> &dock : panels)
            if (dock)
                dock->show();
        m_hidden = false;
        return;
    }
    QList<QPointer<QDockWidget>> list;
    for (QDockWidget *dock : docks) {
        if (!dock || !dock->isVisible())
            continue;
        // A dock behind another's tab is visible but shows nothing; shown last, it does not
        // end up covering the tab that was on top.
        if (dock->visibleRegion().isEmpty())
            list.append(dock);
        else
            list.prepend(dock);
    }
    for (const QPointer<QDockWidget> &dock : list)
        dock->hide();
    m_hiddenPanels.append(list);
    m_hidden = true;
}
