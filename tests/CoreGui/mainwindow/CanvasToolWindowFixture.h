#pragma once

#include "LayerWindowFixture.h"

#include "CanvasDrag.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "RectShape.h"

#include <QMouseEvent>
#include <QTest>

// The canvas window with the pointer and shape helpers of the canvas tool tests.
class CanvasToolWindowTest : public CanvasWindowTest
{
protected:
    // A w x h rectangle centred on c, on the first layer.
    RectShape *rectAt(Point2 c, float w, float h)
    {
        auto *r = new RectShape(w, h);
        r->translate(c);
        r->cutSetting = layerCutSetting(0, false);
        CurrentDocument->addShape(r, true);
        return r;
    }
    QPoint at(Point2 world) { return screenPoint(canvas, world); }
    void click(Point2 world, Qt::KeyboardModifiers held = Qt::NoModifier)
    {
        KeyboardModifiers::hold(held);
        QTest::mouseClick(canvas, Qt::LeftButton, held, at(world));
        KeyboardModifiers::release();
    }
    void hover(Point2 world) { moveHeld(canvas, world, Qt::NoButton); }
    // A move to a canvas pixel with these buttons held.
    void moveToPixel(QPoint p, Qt::MouseButtons held = Qt::LeftButton)
    {
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
    }
    void expectBounds(Shape *s, float x0, float y0, float x1, float y1, float tolerance)
    {
        const Rect2 b = s->boundingBox();
        EXPECT_NEAR(b.x, x0, tolerance);
        EXPECT_NEAR(b.y, y0, tolerance);
        EXPECT_NEAR(b.x + b.width, x1, tolerance);
        EXPECT_NEAR(b.y + b.height, y1, tolerance);
    }
};
