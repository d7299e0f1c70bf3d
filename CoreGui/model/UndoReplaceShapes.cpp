/*
 * Exchanges pairs of shapes in the document and holds the displaced ones for the way back. The
 * constructor filters the pairs and then calls redo; redo and undo run the same swap with the two
 * lists in opposite roles. newInDocument turns a repeated call into a no-op and tells the
 * destructor which list is outside the document and has to be deleted.
 */
#include "UndoReplaceShapes.h"

#include "ArrayShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeList.h"
#include "ShapePlace.h"

UndoReplaceShapes::UndoReplaceShapes(const QVector<Shape *> &olds, const QVector<Shape *> &news,
                                     const QString &name)
    : stepName(name), m_document(CurrentDocument)
{
    for (int i = 0; i < news.size(); ++i) {
        Shape *n = news.at(i);
        // value() yields null where olds is the shorter list, instead of reading past its end.
        Shape *o = olds.value(i);
        if (!n)
            continue;
        // A swap with a shape outside the document, or a new shape already in a list, would
        // corrupt the list it touches.
        if (!m_document || !isTopLevelIn(m_document, o) || !isFree(m_document, n)
            || oldShapes.contains(o) || newShapes.contains(n)) {
            m_rejected.append(n);
            continue;
        }
        oldShapes.append(o);
        newShapes.append(n);
    }
    redo();
}

UndoReplaceShapes::~UndoReplaceShapes()
{
    qDeleteAll(newInDocument ? oldShapes : newShapes);
    qDeleteAll(m_rejected);
}

void UndoReplaceShapes::swap(const QVector<Shape *> &out, const QVector<Shape *> &in)
{
    for (int i = 0; i < out.size(); ++i) {
        Shape *a = out.at(i);
        Shape *b = in.at(i);
        // Read before the removal, which takes the shape out of its place. Pairs go one at a time,
        // so neighbours work: with A, B replaced by X, Y, X takes A's place first, then B's
        // predecessor is X and Y goes in after it.
        Shape *before = a->prevShape();
        m_document->removeShape(a, false);
        m_document->insertShapeAfter(b, false, before);
        if (CurrentSelection && CurrentSelection->contains(a))
            CurrentSelection->replace(a, b);
        if (a->ownerArray && a->ownerArray->type() == Shape::Kind_VirtualArray)
            static_cast<ArrayShape *>(a->ownerArray)->replaceSource(a, b, true);
    }
}

void UndoReplaceShapes::redo()
{
    if (!m_document || newInDocument)
        return;
    swap(oldShapes, newShapes);
    newInDocument = true;
}

void UndoReplaceShapes::undo()
{
    if (!m_document || !newInDocument)
        return;
    swap(newShapes, oldShapes);
    newInDocument = false;
}
