/*
 * Adds a set of shapes to the document and takes them out again, with ownership following the
 * state. The constructor filters the list, collects the links and runs redo, which adds the shapes
 * before it fills the array and makes the links. Undo releases the links first, then takes each
 * shape out of the array and the document. ownsShapes keeps either direction from running twice in
 * a row.
 */
#include "UndoImportShape.h"

#include "ArrayShape.h"
#include "GroupShape.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeList.h"
#include "ShapePlace.h"

#include <QSet>

UndoImportShape::UndoImportShape(const QVector<Shape *> &list, const QString &name,
                                 ArrayShape *arrayShape)
    : stepName(name), array(arrayShape), m_document(CurrentDocument)
{
    QSet<Shape *> seen;
    for (Shape *s : list) {
        // A repeated shape would be added twice and later deleted twice, so only its first
        // occurrence counts. The isFree test applies only when there is a document.
        if (!s || seen.contains(s) || (m_document && !isFree(m_document, s)))
            continue;
        seen.insert(s);
        shapes.append(s);
        collectPairs(s);
    }
    redo();
}

UndoImportShape::UndoImportShape(Shape *shape, const QString &name, ArrayShape *arrayShape)
    : UndoImportShape(QVector<Shape *>{shape}, name, arrayShape)
{
}

UndoImportShape::~UndoImportShape()
{
    // This also covers a step made without a document, whose shapes were never added.
    if (ownsShapes)
        qDeleteAll(shapes);
}

// Descends into groups so that links of nested shapes are recorded too. Each pair is found from
// the used shape, through its usedBy pointer.
void UndoImportShape::collectPairs(Shape *s)
{
    if (s->testUser(Shape::linkedPartner) && s->usedBy)
        linkPairs.append(qMakePair(s->usedBy, s));
    if (s->type() != Shape::Kind_Group)
        return;
    for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = c->nextShape())
        collectPairs(c);
}

void UndoImportShape::redo()
{
    // Without a document the shapes stay with the step rather than being lost.
    if (!m_document || !ownsShapes)
        return;
    for (Shape *s : qAsConst(shapes))
        m_document->addShape(s, true);
    if (array)
        array->addSources(shapes);
    for (const auto &pair : qAsConst(linkPairs))
        m_document->linkShapes(pair.first, pair.second);
    ownsShapes = false;
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}

void UndoImportShape::undo()
{
    if (!m_document || ownsShapes)
        return;
    for (const auto &pair : qAsConst(linkPairs))
        m_document->unlinkShape(pair.second);
    for (Shape *s : qAsConst(shapes)) {
        if (array) {
            array->removeSource(s, true);
            s->ownerArray = nullptr;
        }
        m_document->removeShape(s, true);
        // A shape out of the document must not stay selected: it would dangle there once the
        // step that owns it is deleted.
        if (CurrentSelection)
            CurrentSelection->remove(s);
    }
    ownsShapes = true;
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}
