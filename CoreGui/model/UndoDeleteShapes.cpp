#include "UndoDeleteShapes.h"

#include "ArrayMembership.h"

#include "ArrayShape.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeLinks.h"
#include "ShapePlace.h"
#include "TextShape.h"
#include "UndoChangeTextString.h"
#include "ShapeList.h"

#include <QSet>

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
        r.usingShape = ShapeLinks::userOf(s);
        if (s->testUser(Shape::hasPartner))
            r.usedShape = ShapeLinks::usedShapeOf(s);
        // An array repeated by another array is that array's source like any shape: left
        // there, it would dangle once the step frees it.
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
    for (const Record &r : qAsConst(records)) {
        // An array emptied by the deletion is out of the document and the step's to free.
        if (r.arrayRemoved)
            delete r.owningArray;
        delete r.shape;
    }
}

QString UndoDeleteShapes::name() const
{
    return cut ? QStringLiteral("Cut selection") : QStringLiteral("Delete selection");
}

bool UndoDeleteShapes::deletes(const Shape *s) const
{
    return m_deleted.contains(const_cast<Shape *>(s));
}

void UndoDeleteShapes::takeOutOfArray(Record &r, QVector<Shape *> &selection)
{
    r.shape->ownerArray = nullptr;
    ArrayShape *array = asArray(r.owningArray);
    if (!array) {
        r.owningArray->invalidate();
        return;
    }
    r.wasCompanion = r.shape->arrayCompanion;
    // An array that this step deletes itself goes by its own record, at its own place.
    if (array->removeSource(r.shape, true) || deletes(array) || !isTopLevelIn(m_document, array))
        return;
    r.arrayRemoved = true;
    r.arrayPosition = array->prevShape();
    m_document->removeShape(array, true);
    selection.removeAll(array);
}

void UndoDeleteShapes::emptyArray(Record &r, ArrayShape *array)
{
    r.sources = array->sources();
    r.companions.clear();
    for (Shape *s : qAsConst(r.sources)) {
        if (s->arrayCompanion)
            r.companions.append(s);
    }
    array->detachSources();
    for (Shape *s : qAsConst(r.sources))
        array->removeSource(s, true);
}

void UndoDeleteShapes::restoreArrayMembership(Record &r)
{
    restoreArrayMembershipOf(r);
}

void UndoDeleteShapes::redo()
{
    if (!m_document || ownsShapes)
        return;
    QVector<Shape *> selection = CurrentSelectionShapes();
    m_deleted.clear();
    for (const Record &r : qAsConst(records))
        m_deleted.insert(r.shape);
    for (Record &r : records) {
        r.arrayRemoved = false;
        r.arrayPosition = nullptr;
        ShapeLinks::unlinkFromUser(m_document, r.shape, r.usingShape);
        ShapeLinks::unlinkFromUsed(m_document, r.shape, r.usedShape);
        if (r.owningArray)
            takeOutOfArray(r, selection);
        if (ArrayShape *array = asArray(r.shape))
            emptyArray(r, array);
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
        if (r.arrayRemoved && isFree(m_document, r.owningArray)) {
            Shape *arrayAfter = isTopLevelIn(m_document, r.arrayPosition) ? r.arrayPosition
                                                                           : nullptr;
            m_document->insertShapeAfter(r.owningArray, true, arrayAfter);
        }
        r.arrayRemoved = false;
        r.arrayPosition = nullptr;
        ShapeLinks::relinkUser(m_document, r.shape, r.usingShape);
        ShapeLinks::relinkUsed(m_document, r.shape, r.usedShape);
        restoreArrayMembership(r);
        if (r.wasSelected && r.shape->type() != Shape::Kind_VirtualArray
            && !selection.contains(r.shape))
            selection.append(r.shape);
    }
    ownsShapes = false;
    SetCurrentSelection(selection);
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}

bool UndoDeleteShapes::mergeWith(UndoNode *previous)
{
    if (!previous || previous->kind() != Kind_ChangeTextString)
        return false;
    auto *edit = static_cast<UndoChangeTextString *>(previous);
    if (!edit->newText.trimmed().isEmpty())
        return false;
    for (const Record &r : qAsConst(records)) {
        if (r.shape == static_cast<Shape *>(edit->text)) {
            edit->undo();
            return true;
        }
    }
    return false;
}
