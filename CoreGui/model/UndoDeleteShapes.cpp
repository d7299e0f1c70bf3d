#include "UndoDeleteShapes.h"

#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeList.h"

#include <QSet>

namespace {

// Cheap membership test of the top-level list: a shape out of every list has no links.
bool isTopLevelIn(const ProjectDocument *doc, const Shape *s)
{
    return s && !s->parent && (s->prev || doc->shapes.head == s);
}

} // namespace

UndoDeleteShapes::UndoDeleteShapes(const QVector<Shape *> &list, bool isCut)
    : cut(isCut), m_document(CurrentDocument)
{
    if (!m_document)
        return;
    QSet<Shape *> seen;
    for (Shape *s : list) {
        // A group member or a shape outside the document would stay where it is while the step
        // took it for its own and deleted it: left out, as repeats are.
        if (!s || s->testUser(Shape::locked) || seen.contains(s) || !isTopLevelIn(m_document, s))
            continue;
        seen.insert(s);
        Record r;
        r.shape = s;
        if (s->type() != Shape::Kind_VirtualArray)
            r.owningArray = s->ownerArray;
        r.wasSelected = s->testUser(Shape::selected);
        records.append(r);
    }
    redo();
}

UndoDeleteShapes::UndoDeleteShapes(Shape *shape)
    : UndoDeleteShapes(QVector<Shape *>{shape}, false)
{
}

UndoDeleteShapes::~UndoDeleteShapes()
{
    if (!ownsShapes)
        return;
    for (const Record &r : qAsConst(records))
        delete r.shape;
}

QString UndoDeleteShapes::name() const
{
    return cut ? QStringLiteral("Cut selection") : QStringLiteral("Delete selection");
}

void UndoDeleteShapes::redo()
{
    if (!m_document || ownsShapes)
        return;
    QVector<Shape *> selection = CurrentSelectionShapes();
    for (Record &r : records) {
        if (r.owningArray) {
            r.shape->ownerArray = nullptr;
            r.owningArray->invalidate();
        }
        r.position = r.shape->prevShape();
        m_document->removeShape(r.shape, true);
        // Whatever was selected then, a shape out of the document must not stay selected.
        selection.removeAll(r.shape);
    }
    ownsShapes = true;
    SetCurrentSelection(selection);
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}

void UndoDeleteShapes::undo()
{
    if (!m_document || !ownsShapes)
        return;
    QVector<Shape *> selection = CurrentSelectionShapes();
    for (int i = records.size() - 1; i >= 0; --i) {
        Record &r = records[i];
        // A place that has itself left the document would corrupt the list.
        Shape *after = isTopLevelIn(m_document, r.position) ? r.position : nullptr;
        m_document->insertShapeAfter(r.shape, true, after);
        r.position = nullptr;
        if (r.owningArray) {
            r.shape->ownerArray = r.owningArray;
            r.owningArray->invalidate();
        }
        if (r.wasSelected && r.shape->type() != Shape::Kind_VirtualArray
            && !selection.contains(r.shape))
            selection.append(r.shape);
    }
    ownsShapes = false;
    SetCurrentSelection(selection);
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}
