/*
 * Rotates a list of shapes about one centre and keeps each one's earlier transform for undo. The
 * constructor performs the rotation through redo, and m_performed makes redo and undo alternate: a
 * repeated call changes no shape but still sends the events.
 */
#include "UndoRotateShapes.h"

#include "LaserEvent.h"
#include "Shape.h"
#include "TransformRules.h"

UndoRotateShapes::UndoRotateShapes(const QVector<Shape *> &list, float a, Point2 c)
    : centre(c), angle(a), shapes(list)
{
    redo();
}

QString UndoRotateShapes::name() const
{
    return QStringLiteral("Rotate Selection");
}

void UndoRotateShapes::redo()
{
    if (!m_performed) {
        m_performed = true;
        savedTransforms.clear();
        for (Shape *s : qAsConst(shapes)) {
            if (!s || TransformRules::isSkipped(s))
                continue;
            savedTransforms.append(s->transform);
            s->setTransform(TransformRules::rotatedAbout(s->transform, angle, centre));
        }
    }
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void UndoRotateShapes::undo()
{
    if (m_performed) {
        m_performed = false;
        int k = 0;
        for (Shape *s : qAsConst(shapes)) {
            // The skip test has to match the one in redo, because k advances only for shapes that
            // were saved. If the second of three was skipped, the third takes entry 1.
            if (!s || TransformRules::isSkipped(s) || k >= savedTransforms.size())
                continue;
            s->setTransform(savedTransforms.at(k++));
        }
        savedTransforms.clear();
    }
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionGeometryChanged);
}
