/*
 * Keeps the document's top-level order as two snapshots, one from before the move and one from
 * after, and lets undo and redo put the matching snapshot back instead of working the move out
 * again. The constructor filters the given shapes, moves them and fills both snapshots, so the
 * step is already in effect when it returns. If no shape can move, both snapshots stay empty, and
 * undo and redo only send the event.
 */
#include "UndoChangeDrawOrder.h"

#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapePlace.h"

#include <QSet>

UndoChangeDrawOrder::UndoChangeDrawOrder(const QVector<Shape *> &list, bool fwd, bool end)
    : forward(fwd), toEnd(end), m_document(CurrentDocument)
{
    if (!m_document)
        return;
    for (Shape *s : list) {
        if (!isTopLevelIn(m_document, s) || m_given.contains(s))
            continue;
        // Recorded before the test for a free place: move() must also know the given shapes that
        // are already at the end, or their neighbours would step over them.
        m_given.insert(s);
        if (forward ? s->next != nullptr : s->prev != nullptr)
            shapes.append(s);
    }
    if (!shapes.isEmpty()) {
        m_before = currentOrder();
        move();
        m_after = currentOrder();
    }
    SendLaserEvent(LE_ShapesModified);
}

QString UndoChangeDrawOrder::name() const
{
    return forward ? QStringLiteral("Move selection forward")
                   : QStringLiteral("Move selection back");
}

QVector<Shape *> UndoChangeDrawOrder::currentOrder() const
{
    QVector<Shape *> out;
    for (Shape *s = m_document->firstShape(); s; s = s->nextShape())
        out.append(s);
    return out;
}

void UndoChangeDrawOrder::applyOrder(const QVector<Shape *> &order)
{
    Shape *after = nullptr;
    for (Shape *s : order) {
        if (!isTopLevelIn(m_document, s))
            continue;
        // Shapes that already follow the right predecessor stay linked. Going from A B C to B A C,
        // only B is taken out and put first; A and C then match.
        if (s->prevShape() != after) {
            m_document->removeShape(s, false);
            m_document->insertShapeAfter(s, false, after);
        }
        after = s;
    }
}

void UndoChangeDrawOrder::move()
{
    const QVector<Shape *> order = currentOrder();
    QVector<Shape *> moved;   // in drawing order
    for (Shape *s : order) {
        if (shapes.contains(s))
            moved.append(s);
    }
    if (toEnd) {
        // All the way: the moved shapes keep their drawing order among themselves.
        for (Shape *s : qAsConst(moved))
            m_document->removeShape(s, false);
        // Read after the removals, so the anchor is not a moved shape. A null anchor starts the
        // moved shapes at the very back.
        Shape *after = forward ? m_document->lastShape() : nullptr;
        for (Shape *s : qAsConst(moved)) {
            m_document->insertShapeAfter(s, false, after);
            after = s;
        }
        return;
    }
    // One place: a shape steps over a neighbour that is not moved along; a run of given
    // neighbours follows its leader as a block, and a run that meets the end stays.
    if (forward) {
        // The frontmost shape goes first to clear the way for those behind it. With A B C D and B,
        // C given, C steps over D, then B does too, giving A D B C.
        for (int i = moved.size() - 1; i >= 0; --i) {
            Shape *s = moved.at(i);
            Shape *next = s->nextShape();
            if (!next || m_given.contains(next))
                continue;
            m_document->removeShape(s, false);
            m_document->insertShapeAfter(s, false, next);
        }
        return;
    }
    for (Shape *s : qAsConst(moved)) {
        Shape *before = s->prevShape();
        if (!before || m_given.contains(before))
            continue;
        m_document->removeShape(s, false);
        m_document->insertShapeAfter(s, false, before->prevShape());
    }
}

void UndoChangeDrawOrder::redo()
{
    if (m_document && !m_after.isEmpty())
        applyOrder(m_after);
    SendLaserEvent(LE_ShapesModified);
}

void UndoChangeDrawOrder::undo()
{
    if (m_document && !m_before.isEmpty())
        applyOrder(m_before);
    SendLaserEvent(LE_ShapesModified);
}
