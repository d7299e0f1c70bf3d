#pragma once

#include <QString>
#include <QVector>

class QObject;

// What one named control of the window shows: visible and enabled each set or left alone (-1),
// and a new text when one is given. The window's fitting services answer in rows of these.
struct ControlState
{
    QString name;
    int visible = -1;
    int enabled = -1;
    QString text;
    int checked = -1;
};

using ControlStates = QVector<ControlState>;

// Applies rows to the widgets and actions below root found by object name; a row naming
// nothing there is skipped, so a control that arrives later needs no change here.
void applyControlStates(QObject *root, const ControlStates &rows);
// The row for name, or null.
const ControlState *findControlState(const ControlStates &rows, const QString &name);
