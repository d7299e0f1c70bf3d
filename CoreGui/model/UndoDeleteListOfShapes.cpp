/*
 * Takes a list of shapes out of the document and puts them back. The constructor filters the list
 * into records holding each shape's group, links, array and selection state, then calls redo. Redo
 * takes the records out in order, collecting the groups this empties, and afterwards removes those
 * groups with any ancestors that held nothing else. Undo walks both lists backwards, groups first,
 * because a stored position is the neighbour at the moment of removal. The ownsShapes flag guards
 * against running either twice and tells the destructor whether to delete.
 */
#include "UndoDeleteListOfShapes.h"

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

#include <QSet>

namespace {

bool hasAncestorIn(const QSet<Shape *> &set, const Shape *s)
{
    for (Shape *p = s->parent; p; p = p->parent) {
        if (set.contains(p))
            return true;
    }
    return false;
}

void dropFromSelection(Shape *s)
{
    if (CurrentSelection)
        CurrentSelection->remove(s);
}

void addToSelection(Shape *s)
{
    if (CurrentSelection)
        CurrentSelection->add(s);
}

} // namespace

UndoDeleteListOfShapes::UndoDeleteListOfShapes(const QVector<Shape *> &list)
    : m_document(CurrentDocument)
{
    if (!m_document)
        return;
    // Filled before the filtering, so that a group counts wherever it stands in the list, even
    // after its own member.
    QSet<Shape *> listed;
    for (Shape *s : list) {
        if (s)
            listed.insert(s);
    }
    QSet<Shape *> seen;
    for (Shape *s : list) {
        // A member whose group is deleted too goes with its group; taken out on its own as
        // well, its use counts would be released twice.
        if (!s || seen.contains(s) || hasAncestorIn(listed, s) || !isInDocument(m_document, s))
            continue;
        seen.insert(s);
        Record r;
        r.shape = s;
        r.parentGroup = s->parent;
        r.usingShape = ShapeLinks::userOf(s);
        if (s->testUser(Shape::hasPartner))
            r.usedShape = ShapeLinks::usedShapeOf(s);
        r.owningArray = s->ownerArray;
        r.wasSelected = s->testUser(Shape::selected);
        records.append(r);
    }
    redo();
}

UndoDeleteListOfShapes::~UndoDeleteListOfShapes()
{
    if (!ownsShapes)
        return;
    for (const RemovedGroup &g : qAsConst(removedGroups))
        delete g.group;
    for (const Record &r : qAsConst(records)) {
        if (r.arrayRemoved)
            delete r.owningArray;
        delete r.shape;
    }
}

QString UndoDeleteListOfShapes::name() const
{
    return QStringLiteral("Delete shapes");
}

void UndoDeleteListOfShapes::takeOutOfArray(Record &r)
{
    r.shape->ownerArray = nullptr;
    ArrayShape *array = asArray(r.owningArray);
    if (!array) {
        r.owningArray->invalidate();
        return;
    }
    r.wasCompanion = r.shape->arrayCompanion;
    // The array leaves together with the shape only when removeSource returns false and the array
    // itself stands at the top level.
    if (array->removeSource(r.shape, true) || !isTopLevelIn(m_document, array))
        return;
    for (const Record &other : qAsConst(records)) {
        // An array this step deletes itself goes by its own record.
        if (other.shape == array)
            return;
    }
    r.arrayRemoved = true;
    r.arrayPosition = array->prevShape();
    m_document->removeShape(array, true);
    dropFromSelection(array);
}

void UndoDeleteListOfShapes::restoreArrayMembership(Record &r)
{
    restoreArrayMembershipOf(r);
}

