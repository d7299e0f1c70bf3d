/*
 * Clones each given shape, mirrors the clone and adds it to the document that was current at
 * construction. holdsCopies is true while the copies are outside the document; it decides whether
 * the destructor deletes them, and keeps redo and undo from running twice in a row.
 */
#include "UndoMirrorShapes.h"

#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"

UndoMirrorShapes::UndoMirrorShapes(const QVector<Shape *> &shapes, const Transform2 &mirror)
    : m_document(CurrentDocument)
{
    for (Shape *s : shapes) {
        // Null entries are passed over, so copies can be shorter than the given list.
        if (!s)
            continue;
        Shape *copy = s->clone();
        // Only the clone's transform is combined with the mirror.
        copy->setTransform(copy->transform * mirror);
        copies.append(copy);
    }
    redo();
}

UndoMirrorShapes::~UndoMirrorShapes()
{
    if (holdsCopies)
        qDeleteAll(copies);
}

QString UndoMirrorShapes::name() const
{
    return QStringLiteral("Mirror Selection");
}

void UndoMirrorShapes::redo()
{
    // Without a document the copies stay with the step rather than being lost.
    if (!m_document || !holdsCopies)
        return;
    for (Shape *copy : qAsConst(copies))
        m_document->addShape(copy, true);
    holdsCopies = false;
    SendLaserEvent(LE_ShapesModified);
}

void UndoMirrorShapes::undo()
{
    if (!m_document || holdsCopies)
        return;
    for (Shape *copy : qAsConst(copies))
        m_document->removeShape(copy, true);
    holdsCopies = true;
    SendLaserEvent(LE_ShapesModified);
}
