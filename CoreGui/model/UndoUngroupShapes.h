#pragma once

#include "Transform2.h"
#include "UndoNode.h"

#include <QMap>
#include <QVector>

class GroupShape;
class ProjectDocument;
class Shape;

// Dissolves top-level groups into their members, each keeping its place on the canvas; a group
// that crops a bitmap stops doing so. Undo gathers the members back and puts every group back
// at its place in the drawing order. While performed the step owns the emptied groups.
class UndoUngroupShapes : public UndoNode
{
public:
    // Locked groups, non-groups and shapes that are not top-level are left alone. With select
    // the freed members are selected on redo and the groups on undo.
    UndoUngroupShapes(const QVector<Shape *> &groups, bool select);
    ~UndoUngroupShapes() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    struct MemberRecord
    {
        Shape *member = nullptr;
        Transform2 transform;   // relative to its group, as the step found it
        GroupShape *group = nullptr;
        Shape *owningArray = nullptr;   // the group's virtual array
    };

    bool ownsGroups = false;
    bool select = false;
    QVector<GroupShape *> groups;
    QVector<MemberRecord> members;
    QMap<GroupShape *, Shape *> maskUsers;
    // The shape before each group when redo took it out, parallel to groups.
    QVector<Shape *> positions;
    // Whether each group was selected when redo took it out of the selection.
    QVector<bool> wasSelected;

private:
    ProjectDocument *m_document = nullptr;
};
