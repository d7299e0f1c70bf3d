/*
 * Links and unlinks nodes in place, keeping head, tail and count in step. insertAfter and remove
 * make the link changes, and the destructor of an owning list empties it through remove.
 */
#include "MinList.h"

#include <cassert>

MinList::~MinList()
{
    if (!owning)
        return;
    // Each node is unlinked before it is deleted, so its destructor sees a list without it.
    while (head)
        delete remove(head);
}

void MinList::insertAfter(MinNode *after, MinNode *node)
{
    if (!node)
        return;
    // The only element of a list also has two null links, so the head test is what catches it.
    assert(!node->next && !node->prev && head != node);
    if (after) {
        node->next = after->next;
        if (node->next)
            node->next->prev = node;
        node->prev = after;
        after->next = node;
    } else {
        node->next = head;
        if (head)
            head->prev = node;
        node->prev = nullptr;
        head = node;
    }
    // True when appending and, with both null, when the list was empty.
    if (after == tail)
        tail = node;
    ++count;
}

// node must be in this list, since count drops without a check. Its links are cleared so that it
// can be inserted again.
MinNode *MinList::remove(MinNode *node)
{
    if (!node)
        return nullptr;
    if (node == head)
        head = node->next;
    if (node == tail)
        tail = node->prev;
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
    --count;
    return node;
}

bool MinList::contains(const MinNode *node) const
{
    for (const MinNode *n = head; n; n = n->next) {
        if (n == node)
            return true;
    }
    return false;
}
