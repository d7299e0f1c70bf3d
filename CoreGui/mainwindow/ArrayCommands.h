#pragma once

class ArrayShape;
class ShapeList;
class UndoManager;

// The canvas menu's virtual-array commands on the selection: add plain shapes to the array they
// are selected with, take members out, duplicate the array, or take every source out of it. Each
// is one undo step; a selection that does not belong to one array changes nothing.
class ArrayCommands
{
public:
    ArrayCommands(UndoManager *undo, const ShapeList *selection) : m_undo(undo), m_selection(selection) {}

    // The one virtual array the selection belongs to, else null.
    ArrayShape *selectedArray() const;
    // True when a step was added.
    bool addToArray();
    bool removeFromArray();
    bool duplicateArray();
    bool exitArray();

private:
    bool editMembers(bool remove);

    UndoManager *m_undo;
    const ShapeList *m_selection;
};
