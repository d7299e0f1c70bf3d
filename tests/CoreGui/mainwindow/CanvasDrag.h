#pragma once

#include "EditWindow.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

// A left-button drag on the canvas from one world point to another, as the mouse does it: a
// press, four moves with the button held, a release.
inline void dragOnCanvas(EditWindow *canvas, Point2 from, Point2 to)
{
    const Point2 a = canvas->worldToScreen(from);
    const Point2 b = canvas->worldToScreen(to);
    const QPoint pa(qRound(a.x), qRound(a.y)), pb(qRound(b.x), qRound(b.y));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pa);
    for (int k = 1; k <= 4; ++k) {
        const QPoint p = pa + (pb - pa) * k / 4;
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pb);
}
