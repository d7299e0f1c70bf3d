/*
 * Sets the corner radius of one rectangle, with undo and redo sharing apply() for the write, the
 * invalidation and the events. The constructor applies the new radius itself, so it has to read
 * the old one first.
 */
#include "UndoChangeRectCornerRadius.h"

#include "LaserEvent.h"
#include "RectShape.h"

UndoChangeRectCornerRadius::UndoChangeRectCornerRadius(RectShape *rect, float radius)
    : m_rect(rect), m_newRadius(radius)
{
    if (rect)
        m_oldRadius = rect->cornerRadius;
    redo();
}

QString UndoChangeRectCornerRadius::name() const
{
    // Only an exact zero counts as clearing; a tiny radius is still named as set.
    return m_newRadius == 0.0f ? QStringLiteral("Clear corner radius")
                               : QStringLiteral("Set corner radius");
}

void UndoChangeRectCornerRadius::apply(float radius)
{
    if (!m_rect)
        return;
    m_rect->cornerRadius = radius;
    m_rect->invalidate();
    m_rect->markModified();
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_ShapePropertiesChanged);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

bool UndoChangeRectCornerRadius::mergeWith(UndoNode *previous)
{
    // Other steps share the kind: the class is checked before its shape is read.
    auto *earlier = dynamic_cast<UndoChangeRectCornerRadius *>(previous);
    if (!earlier || earlier->m_rect != m_rect)
        return false;
    // Keeps its own new radius: 0 to 2 followed by 2 to 5 undoes straight to 0.
    m_oldRadius = earlier->m_oldRadius;
    return true;
}