void UndoDeleteListOfShapes::takeOut(Record &r, QVector<GroupShape *> &emptied)
{
    r.arrayRemoved = false;
    r.arrayPosition = nullptr;
    ShapeLinks::unlinkFromUser(m_document, r.shape, r.usingShape);
    ShapeLinks::unlinkFromUsed(m_document, r.shape, r.usedShape);
    if (r.owningArray) {
        takeOutOfArray(r);
    } else if (ArrayShape *array = asArray(r.shape)) {
        r.sources = array->sources();
        r.companions.clear();
        // Companion flags are noted before the sources are detached. The removal loop below runs
        // over the recorded copy, not over the list that removeSource works on.
        for (Shape *s : qAsConst(r.sources)) {
            if (s->arrayCompanion)
                r.companions.append(s);
        }
        array->detachSources();
        for (Shape *s : qAsConst(r.sources))
            array->removeSource(s, true);
    }
    // Read after the array step, which may have removed the very neighbour. From X, array, S the
    // array leaves with position X, then S also gets X. Undo puts S after X and then the array
    // after X, which gives the old order.
    r.position = r.shape->prevShape();
    if (!r.parentGroup) {
        dropFromSelection(r.shape);
        m_document->removeShape(r.shape, true);
        return;
    }
    dropFromSelection(r.shape);
    r.parentGroup->removeChild(r.shape, true);
    // A group member's use counts are released here and taken again by the +1 in undo. The
    // top-level branch above goes through removeShape and makes no such call.
    r.shape->adjustRefCounts(-1);
    if (r.parentGroup->childCount() == 0 && !emptied.contains(r.parentGroup))
        emptied.append(r.parentGroup);
}

void UndoDeleteListOfShapes::removeEmptiedChains(const QVector<GroupShape *> &emptied)
{
    for (GroupShape *e : emptied) {
        GroupShape *g = e;
        // Climbs to the outermost group that holds nothing else, so a chain leaves as one. If C
        // and D are emptied inside P, C goes alone, as P still has two children; then D is the
        // last child, and P is removed with D inside. Undo brings P back first and then C into it.
        while (g->parent && g->parent->childCount() == 1)
            g = g->parent;
        // A chain already taken out through another emptied group is gone from every list.
        if (!isInDocument(m_document, g))
            continue;
        RemovedGroup rg;
        rg.parentGroup = g->parent;
        rg.position = g->prevShape();
        rg.group = g;
        rg.wasSelected = g->testUser(Shape::selected);
        if (rg.parentGroup) {
            rg.parentGroup->removeChild(g, true);
            g->adjustRefCounts(-1);
        } else {
            m_document->removeShape(g, true);
        }
        dropFromSelection(g);
        for (GroupShape *inner = e; inner && inner != g; inner = inner->parent) {
            if (CurrentSelection && CurrentSelection->remove(inner))
                rg.selectedInside.append(inner);
        }
        removedGroups.append(rg);
    }
}

void UndoDeleteListOfShapes::redo()
{
    if (!m_document || ownsShapes)
        return;
    removedGroups.clear();
    QVector<GroupShape *> emptied;
    for (Record &r : records)
        takeOut(r, emptied);
    // Waits until all records are out, since the climb relies on the final child counts.
    removeEmptiedChains(emptied);
    ownsShapes = true;
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}

void UndoDeleteListOfShapes::undo()
{
    if (!m_document || !ownsShapes)
        return;
    // Groups return before the records, whose shapes are inserted into them.
    for (int i = removedGroups.size() - 1; i >= 0; --i) {
        const RemovedGroup &g = removedGroups.at(i);
        if (g.parentGroup) {
            g.parentGroup->insertChild(g.group, g.position, true);
            g.group->adjustRefCounts(+1);
        } else {
            m_document->insertShapeAfter(g.group, true, g.position);
        }
        if (g.wasSelected)
            addToSelection(g.group);
        for (Shape *inner : g.selectedInside)
            addToSelection(inner);
    }
    removedGroups.clear();
    // With A, B, C and both B and C deleted, each records A as its position. Inserting C first and
    // B second after A restores the order; going forwards would give A, C, B.
    for (int i = records.size() - 1; i >= 0; --i) {
        Record &r = records[i];
        if (r.parentGroup) {
            r.parentGroup->insertChild(r.shape, r.position, true);
            r.shape->adjustRefCounts(+1);
        } else {
            m_document->insertShapeAfter(r.shape, true, r.position);
        }
        r.position = nullptr;
        if (r.wasSelected)
            addToSelection(r.shape);
        if (r.arrayRemoved)
            m_document->insertShapeAfter(r.owningArray, true, r.arrayPosition);
        r.arrayRemoved = false;
        r.arrayPosition = nullptr;
        ShapeLinks::relinkUser(m_document, r.shape, r.usingShape);
        ShapeLinks::relinkUsed(m_document, r.shape, r.usedShape);
        restoreArrayMembership(r);
    }
    ownsShapes = false;
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}
