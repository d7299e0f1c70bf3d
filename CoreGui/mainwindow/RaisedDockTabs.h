#pragma once

#include <QList>
#include <QPointer>

class QDockWidget;
class QMainWindow;

// The docks on top of their tab groups, raised again after a device change hid and showed some
// of them: a tab group shows another tab when its top one is hidden and keeps it when that comes
// back.
class RaisedDockTabs
{
public:
    explicit RaisedDockTabs(QMainWindow *window);
    // Raises each remembered dock that is still shown in a tab group.
    void restore() const;

private:
    QMainWindow *m_window;
    QList<QPointer<QDockWidget>> m_raised;
};
