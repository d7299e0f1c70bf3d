#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// Turns the mouse wheel over the middle of a widget by whole notches (negative: towards the
// user, which scrolls a list down and steps a number down), sent straight to it.
inline void turnWheel(QWidget *widget, int notches)
{
    const QPoint at = widget->rect().center();
    QWheelEvent turn(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &turn);
}
