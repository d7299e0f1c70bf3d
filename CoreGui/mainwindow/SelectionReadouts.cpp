/*
 * Reads the selection's position and size for the number boxes and turns typed values into move,
 * scale and rotate steps. Each edit first asks active(), then works relative to an anchor on the
 * selection's bounds, and returns false without recording when there is nothing to change.
 * resize() and scale() both reduce their input to a factor for scaleBy().
 */
#include "SelectionReadouts.h"

#include "ProjectDocument.h"
#include "Rect2.h"
#include "ShapeList.h"
#include "TextShape.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"
#include "UndoRotateShapes.h"
#include "UndoScaleShapes.h"

namespace {

constexpr float radiansPerDegree = 0.017453292f;

// Mirrors an edge index: 0 and 2 change places, the middle 1 stays.
int swapEdge(int edge)
{
    return edge == 0 ? 2 : edge == 2 ? 0 : edge;
}

} // namespace

bool SelectionReadouts::active() const
{
    return m_context.undo && m_context.selection && m_context.document && *m_context.document
        && m_context.selection->count() > 0;
}

// The anchor is given as seen on screen. With mirrorX set, horizontal edge 0 on screen is edge 2
// in the document, so it is swapped before the bounds are asked.
Point2 SelectionReadouts::anchor(int anchorH, int anchorV) const
{
    if (!m_context.selection)
        return Point2();
    if (m_context.mirrorX)
        anchorH = swapEdge(anchorH);
    if (m_context.mirrorY)
        anchorV = swapEdge(anchorV);
    return m_context.selection->bounds().anchorPoint(anchorH, anchorV);
}

Point2 SelectionReadouts::size() const
{
    if (!m_context.selection)
        return Point2();
    const Rect2 b = m_context.selection->bounds();
    return Point2(b.width, b.height);
}

bool SelectionReadouts::rotate(float degrees, int anchorH, int anchorV)
{
    // Zero is refused so that no empty undo step is recorded. Two mirrored axes cancel out, so
    // only a single one flips the sign below.
    if (!active() || degrees == 0.0f)
        return false;
    // One mirrored axis turns the screen's sense of rotation around.
    if (m_context.mirrorX != m_context.mirrorY)
        degrees = -degrees;
    m_context.undo->addUndo(new UndoRotateShapes(m_context.selection->shapes, degrees * radiansPerDegree,
                                                 anchor(anchorH, anchorV)));
    return true;
}

// Callers check active() first. A factor of 1.5 from the width box gives (1.5, 1), or (1.5, 1.5)
// with the aspect locked.
bool SelectionReadouts::scaleBy(bool xBox, float factor, bool lockAspect, int anchorH, int anchorV)
{
    // A factor of 0 would flatten the selection beyond any later repair: no other width
    // scales back from 0.
    if (factor == 1.0f || factor == 0.0f || !qIsFinite(factor))
        return false;
    Point2 factors(1.0f, 1.0f);
    if (xBox || lockAspect)
        factors.x = factor;
    if (!xBox || lockAspect)
        factors.y = factor;
    m_context.undo->addUndo(new UndoScaleShapes(m_context.selection->shapes, factors, anchor(anchorH, anchorV)));
    return true;
}

bool SelectionReadouts::resize(bool xBox, float valueMm, bool lockAspect, int anchorH, int anchorV)
{
    if (!active())
        return false;
    const Point2 current = size();
    const float extent = xBox ? current.x : current.y;
    // A vertical line has no width to scale from, and this also prevents a division by zero.
    // Otherwise 50 mm set to 75 gives a factor of 1.5.
    if (extent == 0.0f)
        return false;
    return scaleBy(xBox, valueMm / extent, lockAspect, anchorH, anchorV);
}

bool SelectionReadouts::scale(bool xBox, float percent, bool lockAspect, int anchorH, int anchorV)
{
    if (!active())
        return false;
    return scaleBy(xBox, percent / 100.0f, lockAspect, anchorH, anchorV);
}

bool SelectionReadouts::moveTo(bool xBox, float valueMm, int anchorH, int anchorV)
{
    if (!active())
        return false;
    const Point2 a = anchor(anchorH, anchorV);
    const float current = xBox ? a.x : a.y;
    if (valueMm == current)
        return false;
    // The box holds a position, the step wants a distance: an anchor at 10 sent to 25 moves by 15
    // on that axis and 0 on the other.
    const Point2 offset = xBox ? Point2(valueMm - current, 0.0f) : Point2(0.0f, valueMm - current);
    m_context.undo->addUndo(new UndoMoveShapes(m_context.selection->shapes, offset));
    return true;
}

QVector<TextShape *> SelectionReadouts::textsToFollow(bool idle) const
{
    QVector<TextShape *> texts;
    const ShapeList *selection = m_context.selection;
    if (!idle || !selection || selection->shapes.isEmpty())
        return texts;
    for (Shape *shape : selection->shapes) {
        // One shape that is not text empties the whole answer, so a mixed selection yields no
        // texts.
        if (!shape || shape->type() != Shape::Kind_Text)
            return {};
        texts.append(static_cast<TextShape *>(shape));
    }
    return texts;
}
