#pragma once

#include <vector>

class PathShape;
class Shape;

// One entry of a containment tree: a shape below the smallest listed outline that encloses it.
struct PathTreeNode
{
    Shape *shape = nullptr;     // null for entries that are neither paths nor bitmaps
    PathShape *path = nullptr;
    PathTreeNode *parent = nullptr;
    float area = 0.0f;          // signed, world coordinates
    int index = 0;
    int depth = 0;
    bool isClosed = false;
    bool allLines = false;
    std::vector<PathTreeNode *> children;   // not owned, ascending area
};
