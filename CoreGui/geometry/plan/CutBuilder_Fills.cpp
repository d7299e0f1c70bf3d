// Fill grouping and the fill stage of a plan section: fill outlines merged with their holes,
// then replaced by their scans and offset rings.
#include "CutBuilder.h"

#include "CutPlanDevice.h"
#include "CutPlanQuestions.h"
#include "DeviceProfile.h"
#include "GroupShape.h"
#include "OffsetBuilder.h"
#include "PathShape.h"
#include "PathTree.h"
#include "PathTreeNode.h"
#include "PlanFlags.h"
#include "PlanPaths.h"
#include "ProgressReporter.h"
#include "RasterScanner.h"
#include "ShapeIterator.h"
#include "WholeTurnFactor.h"
#include "CutDependencyNode.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CutBuilder", text);
}

// The working view of a section's containment tree for one fill setting: nodes taken out are
// only marked, so the planner's own tree stays as it was.
class TreeOverlay
{
public:
    explicit TreeOverlay(PathTree *tree) : tree(tree) {}

    PathTreeNode *nodeOf(Shape *s) const
    {
        if (!tree || !s)
            return nullptr;
        auto it = tree->nodeOfShape.find(s);
        if (it == tree->nodeOfShape.end() || removed.contains(it->second))
            return nullptr;
        return it->second;
    }
    PathTreeNode *parentOf(const PathTreeNode *n) const
    {
        PathTreeNode *p = n->parent;
        while (p && removed.contains(p))
            p = p->parent;
        return p;
    }
    // Children as the tree would have them after the removals: a removed child's children
    // move up.
    void childrenOf(const PathTreeNode *n, QVector<PathTreeNode *> &out) const
    {
        for (PathTreeNode *c : n->children) {
            if (removed.contains(c))
                childrenOf(c, out);
            else
                out.append(c);
        }
    }
    void remove(PathTreeNode *n) { removed.insert(n); }

private:
    PathTree *tree;
    QSet<PathTreeNode *> removed;
};

int priorityOf(const PathTreeNode *n)
{
    return n && n->shape && n->shape->cutSetting ? n->shape->cutSetting->priority : -1;
}

Shape *outermostGroup(Shape *g)
{
    while (g && g->parent)
        g = g->parent;
    return g;
}

// The node of an old shape now stands for its replacement.
void replaceInTree(PathTree *tree, Shape *oldShape, Shape *newShape)
{
    if (!tree)
        return;
    auto it = tree->nodeOfShape.find(oldShape);
    if (it == tree->nodeOfShape.end())
        return;
    PathTreeNode *node = it->second;
    tree->nodeOfShape.erase(it);
    if (!newShape) {
        node->shape = nullptr;
        node->path = nullptr;
        tree->removeNode(node);
        return;
    }
    node->shape = newShape;
    node->path = newShape->toPath();
    tree->nodeOfShape[newShape] = node;
}

// Every edge of from's node moves to into's node, then from's node goes.
void mergeGraphKey(CutDependencyGraph &graph, const void *from, const void *into)
{
    CutDependencyNode *f = graph.findNode(from);
    CutDependencyNode *t = graph.findNode(into);
    if (!f || !t || f == t)
        return;
    for (CutDependencyNode *p : f->prerequisites) {
        p->dependents.erase(f);
        if (p != t) {
            p->dependents.insert(t);
            t->prerequisites.insert(p);
        }
    }
    for (CutDependencyNode *d : f->dependents) {
        d->prerequisites.erase(f);
        if (d != t) {
            d->prerequisites.insert(t);
            t->dependents.insert(d);
        }
    }
    f->prerequisites.clear();
    f->dependents.clear();
    CutDependencyGraph::NodeSet ready;
    graph.release(from, ready);
}

struct ScanParams
{
    float angle = 0.0f;
    float interval = 0.1f;
    float overscan = 0.0f;
    float join = 0.0f;
    bool bidir = true;
    bool flood = false;
    int distinct = 1;
};

} // namespace

