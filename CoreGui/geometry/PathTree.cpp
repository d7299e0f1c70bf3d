/*
 * Builds a containment forest by taking outlines from smallest to largest and giving each one the
 * smallest larger outline that passes the layer, fill and setting filters and encloses it. A grid
 * of bounding boxes narrows the candidates before the exact test. build makes one node per input
 * shape, links the nodes, then walks down from the roots to set depths and path flags. The nodes
 * vector owns the nodes; parent, children and nodeOfShape only point at them, so removal has to
 * mend those links before a node is deleted.
 */
#include "PathTree.h"
#include "DebugLog.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "PathShape.h"
#include "PlanFlags.h"
#include "ProgressReporter.h"
#include "ShapeGrid.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

bool isOutlineKind(const Shape *s)
{
    return s && (s->type() == Shape::Kind_Path || s->type() == Shape::Kind_Bitmap);
}

// A path without a layer gives -1, so two such paths count as being on the same layer.
int layerIndexOf(const PathShape *path)
{
    const CutLayer *layer = path->cutLayer();
    return layer ? layer->index : -1;
}

int passIndexOf(const PathShape *path)
{
    return path->cutSetting ? path->cutSetting->subLayerIndex : 0;
}

// Compares magnitudes because the sign of area depends on the winding direction.
bool byArea(const PathTreeNode *a, const PathTreeNode *b)
{
    return std::fabs(a->area) < std::fabs(b->area);
}

} // namespace

PathTree::~PathTree()
{
    clear();
}

void PathTree::clear()
{
    for (PathTreeNode *n : nodes)
        delete n;
    nodes.clear();
    nodeOfShape.clear();
}

void PathTree::build(const QVector<Shape *> &shapes, bool sameLayerOnly, bool skipFilled,
                     bool anySetting, ProgressReporter *progress, int progressFrom,
                     int progressTo)
{
    QElapsedTimer timer;
    timer.start();

    // Only these outlines can become parents. A path left out, such as one with two vertices,
    // still gets a node and can be a child.
    QVector<Shape *> gridShapes;
    for (Shape *s : shapes) {
        if (!isOutlineKind(s))
            continue;
        PathShape *path = s->toPath();
        if (path && path->verts.size() >= 3 && (includeOpen || s->isClosed()))
            gridShapes.append(s);
    }
    ShapeGrid grid;
    grid.logFloaters = logTiming;
    grid.buildReporting(gridShapes, ShapeGrid::BoundingBoxes);

    std::vector<PathTreeNode *> sorted;
    for (int i = 0; i < shapes.size(); ++i) {
        // Entries that are not outlines get an empty node too, which keeps nodes[i] matched to
        // shapes[i].
        auto *node = new PathTreeNode;
        node->index = i;
        nodes.push_back(node);
        Shape *s = shapes.at(i);
        if (!isOutlineKind(s))
            continue;
        PathShape *path = s->toPath();
        if (!path)
            continue;
        node->path = path;
        node->shape = s;
        path->planIndex = i;
        node->isClosed = path->isClosed();
        node->allLines = s->type() != Shape::Kind_Bitmap && path->isAllLines();
        node->area = path->signedArea();
        nodeOfShape[s] = node;
        sorted.push_back(node);
    }
    std::stable_sort(sorted.begin(), sorted.end(), byArea);

    qint64 lastProgress = timer.elapsed();
    QSet<Shape *> found;
    std::vector<PathTreeNode *> candidates;
    const size_t n = sorted.size();
    for (size_t k = 0; k < n; ++k) {
        PathTreeNode *s = sorted[k];
        // Progress moves at most every 250 ms: item 50 of 200 in the range 0 to 100 reports 25.
        // Cancelling keeps the links made so far and skips the depth pass.
        if (progress && timer.elapsed() - lastProgress > 250) {
            progress->setValue(progressFrom
                               + int(float(k) / float(n) * float(progressTo - progressFrom)));
            if (progress->wasCanceled())
                return;
            lastProgress = timer.elapsed();
        }
        grid.queryContaining(s->path->boundingBox(), found);
        found.remove(s->shape);
        candidates.clear();
        for (Shape *c : qAsConst(found)) {
            auto it = nodeOfShape.find(c);
            if (it != nodeOfShape.end())
                candidates.push_back(it->second);
        }
        // Ascending order makes the first candidate that passes all the tests below the smallest
        // enclosing outline.
        std::sort(candidates.begin(), candidates.end(), [](const PathTreeNode *a, const PathTreeNode *b) {
            const float fa = std::fabs(a->area), fb = std::fabs(b->area);
            // Index breaks ties so the choice does not depend on the set's order.
            return fa < fb || (fa == fb && a->index < b->index);
        });

        const int layer = layerIndexOf(s->path);
        const int pass = passIndexOf(s->path);
        const CutSetting *setting = s->path->cutSetting;
        PathTreeNode *parent = nullptr;
        for (PathTreeNode *v : candidates) {
            // A parent must be strictly larger, so two identical outlines never end up inside each
            // other.
            if (!(std::fabs(v->area) > std::fabs(s->area)))
                continue;
            const int vLayer = layerIndexOf(v->path);
            const int vPass = passIndexOf(v->path);
            // In the strict mode layer and pass must both match. Otherwise other layers are
            // welcome and just a different pass of the same layer is refused: layer 2 pass 1
            // cannot hold layer 2 pass 0, but layer 3 can.
            if (sameLayerOnly && !anySetting) {
                if (vLayer != layer || vPass != pass)
                    continue;
            } else if (vLayer == layer && vPass != pass) {
                continue;
            }
            if (skipFilled && (v->path->planFlags & PlanFlag_Filled))
                continue;
            // An outline with the very same setting qualifies only if that setting has
            // plannerMarkAny, unless anySetting lifts the rule.
            if (!anySetting && setting && v->path->cutSetting == setting
                && !setting->plannerMarkAny)
                continue;
            const bool inside = (v->allLines && s->allLines) ? pathInsidePath(v->path, s->path)
                                                             : v->path->containsPath(s->path);
            if (inside) {
                parent = v;
                break;
            }
        }
        if (!parent)
            continue;
        PathTreeNode *holder = parent;
        auto it = nodeOfShape.find(shapes.at(parent->index));
        if (it != nodeOfShape.end())
            holder = it->second;
        holder->children.push_back(s);
        s->parent = holder;
        // Later shapes are at least as large as this one, so it can no longer be a parent; taking
        // it out just shortens later queries.
        grid.remove(s->path);
    }

    // Children are reached from their root. A root's flags are cleared here because assignDepth
    // writes only those of descendants.
    for (PathTreeNode *node : nodes) {
        if (node->parent)
            continue;
        if (markPaths && node->path)
            node->path->planFlags &= quint8(~(PlanFlag_OddDepth | PlanFlag_Inner));
        assignDepth(node);
    }
    if (logTiming && DebugLogging())
        qDebug().noquote() << "PathTree build:" << int(timer.elapsed());
}

