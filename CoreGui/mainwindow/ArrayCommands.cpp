/*
 * Applies the virtual-array commands by asking ShapeList::splitForArray how the selection relates
 * to an array and adding one undo step when the answer fits. Adding, removing and exiting all use
 * UndoEditArray, and its last argument tells taking out from putting in.
 */
#include "ArrayCommands.h"

#include "ArrayShape.h"
#include "ShapeList.h"
#include "UndoDuplicateArray.h"
#include "UndoEditArray.h"
#include "UndoManager.h"

namespace {

// The kind is checked before the cast, so null or another kind of shape gives null.
ArrayShape *asVirtualArray(Shape *shape)
{
    return shape && shape->type() == Shape::Kind_VirtualArray ? static_cast<ArrayShape *>(shape) : nullptr;
}

} // namespace

ArrayShape *ArrayCommands::selectedArray() const
{
    if (!m_selection || m_selection->count() == 0)
        return nullptr;
    bool found = false;
    Shape *array = nullptr;
    m_selection->splitForArray(&found, nullptr, nullptr, &array);
    return found ? asVirtualArray(array) : nullptr;
}

// Plain shapes selected with members join their array; members selected alone leave it.
bool ArrayCommands::editMembers(bool remove)
{
    if (!m_undo || !m_selection || m_selection->count() == 0)
        return false;
    bool found = false, mixed = false, onlyMembers = false;
    Shape *owner = nullptr;
    const QVector<Shape *> split = m_selection->splitForArray(&found, &mixed, &onlyMembers, &owner);
    ArrayShape *array = found ? asVirtualArray(owner) : nullptr;
    // Removing needs a selection of members only, adding needs members mixed with plain shapes;
    // otherwise nothing is recorded.
    if (!array || split.isEmpty() || !(remove ? onlyMembers : mixed))
        return false;
    m_undo->addUndo(new UndoEditArray(array, split.toList(), remove));
    return true;
}

bool ArrayCommands::addToArray()
{
    return editMembers(false);
}

bool ArrayCommands::removeFromArray()
{
    return editMembers(true);
}

bool ArrayCommands::duplicateArray()
{
    ArrayShape *array = selectedArray();
    if (!array || !m_undo)
        return false;
    m_undo->addUndo(new UndoDuplicateArray(array));
    return true;
}

// The sources stay in the design as plain shapes; the emptied array leaves it.
bool ArrayCommands::exitArray()
{
    ArrayShape *array = selectedArray();
    if (!array || !m_undo)
        return false;
    // Works like removeFromArray with all sources listed, whichever members are selected.
    m_undo->addUndo(new UndoEditArray(array, array->sources().toList(), true));
    return true;
}