bool CutBuilder::fillsArea(Shape *shape)
{
    if (!shape || !shape->cutSetting)
        return false;
    const int t = shape->cutSetting->mainSubLayer().type;
    if (t == 1 || t == 2 || t == 4)
        return true;
    return t == 3 && shape->type() == Shape::Kind_Path
        && (static_cast<PathShape *>(shape)->planFlags & PlanFlag_Filled);
}

void CutBuilder::groupFills(PathTree *tree, QSet<Shape *> &floodGroups)
{
    const bool byLayer = hasOption(PlanByLayer);
    for (int pi = planSettings.size() - 1; pi >= 0; --pi) {
        CutSetting *P = planSettings.at(pi);
        if (!P)
            continue;
        const SubLayer S = P->mainSubLayer();
        if ((S.type != 1 && S.type != 2 && S.type != 3) || !S.suboutput)
            continue;
        CutGroup *G = cutGroupOf.value(P);
        if (!G)
            continue;
        TreeOverlay W(tree);
        auto isPath = [](Shape *s) { return s && s->type() == Shape::Kind_Path; };
        auto passOf = [G](PathTreeNode *n) { return n ? G->sourceToPass.value(n->shape) : nullptr; };

        if (S.floodFill) {
            // Holes: an outline at odd depth among the layer's own goes into its container.
            struct Hole
            {
                PathTreeNode *node;
                PathTreeNode *container;
                int index;
            };
            QVector<Hole> holes;
            for (int i = 0; i < G->shapes.size(); ++i) {
                Shape *q = G->shapes.at(i);
                if (!isPath(q) || q->cutSetting->priority != P->priority)
                    continue;
                PathTreeNode *N = W.nodeOf(G->passToSource.value(q));
                if (!N || !N->path)
                    continue;
                int c = 0;
                PathTreeNode *A = nullptr;
                for (PathTreeNode *up = W.parentOf(N); up; up = W.parentOf(up)) {
                    if (priorityOf(up) == P->priority) {
                        ++c;
                        if (!A)
                            A = up;
                    } else if (byLayer) {
                        ++c;
                    }
                }
                if (byLayer)
                    c = N->depth;
                if ((c & 1) && A)
                    holes.append({N, A, i});
            }
            for (const Hole &h : holes) {
                auto *into = static_cast<PathShape *>(passOf(h.container));
                Shape *hole = G->shapes.at(h.index);
                if (!into || !hole || into == hole)
                    continue;
                into->appendPath(*static_cast<PathShape *>(hole));
                W.remove(h.node);
                G->shapes[h.index] = nullptr;
                mergeGraphKey(dependencies, hole, into);
                delete hole;
            }
            G->shapes.removeAll(nullptr);
        } else if (S.scanOpt != 2) {
            // Nested outlines of the layer: each leaf goes into its container until none is
            // left, so the outermost outline carries all that lie in it.
            bool merged = true;
            while (merged) {
                merged = false;
                for (int i = 0; i < G->shapes.size(); ++i) {
                    Shape *q = G->shapes.at(i);
                    if (!isPath(q) || !fillsArea(q) || q->cutSetting->priority != P->priority)
                        continue;
                    PathTreeNode *N = W.nodeOf(G->passToSource.value(q));
                    if (!N || !N->path)
                        continue;
                    PathTreeNode *parent = W.parentOf(N);
                    if (!parent)
                        continue;
                    QVector<PathTreeNode *> kids;
                    W.childrenOf(N, kids);
                    bool sameBelow = false;
                    for (PathTreeNode *k : kids)
                        sameBelow = sameBelow || priorityOf(k) == priorityOf(N);
                    if (sameBelow)
                        continue;
                    Shape *into = passOf(parent);
                    if (!isPath(into) || into == q || into->cutSetting->priority != P->priority)
                        continue;
                    static_cast<PathShape *>(into)->appendPath(*static_cast<PathShape *>(q));
                    W.remove(N);
                    G->shapes.removeAt(i);
                    mergeGraphKey(dependencies, q, into);
                    delete q;
                    merged = true;
                    break;
                }
            }
        }

        // With flood fill the shapes that belong together become members of one group, so
        // that each area is finished before the next; otherwise they become one path.
        const bool F = S.floodFill && S.type == 1;
        auto startGroup = [&](int slot) {
            Shape *first = G->shapes.at(slot);
            auto *group = new GroupShape;
            group->cutSequence = first->cutSequence;
            group->cutSetting = P;
            G->passToSource.insert(group, G->passToSource.value(first));
            group->addChild(first, true);
            G->shapes[slot] = group;
            floodGroups.insert(group);
            return group;
        };
        auto gather = [&](Shape *into, GroupShape *group, int j) {
            Shape *f = G->shapes.at(j);
            G->shapes.removeAt(j);
            if (group) {
                group->addChild(f, true);
            } else {
                static_cast<PathShape *>(into)->appendPath(*static_cast<PathShape *>(f));
                mergeGraphKey(dependencies, f, into);
                delete f;
            }
        };
        if (S.scanOpt == 2) {
            Shape *target = nullptr;
            GroupShape *group = nullptr;
            for (int i = 0; i < G->shapes.size(); ++i) {
                Shape *e = G->shapes.at(i);
                if (!isPath(e) || e->cutSetting != P || !fillsArea(e))
                    continue;
                if (!target) {
                    target = e;
                    if (F)
                        group = startGroup(i);
                    continue;
                }
                gather(target, group, i--);
            }
        } else if (S.scanOpt == 1) {
            for (int i = 0; i < G->shapes.size(); ++i) {
                Shape *e = G->shapes.at(i);
                if (!isPath(e) || e->cutSetting != P || !fillsArea(e) || !e->sourceGroup)
                    continue;
                Shape *root = outermostGroup(e->sourceGroup);
                GroupShape *group = F ? startGroup(i) : nullptr;
                for (int j = i + 1; j < G->shapes.size(); ++j) {
                    Shape *f = G->shapes.at(j);
                    if (!isPath(f) || f->cutSetting != P || !fillsArea(f)
                        || outermostGroup(f->sourceGroup) != root)
                        continue;
                    gather(e, group, j--);
                }
            }
        }
    }
}

