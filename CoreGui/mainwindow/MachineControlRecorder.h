#pragma once

#include <QObject>
#include <QStringList>

// Takes the Move dock's button signals until the machine-control object exists: it records
// each call by name ("JogXPos_pressed", "HomeXY_clicked", ...) and moves nothing.
class MachineControlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit MachineControlRecorder(QObject *parent) : QObject(parent) {}
    // Connects the dock's buttons by their object names, in the window's order.
    void wire(QObject *dock);
    QStringList calls;
};
