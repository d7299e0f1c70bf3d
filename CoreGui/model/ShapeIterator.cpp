/*
 * Advances the walk one shape per call: entering a group stacks its next sibling, and when a list
 * runs out the latest stacked sibling is resumed first.
 */
#include "ShapeIterator.h"

#include "GroupShape.h"

bool ShapeIterator::next(bool descend)
{
    if (!m_current)
        return false;
    if (descend && m_current->type() == Shape::Kind_Group) {
        if (Shape *sibling = m_current->nextShape())
            m_pending.append(sibling);
        m_current = static_cast<GroupShape *>(m_current)->firstChild();
    } else {
        m_current = m_current->nextShape();
    }
    // An empty group also ends up here, its first child being null.
    if (!m_current && !m_pending.isEmpty())
        m_current = m_pending.takeLast();
    return m_current != nullptr;
}
