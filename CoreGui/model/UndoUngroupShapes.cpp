#include "UndoUngroupShapes.h"

#include "ArrayMembership.h"
#include "ArrayShape.h"
#include "BitmapShape.h"
#include "GroupShape.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeList.h"
#include "ShapePlace.h"
#include "TransformRules.h"

UndoUngroupShapes::UndoUngroupShapes(const QVector<Shape *> &list, bool selectShapes)
    : select(selectShapes), m_document(CurrentDocument)
{
    if (!m_document)
        return;
    for (Shape *s : list) {
        if (!s || s->type() != Shape::Kind_Group || s->testUser(Shape::locked)
            || !isTopLevelIn(m_document, s) || groups.contains(static_cast<GroupShape *>(s)))
            continue;
        auto *group = static_cast<GroupShape *>(s);
        groups.append(group);
        if (group->testUser(Shape::linkedPartner) && group->usedBy
            && group->usedBy->type() == Shape::Kind_Bitmap)
            maskUsers.insert(group, group->usedBy);
        for (Shape *c = group->firstChild(); c; c = c->nextShape())
            members.append({c, c->transform, group, group->ownerArray});
    }
    redo();
}

UndoUngroupShapes::~UndoUngroupShapes()
{
    if (ownsGroups)
        qDeleteAll(groups);
}

QString UndoUngroupShapes::name() const
{
    return QStringLiteral("Ungroup shapes");
}

void UndoUngroupShapes::redo()
{
    if (!m_document || ownsGroups)
        return;
    positions.clear();
    wasSelected.clear();
    for (GroupShape *g : qAsConst(groups)) {
        if (Shape *user = maskUsers.value(g)) {
            static_cast<BitmapShape *>(user)->removeMask();
            user->setUser(Shape::hasPartner, false);
            g->usedBy = nullptr;
            g->setUser(Shape::linkedPartner, false);
            m_document->unlinkShape(g);
        }
        if (ArrayShape *array = asArray(g->ownerArray))
            array->removeSource(g, true);
        // Left selected, a group the step may delete would dangle in the selection.
        wasSelected.append(CurrentSelection && CurrentSelection->remove(g));
        positions.append(g->prevShape());
        m_document->removeShape(g, false);
    }
    QVector<Shape *> freed;
    for (const MemberRecord &m : qAsConst(members)) {
        m.group->removeChild(m.member, false);
        // A text on a path takes its place from the path.
        if (!TransformRules::followsPath(m.member))
            m.member->setTransform(m.transform * m.group->transform);
        if (ArrayShape *array = asArray(m.owningArray))
            array->addSource(m.member, true);
        m_document->addShape(m.member, false);
        if (m.member->type() != Shape::Kind_VirtualArray)
            freed.append(m.member);
    }
    for (GroupShape *g : qAsConst(groups)) {
        g->invalidate();
        if (ArrayShape *array = asArray(g->ownerArray))
            array->attachSources();
    }
    ownsGroups = true;
    if (select)
        SetCurrentSelection(freed);
    SendLaserEvent(LE_ShapesModified);
}

void UndoUngroupShapes::undo()
{
    if (!m_document || !ownsGroups)
        return;
    for (const MemberRecord &m : qAsConst(members)) {
        if (CurrentSelection)
            CurrentSelection->remove(m.member);
        m_document->removeShape(m.member, false);
        m.member->setTransform(m.transform);
        m.group->addChild(m.member, false);
        if (ArrayShape *array = asArray(m.owningArray)) {
            m.member->ownerArray = nullptr;
            array->removeSource(m.member, true);
        }
    }
    // Last group first: each one's recorded neighbour is then back in the list already.
    for (int i = groups.size() - 1; i >= 0; --i) {
        Shape *after = positions.value(i);
        m_document->insertShapeAfter(groups.at(i), false,
                                     isTopLevelIn(m_document, after) ? after : nullptr);
    }
    QVector<Shape *> restored;
    for (GroupShape *g : qAsConst(groups)) {
        g->invalidate();
        if (Shape *user = maskUsers.value(g)) {
            auto *bitmap = static_cast<BitmapShape *>(user);
            bitmap->setMask(g);
            bitmap->invalidate();
            m_document->linkShapes(bitmap, g);
        }
        if (ArrayShape *array = asArray(g->ownerArray))
            array->addSource(g, true);
        restored.append(g);
    }
    ownsGroups = false;
    if (select) {
        SetCurrentSelection(restored);
    } else if (CurrentSelection) {
        for (int i = 0; i < groups.size(); ++i) {
            if (wasSelected.value(i))
                CurrentSelection->add(groups.at(i));
        }
    }
    SendLaserEvent(LE_ShapesModified);
}
