/*
 * Sets the lock flag on a filtered list of shapes and puts each former flag back on undo. The
 * constructor fills two parallel lists and then locks or unlocks at once.
 */
#include "UndoChangeShapeLocks.h"

#include "LaserEvent.h"
#include "Shape.h"

UndoChangeShapeLocks::UndoChangeShapeLocks(const QVector<Shape *> &list, bool lockShapes)
    : lock(lockShapes)
{
    for (Shape *s : list) {
        // Skipping duplicates matters as well as skipping nulls: both lists grow together, so
        // index i in one belongs to index i in the other.
        if (!s || s->testUser(Shape::locked) == lock || shapes.contains(s))
            continue;
        shapes.append(s);
        previousStates.append(s->testUser(Shape::locked));
    }
    redo();
}

QString UndoChangeShapeLocks::name() const
{
    return lock ? QStringLiteral("Lock Shapes") : QStringLiteral("Unlock Shapes");
}

void UndoChangeShapeLocks::redo()
{
    for (Shape *s : qAsConst(shapes))
        s->setUser(Shape::locked, lock);
    SendLaserEvent(LE_ShapePropertiesChanged);
    SendLaserEvent(LE_DocumentModified);
}

void UndoChangeShapeLocks::undo()
{
    for (int i = 0; i < shapes.size(); ++i)
        shapes.at(i)->setUser(Shape::locked, previousStates.at(i));
    SendLaserEvent(LE_ShapePropertiesChanged);
    SendLaserEvent(LE_DocumentModified);
}
