/*
 * Sets the side count of one polygon, with undo and redo sharing apply() for the write, the
 * invalidation and the events. The constructor applies the new count itself, so it has to read the
 * old one first.
 */
#include "UndoChangePolygonSides.h"

#include "LaserEvent.h"
#include "PolygonShape.h"

UndoChangePolygonSides::UndoChangePolygonSides(PolygonShape *polygon, int sides)
    : m_polygon(polygon), m_newSides(sides)
{
    if (polygon)
        m_oldSides = polygon->sides;
    redo();
}

QString UndoChangePolygonSides::name() const
{
    return QStringLiteral("Set polygon sides");
}

void UndoChangePolygonSides::apply(int sides)
{
    if (!m_polygon)
        return;
    m_polygon->sides = sides;
    m_polygon->invalidate();
    m_polygon->markModified();
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_ShapePropertiesChanged);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

bool UndoChangePolygonSides::mergeWith(UndoNode *previous)
{
    // Other steps share the kind: the class is checked before its shape is read.
    auto *earlier = dynamic_cast<UndoChangePolygonSides *>(previous);
    if (!earlier || earlier->m_polygon != m_polygon)
        return false;
    // Only the start value is taken over: 5 to 6 followed by 6 to 8 becomes 5 to 8.
    m_oldSides = earlier->m_oldSides;
    return true;
}