void PathTree::assignDepth(PathTreeNode *node)
{
    // An explicit stack: deep nests (engraved text in many frames) must not exhaust the stack.
    std::vector<PathTreeNode *> stack{node};
    while (!stack.empty()) {
        PathTreeNode *n = stack.back();
        stack.pop_back();
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
            PathTreeNode *child = *it;
            child->depth = n->depth + 1;
            if (child->path && markPaths) {
                bool odd = child->depth % 2 == 1;
                // Depth equals the number of ancestors, so flipping once per open ancestor leaves
                // the parity of the closed ones: at depth 2 with one open and one closed ancestor,
                // odd is false but inner is true.
                bool inner = odd;
                for (PathTreeNode *a = child->parent; a; a = a->parent)
                    if (!a->isClosed)
                        inner = !inner;
                quint8 &f = child->path->planFlags;
                f = quint8((f & ~(PlanFlag_OddDepth | PlanFlag_Inner))
                           | (odd ? PlanFlag_OddDepth : 0) | (inner ? PlanFlag_Inner : 0));
            }
            stack.push_back(child);
        }
    }
}

void PathTree::unlinkNode(std::vector<PathTreeNode *>::iterator it)
{
    PathTreeNode *node = *it;
    for (PathTreeNode *child : node->children) {
        child->parent = node->parent;
        if (node->parent)
            node->parent->children.push_back(child);
    }
    if (node->parent) {
        auto &siblings = node->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    }
    nodes.erase(it);
    if (node->shape) {
        auto mapped = nodeOfShape.find(node->shape);
        // The entry goes only if it still points at this node; a shape listed twice maps to its
        // later node.
        if (mapped != nodeOfShape.end() && mapped->second == node)
            nodeOfShape.erase(mapped);
    }
    delete node;
}

bool PathTree::removeShape(Shape *shape)
{
    auto mapped = nodeOfShape.find(shape);
    if (mapped == nodeOfShape.end())
        return false;
    return removeNode(mapped->second);
}

bool PathTree::replaceShape(Shape *oldShape, Shape *newShape)
{
    auto mapped = nodeOfShape.find(oldShape);
    if (mapped == nodeOfShape.end())
        return false;
    PathTreeNode *node = mapped->second;
    nodeOfShape.erase(mapped);
    node->shape = newShape;
    node->path = newShape ? newShape->toPath() : nullptr;
    // With a null newShape the node stays in the tree but can no longer be found by shape.
    if (newShape)
        nodeOfShape[newShape] = node;
    return true;
}

bool PathTree::removeNode(PathTreeNode *node)
{
    if (!node)
        return false;
    // nodes keeps input order, so the node's index finds its place without a scan.
    auto it = std::lower_bound(nodes.begin(), nodes.end(), node->index,
                               [](const PathTreeNode *n, int index) { return n->index < index; });
    // The search yields the first index not below the one sought, so the identity check turns away
    // a node that belongs to another tree.
    if (it == nodes.end() || *it != node)
        return false;
    unlinkNode(it);
    return true;
}
