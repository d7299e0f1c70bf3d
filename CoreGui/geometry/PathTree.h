#pragma once

#include "PathTreeNode.h"

#include <QVector>

#include <map>
#include <vector>

class ProgressReporter;
class Shape;

// The containment forest of a shape list: every path or bitmap hangs below the smallest
// listed outline that encloses it.
class PathTree
{
public:
    PathTree() = default;
    PathTree(const PathTree &) = delete;
    PathTree &operator=(const PathTree &) = delete;
    ~PathTree();

    // Must run on an empty tree; node i stands for shapes[i].
    void build(const QVector<Shape *> &shapes, bool sameLayerOnly, bool skipFilled,
               bool anySetting, ProgressReporter *progress = nullptr, int progressFrom = 0,
               int progressTo = 0);
    void clear();
    // Takes a node out, handing its children to its parent; false when not found.
    bool removeShape(Shape *shape);
    // The shape's node stands for the new shape from now on; false when it has no node.
    bool replaceShape(Shape *oldShape, Shape *newShape);
    bool removeNode(PathTreeNode *node);

    bool logTiming = true;
    bool markPaths = true;
    bool includeOpen = true;
    std::vector<PathTreeNode *> nodes;
    std::map<Shape *, PathTreeNode *> nodeOfShape;

private:
    void assignDepth(PathTreeNode *node);
    void unlinkNode(std::vector<PathTreeNode *>::iterator it);
};
