#pragma once

#include "UndoNode.h"

#include <QVector>

class GroupShape;
class ProjectDocument;
class Shape;

// Deletes shapes that may be members of groups, locked ones too, taking out the groups the
// deletion leaves empty; undo puts everything back in its place, with links, array membership
// and selection. The selection is edited in place. While performed the step owns the shapes.
class UndoDeleteListOfShapes : public UndoNode
{
public:
    // Shapes outside the current document, repeats and shapes whose group is listed too (they
    // go with it) are left out.
    explicit UndoDeleteListOfShapes(const QVector<Shape *> &shapes);
    ~UndoDeleteListOfShapes() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    struct Record
    {
        GroupShape *parentGroup = nullptr;
        Shape *position = nullptr;      // the sibling before it while deleted
        Shape *shape = nullptr;
        Shape *usingShape = nullptr;
        Shape *usedShape = nullptr;
        Shape *owningArray = nullptr;
        bool arrayRemoved = false;
        bool wasSelected = false;
        bool wasCompanion = false;
        Shape *arrayPosition = nullptr;
        QVector<Shape *> sources;
        QVector<Shape *> companions;
    };

    struct RemovedGroup
    {
        GroupShape *parentGroup = nullptr;
        Shape *position = nullptr;
        GroupShape *group = nullptr;
        bool wasSelected = false;
        // Emptied groups inside it that were selected: dropped from the selection with it,
        // since the step may delete them.
        QVector<Shape *> selectedInside;
    };

    QVector<Record> records;
    QVector<RemovedGroup> removedGroups;
    bool ownsShapes = false;

private:
    void takeOut(Record &r, QVector<GroupShape *> &emptied);
    void takeOutOfArray(Record &r);
    void restoreArrayMembership(Record &r);
    void removeEmptiedChains(const QVector<GroupShape *> &emptied);

    ProjectDocument *m_document = nullptr;
};
