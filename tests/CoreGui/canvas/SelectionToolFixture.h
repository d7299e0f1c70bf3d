/*
 * Drives the selection tool through real Qt events sent to the canvas, so a test covers the path
 * from widget pixel to tool. World points go through at() and then mouse(), which adds the current
 * modifiers. Shapes are added to the fixture's document, select() sets the selection directly, and
 * handle() finds what the tool offers for it.
 */
#pragma once

#include "CanvasFixture.h"
#include "DocumentFixtures.h"
#include "KeyboardModifiers.h"
#include "ProjectFileFixtures.h"
#include "SelectionTool.h"

#include <QKeyEvent>
#include <QMouseEvent>

// The canvas of CanvasTest with the program's palette and the selection tool in place; the
// pointer is given in world millimetres and sent as the nearest widget pixel.
class SelectionToolTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        // The base set-up must come first, as it provides the canvas. The calls the host gathered
        // up to here are then dropped, so tests see only their own.
        canvas->setTool(1);
        host.take();
    }

    void TearDown() override
    {
        KeyboardModifiers::release();
        CanvasTest::TearDown();
    }

    // Null while another kind of tool is active.
    SelectionTool *tool() const { return dynamic_cast<SelectionTool *>(canvas->tool()); }

    QPoint at(Point2 world) const
    {
        // Rounding moves a point by up to half a pixel on each axis, so tolerances on dragged
        // results must allow for that.
        const Point2 s = canvas->worldToScreen(world);
        return QPoint(qRound(s.x), qRound(s.y));
    }

    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(pos), canvas->mapToGlobal(pos), button, buttons,
                      KeyboardModifiers::current());
        QCoreApplication::sendEvent(canvas.get(), &e);
    }
    void pressAt(QPoint pos) { mouse(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
    // Qt reports no causing button for a move, only the held ones; a release names its button but
    // no longer counts it as held.
    void dragTo(QPoint pos) { mouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void releaseAt(QPoint pos) { mouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }
    void press(Point2 w) { pressAt(at(w)); }
    void drag(Point2 w) { dragTo(at(w)); }
    void release(Point2 w) { releaseAt(at(w)); }
    void click(Point2 w)
    {
        press(w);
        release(w);
    }
    // A press, a move half way, a move to the end and the release there.
    void dragAlong(Point2 from, Point2 to)
    {
        press(from);
        drag(Point2((from.x + to.x) / 2, (from.y + to.y) / 2));
        drag(to);
        release(to);
    }

    bool key(QEvent::Type type, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(type, k, mods);
        QCoreApplication::sendEvent(canvas.get(), &e);
        // A QKeyEvent starts out accepted, so false means that a receiver explicitly ignored it.
        return e.isAccepted();
    }

    RectShape *addRect(float x, float y, float w, float h, TestLayer *on = nullptr)
    {
        RectShape *r = rectOn(on ? on : &layer, x, y, w, h);
        doc.addShape(r, false);
        return r;
    }

    void select(const QVector<Shape *> &shapes)
    {
        selection.assign(shapes);
        // Assigning the selection bypasses the tool, so its handles are rebuilt here; otherwise
        // handle() could search those of the previous selection.
        if (SelectionTool *t = tool())
            t->rebuildHandles(false);
    }

    // Negative bits match any side, and the first match in list order wins. Null if there is none.
    // The selection tool must be active.
    const SelectionHandle *handle(int kind, int bits = -1) const
    {
        for (const SelectionHandle &h : tool()->handles())
            if (h.kind == kind && (bits < 0 || h.bits == bits))
                return &h;
        return nullptr;
    }

    int undoCount() const { return GlobalUndoManager.undoList.count; }

    QStringList callsStarting(const QString &prefix)
    {
        QStringList out;
        // Takes all of the host's calls, not just the matching ones, so a test that needs two
        // prefixes should not ask twice.
        for (const QString &c : host.take())
            if (c.startsWith(prefix))
                out << c;
        return out;
    }

    TestLayers palette;
    TestLayer layer{0};
};

inline void expectBox(Shape *s, Rect2 expected, float tol)
{
    const Rect2 b = s->boundingBox();
    EXPECT_NEAR(b.x, expected.x, tol);
    EXPECT_NEAR(b.y, expected.y, tol);
    EXPECT_NEAR(b.width, expected.width, tol);
    EXPECT_NEAR(b.height, expected.height, tol);
}
