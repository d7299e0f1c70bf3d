/*
 * Moves document shapes into one new group and back, with a Record per shape to remember where it
 * came from. The constructor gathers the shapes and their partners, drops those that cannot move
 * and runs redo. Redo notes each position as it takes a shape out, and undo walks the records
 * backwards so that those positions hold again. ownsGroup is true while the group is outside the
 * document, and it keeps either direction from running twice in a row.
 */
#include "UndoGroupShapes.h"

#include "ArrayMembership.h"
#include "ArrayShape.h"
#include "GroupShape.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeLinks.h"
#include "ShapeList.h"
#include "ShapePlace.h"
#include "TransformRules.h"

#include <QSet>

namespace {

// The shape that must be grouped with s: the path of a text on a path, the user of a used
// shape (a mask brings its bitmap); a bitmap does not bring its mask.
Shape *partnerToPull(Shape *s)
{
    if (TransformRules::followsPath(s))
        return ShapeLinks::usedShapeOf(s);
    return ShapeLinks::userOf(s);
}

} // namespace

UndoGroupShapes::UndoGroupShapes(const QVector<Shape *> &shapes)
    : group(new GroupShape()), m_document(CurrentDocument)
{
    QVector<Shape *> collected;
    QSet<Shape *> arrays;
    // Partners are collected in a first pass, so they come before the given shapes: a text given
    // together with its path yields path, then text. Both passes check for duplicates, so a shape
    // that is given and also pulled in is recorded once.
    for (Shape *s : shapes) {
        if (!s)
            continue;
        Shape *partner = partnerToPull(s);
        if (partner && !collected.contains(partner))
            collected.append(partner);
        if (s->ownerArray)
            arrays.insert(s->ownerArray);
    }
    for (Shape *s : shapes) {
        if (s && !collected.contains(s))
            collected.append(s);
    }
    for (Shape *s : qAsConst(collected)) {
        // A group member or a shape of no document cannot move into the new group.
        if (s->testUser(Shape::locked) || !m_document || !isTopLevelIn(m_document, s))
            continue;
        Record r;
        r.shape = s;
        r.transform = s->transform;
        r.owningArray = s->ownerArray;
        records.append(r);
    }
    // The group takes over as a source only if the given shapes name exactly one array. With two
    // arrays commonArray stays null, and the shapes merely leave their own arrays.
    if (arrays.size() == 1)
        commonArray = asArray(*arrays.cbegin());
    redo();
}

UndoGroupShapes::~UndoGroupShapes()
{
    // Once redo has run the document holds the group, so it is deleted here only when undone or
    // never added.
    if (ownsGroup)
        delete group;
}

QString UndoGroupShapes::name() const
{
    return QStringLiteral("Group shapes");
}

void UndoGroupShapes::redo()
{
    // Nothing to group (only locked shapes, say) adds no empty group.
    if (!m_document || !ownsGroup || records.isEmpty())
        return;
    for (Record &r : records) {
        // The predecessor must be read before the shape is removed. With X, A, B, C and the last
        // three grouped, A leaves first, so B and then C also record X.
        r.position = r.shape->prevShape();
        m_document->removeShape(r.shape, false);
        group->addChild(r.shape, false);
        if (ArrayShape *array = asArray(r.owningArray)) {
            array->removeSource(r.shape, true);
            r.shape->ownerArray = nullptr;
        }
    }
    if (commonArray) {
        commonArray->addSource(group, true);
        group->ownerArray = commonArray;
        commonArray->invalidate();
        commonArray->regenerate(true);
    }
    group->invalidate();
    m_document->addShape(group, false);
    ownsGroup = false;
    SetCurrentSelection({group});
    SendLaserEvent(LE_ShapesModified);
}

void UndoGroupShapes::undo()
{
    // ownsGroup is still true when redo found nothing to group, so undo then does nothing.
    if (!m_document || ownsGroup)
        return;
    if (commonArray) {
        group->ownerArray = nullptr;
        commonArray->removeSource(group, true);
    }
    if (CurrentSelection)
        CurrentSelection->remove(group);
    m_document->removeShape(group, false);
    QVector<Shape *> restored;
    // Going backwards rebuilds the order: if A, B and C all recorded X, inserting C, B and A after
    // X in turn gives X, A, B, C.
    for (int i = records.size() - 1; i >= 0; --i) {
        Record &r = records[i];
        group->removeChild(r.shape, false);
        r.shape->setTransform(r.transform);
        r.shape->ownerArray = r.owningArray;
        if (ArrayShape *array = asArray(r.owningArray)) {
            array->addSource(r.shape, true);
            array->invalidate();
        }
        m_document->insertShapeAfter(r.shape, false, r.position);
        r.position = nullptr;
        restored.append(r.shape);
    }
    ownsGroup = true;
    SetCurrentSelection(restored);
    SendLaserEvent(LE_ShapesModified);
}
