#pragma once

#include "EditWindow.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

// The canvas pixel over a world point.
inline QPoint screenPoint(EditWindow *canvas, Point2 world)
{
    const Point2 s = canvas->worldToScreen(world);
    return QPoint(qRound(s.x), qRound(s.y));
}

// The pointer moved over the canvas to a world point, with these buttons held.
inline void moveHeld(EditWindow *canvas, Point2 world, Qt::MouseButtons held = Qt::LeftButton)
{
    const QPoint p = screenPoint(canvas, world);
    QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
}

// A left-button drag on the canvas from one world point to another, as the mouse does it: a
// press, four moves with the button held, a release.
inline void dragOnCanvas(EditWindow *canvas, Point2 from, Point2 to)
{
    const QPoint pa = screenPoint(canvas, from), pb = screenPoint(canvas, to);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pa);
    for (int k = 1; k <= 4; ++k) {
        const QPoint p = pa + (pb - pa) * k / 4;
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pb);
}
