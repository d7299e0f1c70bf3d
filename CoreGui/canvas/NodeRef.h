#pragma once

#include "Point2.h"

class Shape;

// One entry of the node selection, or the result of a node pick: a vertex of a path, or one
// of its two handles, with the values it had when the entry was made (local coordinates).
struct NodeRef
{
    enum Part {
        Part_FirstHandle = 2,   // cp1, the handle of the segment that starts at the vertex
        Part_SecondHandle = 4,  // cp2, the handle of the segment that ends at the vertex
        Part_Node = 7,          // the vertex with both handles
    };

    bool operator==(const NodeRef &o) const
    {
        return shape == o.shape && vertexIndex == o.vertexIndex && partMask == o.partMask;
    }
    bool operator!=(const NodeRef &o) const { return !(*this == o); }

    int vertexIndex = -1;
    int partMask = 0;
    Shape *shape = nullptr;
    Point2 savedPos;
    Point2 savedCp1;
    Point2 savedCp2;
};

// The order in which node deletions run back to front: by shape address, then by index.
bool NodeRefGreater(const NodeRef &a, const NodeRef &b);
