#pragma once

#include "Transform2.h"
#include "UndoNode.h"

#include <QVector>

class GroupShape;
class ProjectDocument;
class Shape;

// Takes single members out of their groups onto the document's top level, each keeping its
// place on the canvas, so that they can be selected on their own. A group left empty is taken
// out too and belongs to the step while the step is performed. The selection is not changed.
class UndoUngroupSingleShapes : public UndoNode
{
public:
    // Shapes that are members of groups in the current document; others, locked shapes,
    // texts that follow a path and repeats are left where they are.
    explicit UndoUngroupSingleShapes(const QVector<Shape *> &shapes);
    ~UndoUngroupSingleShapes() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    struct GroupRecord
    {
        GroupShape *group = nullptr;
        // Where an emptied group was taken from, filled on redo: its parent group then (null
        // for the document) and the shape before it in that list.
        GroupShape *takenFrom = nullptr;
        Shape *position = nullptr;
        bool removed = false;
        bool wasSelected = false;            // dropped from the selection while taken out
    };

    struct MemberRecord
    {
        Shape *shape = nullptr;
        Transform2 transform;                // relative to its group, as the step found it
        GroupShape *group = nullptr;
        Shape *position = nullptr;           // the sibling before it, filled on redo
        Shape *owningArray = nullptr;        // the group's virtual array
    };

    bool ownsGroups = false;
    QVector<GroupRecord> groups;
    QVector<MemberRecord> members;

private:
    ProjectDocument *m_document = nullptr;
};
