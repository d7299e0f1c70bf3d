/*
 * Walks the children in opposite directions, because each step expects the state its neighbour
 * left.
 */
#include "UndoGroup.h"

void UndoGroup::undo()
{
    for (MinNode *n = children.head; n; n = n->next)
        static_cast<UndoNode *>(n)->undo();
}

void UndoGroup::redo()
{
    for (MinNode *n = children.tail; n; n = n->prev)
        static_cast<UndoNode *>(n)->redo();
}
