#include "UndoUngroupSingleShapes.h"

#include "ArrayMembership.h"
#include "ArrayShape.h"
#include "GroupShape.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeList.h"
#include "ShapePlace.h"

#include <QSet>

#include <algorithm>

namespace {

bool followsPath(const Shape *s)
{
    return s->type() == Shape::Kind_Text && s->testUser(Shape::hasPartner);
}

// A group's bounds are cached: every group that holds a changed one must be told too.
void invalidateWithParents(Shape *s)
{
    for (; s; s = s->parent)
        s->invalidate();
}

} // namespace

UndoUngroupSingleShapes::UndoUngroupSingleShapes(const QVector<Shape *> &shapes)
    : m_document(CurrentDocument)
{
    if (!m_document)
        return;
    QSet<Shape *> seen;
    for (Shape *s : shapes) {
        if (!s || !s->parent || seen.contains(s) || s->testUser(Shape::locked) || followsPath(s)
            || !isInDocument(m_document, s))
            continue;
        seen.insert(s);
        GroupShape *group = s->parent;
        const bool known = std::any_of(groups.cbegin(), groups.cend(),
                                       [group](const GroupRecord &g) { return g.group == group; });
        if (!known) {
            GroupRecord g;
            g.group = group;
            groups.append(g);
        }
        MemberRecord m;
        m.shape = s;
        m.transform = s->transform;
        m.group = group;
        m.owningArray = group->ownerArray;
        members.append(m);
    }
    redo();
}

UndoUngroupSingleShapes::~UndoUngroupSingleShapes()
{
    if (!ownsGroups)
        return;
    for (const GroupRecord &g : qAsConst(groups)) {
        if (g.removed)
            delete g.group;
    }
}

QString UndoUngroupSingleShapes::name() const
{
    return QStringLiteral("Ungroup shapes");
}

void UndoUngroupSingleShapes::redo()
{
    if (!m_document || ownsGroups)
        return;
    for (MemberRecord &m : members) {
        m.position = m.shape->prevShape();
        m.group->removeChild(m.shape, false);
        // The group's own transform followed by those of the groups around it.
        const Transform2 groupWorld = m.group->worldTransform();
        m.shape->setTransform(m.transform * groupWorld);
        if (ArrayShape *array = asArray(m.owningArray)) {
            m.shape->ownerArray = array;
            array->addSource(m.shape, true);
        }
        m_document->addShape(m.shape, false);
    }
    for (GroupRecord &g : groups) {
        if (g.group->childCount() > 0) {
            g.removed = false;
            invalidateWithParents(g.group);
            continue;
        }
        g.removed = true;
        // Taken from where it is now: a group that was itself one of the freed members sits
        // on the top level, not in the group it was recorded in.
        g.takenFrom = g.group->parent;
        g.position = g.group->prevShape();
        if (g.takenFrom) {
            g.takenFrom->removeChild(g.group, true);
            invalidateWithParents(g.takenFrom);
        } else {
            m_document->removeShape(g.group, true);
        }
        // An array must not keep a group that the step may delete; its freed members are the
        // array's sources now. The group keeps its reference for undo.
        if (ArrayShape *array = asArray(g.group->ownerArray))
            array->removeSource(g.group, true);
        // Left selected, the group would dangle in the selection once the step deletes it.
        g.wasSelected = CurrentSelection && CurrentSelection->remove(g.group);
    }
    ownsGroups = true;
    SendLaserEvent(LE_ShapesModified);
}

void UndoUngroupSingleShapes::undo()
{
    if (!m_document || !ownsGroups)
        return;
    for (int i = groups.size() - 1; i >= 0; --i) {
        GroupRecord &g = groups[i];
        if (!g.removed)
            continue;
        if (g.takenFrom) {
            Shape *after = g.position && g.position->parent == g.takenFrom ? g.position : nullptr;
            g.takenFrom->insertChild(g.group, after, true);
        } else {
            Shape *after = isTopLevelIn(m_document, g.position) ? g.position : nullptr;
            m_document->insertShapeAfter(g.group, true, after);
        }
        g.position = nullptr;
        if (ArrayShape *array = asArray(g.group->ownerArray))
            array->addSource(g.group, true);
        if (g.wasSelected && CurrentSelection)
            CurrentSelection->add(g.group);
    }
    for (int i = members.size() - 1; i >= 0; --i) {
        MemberRecord &m = members[i];
        if (ArrayShape *array = asArray(m.owningArray)) {
            array->removeSource(m.shape, true);
            m.shape->ownerArray = nullptr;
        }
        m_document->removeShape(m.shape, false);
        m.shape->setTransform(m.transform);
        Shape *after = m.position && m.position->parent == m.group ? m.position : nullptr;
        m.group->insertChild(m.shape, after, false);
        m.position = nullptr;
    }
    for (const GroupRecord &g : qAsConst(groups))
        invalidateWithParents(g.group);
    ownsGroups = false;
    SendLaserEvent(LE_ShapesModified);
}
