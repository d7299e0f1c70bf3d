/*
 * Shears shapes about a common centre and saves their transforms for undo. The constructor applies
 * the shear through redo, and m_performed keeps a second redo from shearing twice or from
 * overwriting the saved state. A repeated redo or undo still sends both events.
 */
#include "UndoShearShapes.h"

#include "LaserEvent.h"
#include "Shape.h"
#include "TransformRules.h"

UndoShearShapes::UndoShearShapes(const QVector<Shape *> &list, Point2 k, Point2 c)
    : factors(k), centre(c), shapes(list)
{
    redo();
}

QString UndoShearShapes::name() const
{
    return QStringLiteral("Shear Selection");
}

void UndoShearShapes::redo()
{
    if (!m_performed) {
        m_performed = true;
        savedTransforms.clear();
        savedTabs.clear();
        // One matrix serves all the shapes; appliedAbout brings in the centre for each.
        Transform2 shear;
        shear.setShear(factors);
        for (Shape *s : qAsConst(shapes)) {
            if (!s || TransformRules::isSkipped(s))
                continue;
            savedTransforms.append(s->transform);
            s->setTransform(TransformRules::appliedAbout(s->transform, shear, centre));
            // Taken once the sheared transform is set, so undo gives these positions back before
            // it restores the old transform.
            savedTabs.append(s->tabPositions(false, false));
        }
    }
    SendLaserEvent(LE_ShapePropertiesChanged);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void UndoShearShapes::undo()
{
    if (m_performed) {
        m_performed = false;
        int k = 0;
        for (Shape *s : qAsConst(shapes)) {
            // Both saved lists are indexed by k, which moves on only for shapes that redo did not
            // skip.
            if (!s || TransformRules::isSkipped(s) || k >= savedTransforms.size())
                continue;
            TransformRules::restoreManualTabs(s, savedTabs.at(k));
            s->setTransform(savedTransforms.at(k++));
        }
        savedTransforms.clear();
        savedTabs.clear();
    }
    SendLaserEvent(LE_ShapePropertiesChanged);
    SendLaserEvent(LE_SelectionGeometryChanged);
}