void CutBuilder::addRepeatVariant(Shape *entry, CutSetting *passSetting, Shape *variant)
{
    PassVariantList *list = passVariants.value(entry);
    if (!list) {
        list = new PassVariantList;
        list->entry = entry;
        list->passSetting = passSetting;
        passVariants.insert(entry, list);
    }
    list->shapes.append(variant);
}

void CutBuilder::rasterizeFills(CutPlanDevice *dev, QSet<Shape *> &floodGroups, PathTree *tree,
                                ProgressReporter *progress, int progressBase)
{
    RasterScanner scanner;
    QSet<Shape *> handled;
    DeviceProfile *profile = dev ? dev->planProfile() : nullptr;
    const bool galvo = dev && dev->IsGalvo();

    int total = 0;
    for (CutGroup *g : cutGroupOf) {
        for (Shape *s : g->shapes) {
            if (s && s->cutSetting && (fillsArea(s) || s->type() == Shape::Kind_Bitmap))
                total += std::max(1, s->cutSetting->globalRepeat);
        }
    }
    const int unit = total > 0 ? 2000 / total : 2000;
    int done = 0;

    for (CutGroup *g : cutGroupOf) {
        const SubLayer S = g->passSetting->mainSubLayer();
        if (S.type == 0)
            continue;
        ScanParams sp;
        if (S.overscan && (!dev || dev->SupportsOverscan())) {
            sp.overscan = sp.join = S.overscanPercent / 100.0f * S.speed;
        } else {
            sp.join = (dev && galvo) ? S.speed / 500.0f : S.speed * 0.04f;
        }
        sp.angle = S.angle + (S.autoRotate ? S.rotationOffset : 0.0f);
        if (profile && profile->MirrorY) {
            sp.angle += 180.0f;
            if (sp.angle > 180.0f)
                sp.angle -= 360.0f;
        }
        sp.interval = S.interval;
        sp.bidir = S.bidir;
        sp.distinct = (S.numPasses > 1 && S.anglePerPass != 0.0f)
            ? distinctAnglePasses(S.numPasses, S.anglePerPass) : 1;
        if (!hasOption(Preview) && profile) {
            ScanOffset offset;
            profile->ScanOffsetForSpeed(S.speed, offset);
            scanner.lineShift = offset.LineShift;
            scanner.startAdjust = offset.StartAdjust;
        }
        scanner.dotHalfWidth = S.useDotCorrection ? S.dotWidth * 0.5f : 0.0f;
        const int repeats = std::max(1, g->passSetting->globalRepeat);
        sp.flood = S.floodFill && (!dev || dev->SupportsFloodFill());
        if (sp.flood && galvo)
            scanner.snake = true;

        // Flood-fill groups: member by member, so that one area is done before the next.
        for (int i = 0; S.type == 1 && sp.flood && i < g->shapes.size(); ++i) {
            Shape *entry = g->shapes.at(i);
            if (!entry || !floodGroups.contains(entry) || entry->type() != Shape::Kind_Group)
                continue;
            if (progress && progress->wasCanceled())
                return;
            auto *group = static_cast<GroupShape *>(entry);
            Shape *M = group->firstChild();
            PathShape *A = nullptr;
            float angle = sp.angle;
            for (int r = 0; r < repeats && M; ++r) {
                PathShape *repeatShape = nullptr;
                for (int j = 0; j < sp.distinct; ++j, angle += S.anglePerPass) {
                    QVector<float> angles{angle};
                    if (S.crossHatch)
                        angles << angle + 90.0f;
                    for (float a : angles) {
                        for (Shape *C = group->firstChild(); C; C = C->nextShape()) {
                            if (!scanner.scan({C}, a, sp.interval, sp.overscan, sp.bidir, true, sp.join))
                                continue;
                            PathShape *O = scanner.takeOutput();
                            if (!O)
                                continue;
                            O->cutOrder = M->cutOrder;
                            O->cutSequence = M->cutSequence;
                            if (repeatShape) {
                                repeatShape->appendPath(*O);
                                delete O;
                            } else {
                                O->sourceGroup = M->sourceGroup;
                                repeatShape = O;
                            }
                        }
                    }
                }
                if (!repeatShape)
                    continue;
                if (!A)
                    A = repeatShape;
                else
                    addRepeatVariant(A, g->passSetting, repeatShape);
            }
            for (Shape *C = group->firstChild(); C; C = C->nextShape()) {
                if (A && C != M)
                    mergeGraphKey(dependencies, C, M);
                if (C != M)
                    replaceInTree(tree, C, nullptr);
                sourceOf.remove(C);
            }
            if (A) {
                g->shapes[i] = A;
                dependencies.replaceKey(M, A);
                replaceInTree(tree, M, A);
                handled.insert(A);
            } else {
                g->shapes[i] = nullptr;
                CutDependencyGraph::NodeSet ready;
                for (Shape *C = group->firstChild(); C; C = C->nextShape())
                    dependencies.release(C, ready);
                replaceInTree(tree, M, nullptr);
            }
            floodGroups.remove(group);
            delete group;
            ++done;
        }

        for (int i = 0; i < g->shapes.size(); ++i) {
            Shape *E = g->shapes.at(i);
            if (!E || handled.contains(E) || !fillsArea(E) || E->type() != Shape::Kind_Path)
                continue;
            if (progress && progress->wasCanceled())
                return;
            if (progress)
                progress->setValue(progressBase + 1000 + int(2000.0 * done / std::max(1, total)));
            Shape *result = nullptr;
            if (S.type == 2) {
                OffsetBuilder offsets;
                offsets.inputs.append(E);
                offsets.distance = -S.interval;
                offsets.cornerStyle = OffsetBuilder::Corner_Miter;
                offsets.repeat = true;
                offsets.noTree = true;
                offsets.reverseRings = galvo;
                offsets.run(false, 0);
                auto *rings = new PathShape;
                rings->copyBaseFrom(*E);
                rings->planFlags = PlanFlag_Filled | PlanFlag_FillGenerated;
                for (ShapeIterator it(offsets.result); it.current(); it.next(true)) {
                    if (PathShape *p = it.current()->type() == Shape::Kind_Path
                                           ? static_cast<PathShape *>(it.current())
                                           : nullptr) {
                        PathShape flat;
                        PlanPaths::flattenInto(*p, p->worldTransform(), 0.01f, flat);
                        rings->appendPath(flat);
                    }
                }
                delete offsets.result;
                const Shape *source = sourceOf.value(E);
                if (source && source->powerScale != 1.0f) {
                    for (PathVertex &v : rings->verts.edit())
                        v.cp1.x = source->powerScale;
                }
                if (rings->prims.isEmpty())
                    delete rings;
                else
                    result = rings;
            } else {
                float angle = sp.angle;
                PathShape *A = nullptr;
                // Controllers other than G-code and galvo ones run a crosshatch as a shape of
                // its own after the fill.
                const bool separateHatch = dev && !dev->ConsoleAvailable() && !galvo;
                bool scanFailed = false;
                int insertAt = i + 1;
                for (int r = 0; r < repeats; ++r) {
                    PathShape *repeatShape = nullptr;
                    for (int j = 0; j < sp.distinct; ++j, angle += S.anglePerPass) {
                        QVector<float> angles{angle};
                        if (S.crossHatch)
                            angles << angle + 90.0f;
                        for (int h = 0; h < angles.size(); ++h) {
                            if (!scanner.scan({E}, angles.at(h), sp.interval, sp.overscan, sp.bidir,
                                              sp.flood, sp.join)) {
                                qWarning() << "Fill scan refused:" << scanner.lastError;
                                scanFailed = true;
                                continue;
                            }
                            PathShape *O = scanner.takeOutput();
                            if (!O) {
                                scanFailed = true;
                                continue;
                            }
                            O->cutOrder = E->cutOrder;
                            O->cutSequence = E->cutSequence;
                            if (h == 1 && (O->prims.isEmpty() || separateHatch)) {
                                if (O->prims.isEmpty()) {
                                    delete O;
                                    continue;
                                }
                                O->sourceGroup = E->sourceGroup;
                                g->shapes.insert(insertAt++, O);
                                handled.insert(O);
                                dependencies.createNode(O, 0);
                                // E's node passes to the fill that replaces it.
                                if (repeatShape)
                                    dependencies.addEdge(O, 0, E, 0);
                                dependencies.addEdge(g->passSetting, 1, O, 0);
                                continue;
                            }
                            if (repeatShape) {
                                repeatShape->appendPath(*O);
                                delete O;
                            } else {
                                O->sourceGroup = E->sourceGroup;
                                repeatShape = O;
                            }
                        }
                    }
                    if (!repeatShape)
                        continue;
                    if (r == 0 || !A) {
                        delete A;
                        A = repeatShape;
                    } else {
                        addRepeatVariant(E, g->passSetting, repeatShape);
                    }
                }
                result = A;
                if (!A && scanFailed) {
                    // A refused scan says why; a scan that ran out of memory says so.
                    const bool refused = !scanner.lastError.isEmpty();
                    const QString text = refused
                        ? tr("Layer '%1' cannot be rasterized: %2")
                              .arg(g->passSetting->name, scanner.lastError)
                        : tr("Out of memory attempting to rasterize output for layer '%1'")
                              .arg(g->passSetting->name);
                    qWarning().noquote() << text;
                    if (questions)
                        questions->showCritical(refused ? tr("Rasterizing error")
                                                        : tr("Out of memory error"),
                                                text);
                }
            }
            if (result) {
                g->shapes[i] = result;
                dependencies.replaceKey(E, result);
                g->passToSource.insert(result, g->passToSource.value(E));
                replaceInTree(tree, E, result);
                if (PassVariantList *v = passVariants.take(E)) {
                    v->entry = result;
                    passVariants.insert(result, v);
                }
            } else {
                g->shapes[i] = nullptr;
                CutDependencyGraph::NodeSet ready;
                dependencies.release(E, ready);
                replaceInTree(tree, E, nullptr);
            }
            g->passToSource.remove(E);
            sourceOf.insert(result, sourceOf.value(E));
            sourceOf.remove(E);
            sourceOf.remove(nullptr);
            delete E;
            ++done;
        }
        g->shapes.removeAll(nullptr);
    }
    (void)unit;
}
