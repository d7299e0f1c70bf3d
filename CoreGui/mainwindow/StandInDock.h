#pragma once

#include <QDockWidget>
#include <QStringList>

// A dock whose panel arrives later: it has its place, title and toggle in the window, and
// the named push buttons that the window already wires.
class StandInDock : public QDockWidget
{
    Q_OBJECT
public:
    StandInDock(const QString &objectName, const QString &title, const QStringList &buttons, QWidget *parent);
};
