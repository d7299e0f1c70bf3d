#pragma once

#include <QList>
#include <QPointer>

class QDockWidget;

// Toggle Side Panels: hides the visible docks and shows exactly those again, the docks that
// were on top of their tab groups first and the ones covered behind a tab after them.
class SidePanels
{
public:
    // docks in hiding order: Move, Console, Laser Files, Variable Text, Shape Properties,
    // Camera, Art Browser, Cut Library, Laser, Cuts.
    void setVisible(bool visible, const QList<QDockWidget *> &docks);
    bool hidden() const { return m_hidden; }
    int hiddenCount() const { return m_hiddenPanels.size(); }

private:
    bool m_hidden = false;
    QList<QPointer<QDockWidget>> m_hiddenPanels;
};
