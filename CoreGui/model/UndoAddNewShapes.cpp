#include "UndoAddNewShapes.h"

#include "ArrayMembership.h"
#include "ArrayShape.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeList.h"
#include "ShapePlace.h"

#include <QCoreApplication>
#include <QSet>

UndoAddNewShapes::UndoAddNewShapes(const QVector<Shape *> &list, Shape *arrayShape)
    : array(arrayShape), m_document(CurrentDocument)
{
    QSet<Shape *> seen;
    for (Shape *s : list) {
        if (!s || seen.contains(s) || !isFree(m_document, s))
            continue;
        seen.insert(s);
        shapes.append(s);
    }
    redo();
}

UndoAddNewShapes::UndoAddNewShapes(Shape *shape, Shape *arrayShape)
    : UndoAddNewShapes(QVector<Shape *>{shape}, arrayShape)
{
}

UndoAddNewShapes::~UndoAddNewShapes()
{
    if (ownsShapes)
        qDeleteAll(shapes);
}

QString UndoAddNewShapes::name() const
{
    return QCoreApplication::translate("UndoAddNewShapes", "Add new shapes",
                                       "undo name for 'Add new shapes'");
}

ArrayShape *UndoAddNewShapes::givenArray() const
{
    return asArray(array);
}

void UndoAddNewShapes::redo()
{
    // Without a document the shapes stay with the step rather than being lost.
    if (!m_document || !ownsShapes)
        return;
    ArrayShape *target = givenArray();
    QVector<ArrayShape *> rejoined;
    for (Shape *s : qAsConst(shapes)) {
        if (!array) {
            if (ArrayShape *own = asArray(s->ownerArray)) {
                own->addSource(s, true);
                if (!rejoined.contains(own))
                    rejoined.append(own);
            }
        } else if (!target) {
            s->ownerArray = array;
        }
        m_document->addShape(s, true);
    }
    if (target)
        target->addSources(shapes);
    else if (array)
        array->invalidate();
    for (ArrayShape *own : qAsConst(rejoined))
        own->attachSources();
    ownsShapes = false;
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}

void UndoAddNewShapes::undo()
{
    if (!m_document || ownsShapes)
        return;
    ArrayShape *target = givenArray();
    for (Shape *s : qAsConst(shapes)) {
        if (array) {
            if (target)
                target->removeSource(s, true);
            s->ownerArray = nullptr;
        } else if (ArrayShape *own = asArray(s->ownerArray)) {
            // The reference stays, so redo knows which array to rejoin; while out of the
            // document the shape is no source, and the array copies nothing the step owns.
            own->removeSource(s, true);
        }
        m_document->removeShape(s, true);
        // Left selected, a shape out of the document would dangle in the selection once the
        // step that owns it is deleted; dropped in place, as the other selection-keeping steps do.
        if (CurrentSelection)
            CurrentSelection->remove(s);
    }
    if (array && !target)
        array->invalidate();
    ownsShapes = true;
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}
