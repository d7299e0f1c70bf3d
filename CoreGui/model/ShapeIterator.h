#pragma once

#include <QVector>

class Shape;

// Depth-first walk over a shape list that visits a group before its members.
class ShapeIterator
{
public:
    // Starts on first: the head of a list or a group's first child.
    explicit ShapeIterator(Shape *first) : m_current(first) {}

    Shape *current() const { return m_current; }
    // Enters a group's members when descend is set, else goes to the next sibling; false at
    // the end of the walk.
    bool next(bool descend);

private:
    Shape *m_current;
    QVector<Shape *> m_pending;   // siblings to resume with once a group's members are done
};
