/*
 * Clones the shapes once, at construction, and afterwards moves those same clones into and out of
 * the document. One flag tells who holds them: redo works only while the step owns them and undo
 * only while the document does, so a repeated call does nothing. Links between clones are
 * registered after the clones are added and undone before they are removed. Pasting differs from
 * duplicating in the offset, the selection undo restores and the events sent.
 */
#include "UndoDuplicateShapes.h"

#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeList.h"

UndoDuplicateShapes::UndoDuplicateShapes(const QVector<Shape *> &shapes)
    : UndoDuplicateShapes(shapes, Point2(0, 0), false)
{
}

UndoDuplicateShapes::UndoDuplicateShapes(const QVector<Shape *> &shapes, Point2 offset,
                                         bool paste)
    : m_paste(paste)
{
    // Read before the redo below replaces the selection with the copies.
    if (paste)
        previousSelection = CurrentSelectionShapes();
    else
        duplicatedShapes = shapes;
    copy(shapes, offset);
    redo();
}

UndoDuplicateShapes::~UndoDuplicateShapes()
{
    if (ownsCopies)
        cloneMap.unlinkCopies(false);
}

QString UndoDuplicateShapes::name() const
{
    return QStringLiteral("Duplicate selection");
}

void UndoDuplicateShapes::copy(const QVector<Shape *> &shapes, Point2 offset)
{
    cloneMap.document = CurrentDocument;
    QVector<Shape *> list;
    // Null entries are dropped here, so the clone list can be shorter than the input.
    for (Shape *s : shapes) {
        if (s)
            list.append(s);
    }
    cloneMap.cloneAll(list, 0);
    for (Shape *c : qAsConst(cloneMap.copies)) {
        c->setUser(Shape::locked, false);
        c->setUser(Shape::selected, false);
        if (offset != Point2(0, 0))
            c->translate(offset);
    }
    // References are redirected last, when the whole list has been cloned and a reference can find
    // its copy whatever the order of the shapes.
    cloneMap.relinkReferences();
}

void UndoDuplicateShapes::redo()
{
    ProjectDocument *doc = cloneMap.document;
    // Without a document the copies stay with the step rather than being lost.
    if (!doc || !ownsCopies)
        return;
    for (Shape *c : qAsConst(cloneMap.copies))
        doc->addShape(c, true);
    cloneMap.registerLinks();
    ownsCopies = false;
    SetCurrentSelection(cloneMap.copies);
    if (m_paste) {
        SendLaserEvent(LE_LayersChanged);
        SendLaserEvent(LE_DocumentModified);
    } else {
        SendLaserEvent(LE_ShapesModified);
    }
}

void UndoDuplicateShapes::undo()
{
    ProjectDocument *doc = cloneMap.document;
    if (!doc || ownsCopies)
        return;
    for (Shape *owner : qAsConst(cloneMap.linkOwners))
        doc->unlinkShape(owner);
    // The copies leave the selection before they leave the document.
    SetCurrentSelection(m_paste ? previousSelection : duplicatedShapes);
    for (Shape *c : qAsConst(cloneMap.copies))
        doc->removeShape(c, true);
    ownsCopies = true;
    if (m_paste) {
        SendLaserEvent(LE_LayersChanged);
        SendLaserEvent(LE_DocumentModified);
    } else {
        SendLaserEvent(LE_ShapesModified);
    }
}
