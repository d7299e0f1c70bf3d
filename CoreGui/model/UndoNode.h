#pragma once

#include "MinList.h"

#include <QString>

// One recorded edit. Its constructor normally performs the change, so the step is pushed
// already done; undo and redo then move the document between the two states.
class UndoNode : public MinNode
{
public:
    // Kind ids for the manager's cancel and merge handshake; 0 never takes part.
    enum Kind {
        Kind_Plain = 0,
        Kind_Group = 1,
        Kind_MoveShapes = 2,
        Kind_EditVerts = 3,
        Kind_DeleteShapes = 4,
        Kind_ChangeTextProperty = 5,
        Kind_ChangeTextString = 6,
        Kind_ChangeTextBend = 8,
        Kind_ChangeShapeValue = 9,
    };

    UndoNode() = default;
    UndoNode(const UndoNode &) = delete;
    UndoNode &operator=(const UndoNode &) = delete;

    virtual QString name() const = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual int kind() const { return Kind_Plain; }
    // Whether this step and previous, the newest one before it, undo each other.
    virtual bool cancelsWith(UndoNode *previous) { Q_UNUSED(previous); return false; }
    // Takes over what it needs of previous so that undoing this returns to the state before
    // both; the caller deletes previous on success.
    virtual bool mergeWith(UndoNode *previous) { Q_UNUSED(previous); return false; }

    UndoNode *nextNode() const { return static_cast<UndoNode *>(next); }
};
