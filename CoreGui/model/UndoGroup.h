#pragma once

#include "UndoNode.h"

// A named sequence of steps that undo and redo as one; the newest child is at the head.
class UndoGroup : public UndoNode
{
public:
    UndoGroup() = default;
    explicit UndoGroup(const QString &name) : groupName(name) {}

    QString name() const override { return groupName; }
    // Newest child first.
    void undo() override;
    // Oldest child first.
    void redo() override;
    int kind() const override { return Kind_Group; }

    UndoNode *newestChild() const { return static_cast<UndoNode *>(children.head); }

    QString groupName;
    MinList children{true};
};
