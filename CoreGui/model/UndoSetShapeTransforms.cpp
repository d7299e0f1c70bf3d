/*
 * Assigns a given transform to each shape and remembers the one it replaces. The constructor
 * records the old transforms before applying the new ones; redo and undo then call the same apply
 * with one list or the other.
 */
#include "UndoSetShapeTransforms.h"

#include "GroupShape.h"
#include "LaserEvent.h"
#include "Shape.h"

#include <QSet>

#include <algorithm>

UndoSetShapeTransforms::UndoSetShapeTransforms(const QVector<Shape *> &list,
                                               const QVector<Transform2> &transforms,
                                               const QString &name)
    : newTransforms(transforms),
      stepName(name.isEmpty() ? QStringLiteral("Set shape positions") : name)
{
    const int n = std::min(list.size(), transforms.size());
    // Cut to the shorter length, so that shapes, newTransforms and oldTransforms share one index.
    newTransforms.resize(n);
    for (int i = 0; i < n; ++i) {
        shapes.append(list.at(i));
        // A null shape still gets a placeholder, which keeps the later entries aligned.
        oldTransforms.append(list.at(i) ? list.at(i)->transform : Transform2());
    }
    apply(newTransforms);
}

void UndoSetShapeTransforms::apply(const QVector<Transform2> &transforms)
{
    QSet<Shape *> tops;
    for (int i = 0; i < shapes.size(); ++i) {
        Shape *s = shapes.at(i);
        if (!s)
            continue;
        s->setTransform(transforms.at(i));
        // Climbs to the outermost parent, which is the shape itself when it has none. Three
        // members of one group leave a single entry in the set, and it is invalidated after the
        // last transform is in place.
        Shape *top = s;
        while (top->parent)
            top = top->parent;
        tops.insert(top);
    }
    for (Shape *top : qAsConst(tops))
        top->invalidate();
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_ShapesModified);
}

void UndoSetShapeTransforms::redo()
{
    apply(newTransforms);
}

void UndoSetShapeTransforms::undo()
{
    apply(oldTransforms);
}
