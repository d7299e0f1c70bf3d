// Fill grouping and the fill stage of a plan section: fill outlines merged with their holes,
// then replaced by their scans and offset rings.
#include "CutBuilder.h"
#include "DebugLog.h"

#include "BitmapShape.h"
#include "CutBuilderShared.h"
#include "CutPlanDevice.h"
#include "CutPlanQuestions.h"
#include "DeviceProfile.h"
#include "GroupShape.h"
#include "ImageScanner.h"
#include "OffsetBuilder.h"
#include "PathShape.h"
#include "PathTree.h"
#include "PathTreeNode.h"
#include "PlanFlags.h"
#include "Prefs.h"
#include "ProgressReporter.h"
#include "RasterScanner.h"
#include "ShapeIterator.h"
#include "WholeTurnFactor.h"
#include "CutDependencyNode.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>
#include <memory>

namespace {

// The working view of a section's containment tree for one fill setting: nodes taken out are
// only marked, so the planner's own tree stays as it was.
class TreeOverlay
{
public:
    explicit TreeOverlay(PathTree *tree) : tree(tree) {}

    // Gives null for a shape the tree does not know and for one already taken out, so callers
    // treat both as lying outside the containment. The lookup goes by source shape; a pass shape
    // must first be mapped through passToSource.
    PathTreeNode *nodeOf(Shape *s) const
    {
        if (!tree || !s)
            return nullptr;
        auto it = tree->nodeOfShape.find(s);
        if (it == tree->nodeOfShape.end() || removed.contains(it->second))
            return nullptr;
        return it->second;
    }
    // Climbs past removed ancestors to the nearest one left. If B lies in A and C in B, then C's
    // parent is A once B is removed.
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
    // The node keeps its own parent and child links, which parentOf and childrenOf still walk
    // through to reach what lies beyond it.
    void remove(PathTreeNode *n) { removed.insert(n); }

private:
    PathTree *tree;
    QSet<PathTreeNode *> removed;
};

// The -1 stands for a node without a shape or cut setting, so that such a node can be compared
// with a layer's priority without a null check at the call.
int priorityOf(const PathTreeNode *n)
{
    return n && n->shape && n->shape->cutSetting ? n->shape->cutSetting->priority : -1;
}

// Null stays null, which the grouping code relies on: an ungrouped shape gets a null root and so
// never matches the root of a grouped one.
Shape *outermostGroup(Shape *g)
{
    while (g && g->parent)
        g = g->parent;
    return g;
}

// The node of an old shape now stands for its replacement; without one it goes.
void replaceInTree(PathTree *tree, Shape *oldShape, Shape *newShape)
{
    if (!tree)
        return;
    if (newShape)
        tree->replaceShape(oldShape, newShape);
    else
        tree->removeShape(oldShape);
}

// The scan values of one cut group, worked out once in rasterizeFills and then used for its flood
// groups and its single shapes alike.
struct ScanParams
{
    float angle = 0.0f;
    float interval = 0.1f;
    float overscan = 0.0f;
    float join = 0.0f;
    bool bidir = true;
    bool flood = false;
    // How many scans at different angles make up one repeat; 1 when the passes are not turned
    // against each other.
    int distinct = 1;
};

} // namespace

// Tells whether a shape is output as an area, judged by the first sub-layer's type. Types 1, 2 and
// 4 fill whatever the shape is; type 3 does so for paths flagged as filled, since such a layer can
// hold both kinds.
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

// Works on the pass shapes in each cut group before anything is scanned. Nested outlines are
// joined first, then shapes are gathered across the layer or by source group, as scanOpt asks. A
// flood-filled type 1 layer gets GroupShape entries, recorded in floodGroups, where rasterizeFills
// later looks them up; other layers get plain merged paths. Shapes merged away are deleted here,
// so pointers to them must not be kept across this call.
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
        // The overlay is made anew for each setting, so outlines merged for one layer still count
        // as containers when the next layer is examined.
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
            // The holes are all found before the first is merged, so that the nesting counts rest
            // on the full containment and the stored indexes stay valid.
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
                // Planning by layer takes the parity from the node's depth in the whole tree, so
                // outlines of other layers count too. Otherwise c holds just the ancestors of this
                // priority: for three nested outlines it is 0, 1 and 2, so the middle one is a
                // hole of the outer and the inner one stays a separate area.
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
                // The slot is emptied rather than removed, because the holes still to come refer
                // to their entries by index. The list is closed up after the loop.
                G->shapes[h.index] = nullptr;
                dependencies.mergeKeyInto(hole, into);
                delete hole;
            }
            G->shapes.removeAll(nullptr);
        } else if (S.scanOpt != 2) {
            // Nested outlines of the layer: each leaf goes into its container until none is
            // left, so the outermost outline carries all that lie in it.
            bool merged = true;
            // Each merge takes one entry out of the group, so the loop must end. The scan starts
            // again after a merge because the indexes have shifted and a container may have become
            // a leaf. With A around B around C, C goes into B first, then B, now carrying C, goes
            // into A.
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
                    // An outline that still contains one of its own priority has to wait: merged
                    // now, it would be deleted while the inner one still needs it as a container.
                    if (sameBelow)
                        continue;
                    Shape *into = passOf(parent);
                    // The parent is the nearest container left in the overlay, of whatever layer.
                    // If that one belongs to another priority or has no path in this group, the
                    // outline stays on its own.
                    if (!isPath(into) || into == q || into->cutSetting->priority != P->priority)
                        continue;
                    static_cast<PathShape *>(into)->appendPath(*static_cast<PathShape *>(q));
                    W.remove(N);
                    G->shapes.removeAt(i);
                    // The dependency key is the shape's pointer, so it has to be merged into the
                    // container before the shape is deleted.
                    dependencies.mergeKeyInto(q, into);
                    delete q;
                    merged = true;
                    break;
                }
            }
        }

        // With flood fill the shapes that belong together become members of one group, so
        // that each area is finished before the next; otherwise they become one path.
        const bool F = S.floodFill && S.type == 1;
        // Puts a new group in the slot of its first member and takes over that member's cut
        // sequence and source, so the group stands in the list where the member stood. The shape
        // becomes the group's first child, which rasterizeFills later uses to represent the whole
        // group.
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
        // Takes entry j out of the list and joins it to the target, either as a further member of
        // the flood group or as more outline in one path. In the second case the shape is deleted,
        // and its dependencies pass to the target first.
        auto gather = [&](Shape *into, GroupShape *group, int j) {
            Shape *f = G->shapes.at(j);
            G->shapes.removeAt(j);
            if (group) {
                group->addChild(f, true);
            } else {
                static_cast<PathShape *>(into)->appendPath(*static_cast<PathShape *>(f));
                dependencies.mergeKeyInto(f, into);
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
                // The entry at i is gone after this call, so the index steps back and the loop's
                // increment lands on the shape that moved into its place. Gathering at 3 sets i to
                // 2, and the next round looks at 3 again.
                gather(target, group, i--);
            }
        } else if (S.scanOpt == 1) {
            // Here shapes are joined when they share the same outermost source group, however
            // deeply they are nested in it. Shapes outside a group are left as separate entries.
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

// Keeps the further repeats of a fill beside its entry in the shape list. The first repeat is the
// entry itself, so three repeats give one entry and two variants. The list is keyed by the entry's
// pointer, so whoever replaces the entry has to move the list to the new key, as rasterizeFills
// does.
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

namespace {

bool isBitmap(const Shape *s)
{
    return s && s->type() == Shape::Kind_Bitmap;
}

// Images of grouping passes are scanned together, except where the merged scan cannot do what
// the layer asks (turned scans, grey and slice modes, pass-through).
bool mergesImages(const CutSetting &setting, const SubLayer &S)
{
    return S.type == 4 && (S.scanOpt == 1 || S.scanOpt == 2) && !setting.passThrough
        && (S.angle == 0.0f || S.angle == 180.0f) && setting.ditherMode != 9
        && setting.ditherMode != 10 && setting.ditherMode != 11;
}

// The overscan distance of a pass, where the device can run one.
float overscanOf(const SubLayer &S, CutPlanDevice *dev)
{
    // The distance grows with the speed: 2.5 percent at a speed of 200 gives 5. Without a device
    // the layer's setting is taken as it is.
    if (S.overscan && (!dev || dev->SupportsOverscan()))
        return S.overscanPercent / 100.0f * S.speed;
    return 0.0f;
}

// The device's scanning offsets at the pass's speed; previews and devices without a profile
// take none.
bool scanOffsetsOf(const SubLayer &S, CutPlanDevice *dev, bool preview, ScanOffsetEntry *offset)
{
    DeviceProfile *profile = dev ? dev->planProfile() : nullptr;
    // The entry is left untouched in this case, so callers read it only after a true result.
    if (preview || !profile)
        return false;
    profile->ScanOffsetForSpeed(S.speed, *offset);
    return true;
}

// A scan takes its source's place in the plan's order and grouping.
void takePlaceOf(Shape *scan, const Shape *source)
{
    scan->sourceGroup = source->sourceGroup;
    scan->cutOrder = source->cutOrder;
    scan->cutSequence = source->cutSequence;
}

float dpiInterval(const CutSetting &setting)
{
    // Converts dots per inch to a line distance in millimetres: 254 dpi gives 0.1. A dpi of zero
    // or less gives 0 instead of a division by zero.
    return setting.dpi > 0.0f ? 25.4f / setting.dpi : 0.0f;
}

// A refusal text takes precedence over the memory messages, since it gives the actual reason. The
// file name is named when the shape is a bitmap that has one; callers without a single shape to
// blame pass null and get the layer's message.
void showScanFailure(CutPlanQuestions *questions, ProgressReporter *progress, const CutSetting &setting,
                     const Shape *shape, const QString &refusal)
{
    QString text;
    if (!refusal.isEmpty()) {
        text = tr("Layer '%1' cannot be rasterized: %2").arg(setting.name, refusal);
    } else if (isBitmap(shape)
               && !static_cast<const BitmapShape *>(shape)->fileName.isEmpty()) {
        text = tr("Out of memory attempting to rasterize image '%1' on layer '%2'")
                   .arg(static_cast<const BitmapShape *>(shape)->fileName, setting.name);
    } else {
        text = tr("Out of memory attempting to rasterize output for layer '%1'").arg(setting.name);
    }
    qWarning().noquote() << text;
    // The message is in the log by now, so a run without anyone to ask still leaves a trace of it.
    if (!questions)
        questions = CutPlanQuestions::Current();
    if (!questions)
        return;
    // The box stands alone, as the plan's questions do: the progress window, shown or still to
    // show itself, is modal and would take the box's clicks and keys. The planner goes on after.
    if (progress)
        progress->hide();
    questions->showCritical(refusal.isEmpty() ? tr("Out of memory error") : tr("Rasterizing error"), text);
    if (progress)
        progress->show();
}

} // namespace

// Joins the bitmaps of a merging image pass into groups, scans each group as one and puts the
// result at the end of the shape list. The bitmaps are put in toDelete rather than deleted, and in
// handled, so that the shape loop of rasterizeFills leaves them alone.
void CutBuilder::scanImageGroups(CutGroup *g, CutPlanDevice *dev, PathTree *tree,
                                 ProgressReporter *progress, int progressBase, int total,
                                 int unit, int *done, QSet<Shape *> &handled,
                                 QVector<Shape *> &toDelete)
{
    const SubLayer S = g->passSetting->mainSubLayer();
    const float overscanDistance = overscanOf(S, dev);

    QVector<QList<Shape *>> groups;
    if (S.scanOpt == 2) {
        QList<Shape *> all;
        for (Shape *s : qAsConst(g->shapes))
            if (isBitmap(s) && s->cutSetting == g->passSetting && !handled.contains(s))
                all.append(s);
        // An empty group is never added, so the code below can rely on group.first().
        if (!all.isEmpty())
            groups.append(all);
    } else {
        QSet<Shape *> grouped;
        // Each round takes the first bitmap not yet grouped, collects the others under the same
        // outermost group and marks them. The round that finds none ends the loop. Bitmaps without
        // a source group are skipped and are scanned singly by rasterizeFills.
        for (;;) {
            Shape *root = nullptr;
            QList<Shape *> group;
            for (Shape *s : qAsConst(g->shapes)) {
                if (!isBitmap(s) || s->cutSetting != g->passSetting || handled.contains(s)
                    || grouped.contains(s) || !s->sourceGroup)
                    continue;
                Shape *top = outermostGroup(s->sourceGroup);
                if (!root)
                    root = top;
                if (top == root)
                    group.append(s);
            }
            if (group.isEmpty())
                break;
            for (Shape *s : qAsConst(group))
                grouped.insert(s);
            groups.append(group);
        }
    }

    for (const QList<Shape *> &group : qAsConst(groups)) {
        if (progress && progress->wasCanceled())
            return;
        for (Shape *s : group) {
            // Slots are emptied, not removed, until all groups are done. Keeping the bitmaps alive
            // until the stage ends also means that no new shape can get the address of one still
            // listed in handled.
            const int slot = g->shapes.indexOf(s);
            if (slot >= 0)
                g->shapes[slot] = nullptr;
            handled.insert(s);
            toDelete.append(s);
        }
        PathShape *R = scanImageGroup(group, g->passSetting, overscanDistance, progress,
                                      progressBase, total, unit, done, handled, dev);
        // The merged scan stands for the first bitmap in the containment tree; the others,
        // deleted with the stage, leave it.
        for (Shape *s : group) {
            // After a failed scan R is null and the first bitmap's node is removed like the
            // others.
            replaceInTree(tree, s, R && s == group.first() ? R : nullptr);
            g->passToSource.remove(s);
            sourceOf.remove(s);
        }
        if (R) {
            g->shapes.append(R);
            g->passToSource.insert(R, g->passToSource.value(group.first()));
        }
    }
    g->shapes.removeAll(nullptr);
}

// Returns the merged scan, which the caller puts in the list, or null after telling the user. In
// both cases the bitmaps' dependency keys are settled here, while the bitmaps themselves stay
// alive for the caller.
PathShape *CutBuilder::scanImageGroup(const QList<Shape *> &bitmaps, CutSetting *passSetting,
                                      float overscanDistance, ProgressReporter *progress,
                                      int progressBase, int total, int unit, int *done,
                                      QSet<Shape *> &handled, CutPlanDevice *dev)
{
    if (bitmaps.isEmpty())
        return nullptr;
    const SubLayer S = passSetting->mainSubLayer();
    ImageScanner images;
    ScanOffsetEntry offset;
    if (scanOffsetsOf(S, dev, hasOption(Preview), &offset)) {
        images.scanOffset = offset.LineShift;
        images.lineShift = offset.StartAdjust;
    }
    images.dotCorrection = S.useDotCorrection ? S.dotWidth * 0.5f : 0.0f;
    if (progress)
        progress->setLabelText(tr("Rasterizing vectors / images..."));
    // The raster stage fills 2000 steps of the progress bar, starting 1000 above the base. With 3
    // of 12 shapes done this starts at base + 1500, and the scan may advance it by unit for each
    // bitmap.
    images.setProgress(progress, progressBase + 1000 + int(2000.0 * *done / std::max(1, total)),
                       unit * bitmaps.size());
    images.Scan(bitmaps, S.angle, GlobalPrefs && GlobalPrefs->mirrorY, dpiInterval(*passSetting),
                overscanDistance, S.bidir);
    *done += bitmaps.size();
    // The output is taken out of the scanner, so from here on R alone holds it.
    PathShape *R = images.output;
    images.output = nullptr;
    if (!R) {
        // The bitmaps go with the stage; nothing may wait for them or be waited for.
        for (Shape *b : bitmaps)
            dependencies.removeKey(b);
        showScanFailure(questions, progress, *passSetting, bitmaps.first(), QString());
        return nullptr;
    }
    // With scanOpt 2 the first bitmap may be ungrouped; the scan then has no source group either.
    R->sourceGroup = outermostGroup(bitmaps.first()->sourceGroup);
    R->cutOrder = bitmaps.first()->cutOrder;
    R->cutSequence = bitmaps.first()->cutSequence;
    dependencies.createNode(R, 0);
    handled.insert(R);
    // All keys are first gathered in the first bitmap and then handed to the scan in one step, so
    // it takes on the ordering of the whole group and not just of one image.
    for (int i = 1; i < bitmaps.size(); ++i)
        dependencies.mergeKeyInto(bitmaps.at(i), bitmaps.first());
    dependencies.replaceKey(bitmaps.first(), R);
    return R;
}

// Replaces fill shapes in the cut groups by the paths that are actually run. For each group,
// merged images come first, then flood groups, then the remaining shapes one by one. Every
// replacement also has to move the dependency key, the tree node and the source mapping, because
// all of them are keyed by shape. It must run after groupFills, whose floodGroups set it uses up.
void CutBuilder::rasterizeFills(CutPlanDevice *dev, QSet<Shape *> &floodGroups, PathTree *tree,
                                ProgressReporter *progress, int progressBase)
{
    RasterScanner scanner;
    QSet<Shape *> handled;
    QVector<Shape *> toDelete;
    DeviceProfile *profile = dev ? dev->planProfile() : nullptr;
    const bool galvo = dev && dev->IsGalvo();

    // The total is counted before anything is replaced, since scans added later must not count as
    // further work.
    int total = 0;
    for (CutGroup *g : cutGroupOf) {
        for (Shape *s : g->shapes) {
            if (s && s->cutSetting && (floodGroups.contains(s) || fillsArea(s) || isBitmap(s)))
                total += std::max(1, s->cutSetting->globalRepeat);
        }
    }
    const int unit = total > 0 ? 2000 / total : 2000;
    int done = 0;
    bool floodAborted = false;

    // Every way out of the stage goes through this, cancelling included; otherwise the bitmaps
    // already taken out of their groups would leak.
    auto finish = [&]() {
        qDeleteAll(toDelete);
        toDelete.clear();
    };

    for (CutGroup *g : cutGroupOf) {
        const SubLayer S = g->passSetting->mainSubLayer();
        if (S.type == 0)
            continue;
        // This comes before the single scans, so that bitmaps that belong together are marked as
        // handled before the loop below could take them one at a time.
        if (mergesImages(*g->passSetting, S)) {
            scanImageGroups(g, dev, tree, progress, progressBase, total, unit, &done, handled,
                            toDelete);
            if (progress && progress->wasCanceled())
                return finish();
        }
        ScanParams sp;
        sp.overscan = overscanOf(S, dev);
        // With overscan on, the join distance equals it. Otherwise it follows from the speed: at
        // 100 it is 0.2 on a galvo device and 4 on others.
        if (S.overscan && (!dev || dev->SupportsOverscan()))
            sp.join = sp.overscan;
        else
            sp.join = (dev && galvo) ? S.speed / 500.0f : S.speed * 0.04f;
        sp.angle = S.angle + (S.autoRotate ? S.rotationOffset : 0.0f);
        if (profile && profile->MirrorY) {
            // The half turn is wrapped back so that the sum does not exceed 180: 90 becomes 270
            // and then -90, while 0 becomes 180 and stays there.
            sp.angle += 180.0f;
            if (sp.angle > 180.0f)
                sp.angle -= 360.0f;
        }
        sp.interval = S.interval;
        sp.bidir = S.bidir;
        // Passes that all run at the same angle can share one scan. Separate scans are needed when
        // there are several passes and a step between their angles.
        sp.distinct = (S.numPasses > 1 && S.anglePerPass != 0.0f)
            ? distinctAnglePasses(S.numPasses, S.anglePerPass) : 1;
        ScanOffsetEntry offset;
        if (scanOffsetsOf(S, dev, hasOption(Preview), &offset)) {
            scanner.lineShift = offset.LineShift;
            scanner.startAdjust = offset.StartAdjust;
        }
        // Set for each group, also to 0, because one scanner serves the whole stage and would
        // otherwise keep the last layer's correction.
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
                return finish();
            if (progress)
                progress->setLabelText(tr("Rasterizing flood fills..."));
            auto *group = static_cast<GroupShape *>(entry);
            // The first member stands for the group: the result takes its order, sequence and
            // source group, and later its dependency key and tree node.
            Shape *M = group->firstChild();
            PathShape *A = nullptr;
            // The angle lives outside the repeat loop, so it keeps turning from one repeat to the
            // next. With two angles and a step of 45 the first repeat runs at 0 and 45, the second
            // at 90 and 135.
            float angle = sp.angle;
            for (int r = 0; r < repeats && M && !floodAborted; ++r) {
                PathShape *repeatShape = nullptr;
                for (int j = 0; j < sp.distinct && !floodAborted; ++j, angle += S.anglePerPass) {
                    QVector<float> angles{angle};
                    if (S.crossHatch)
                        angles << angle + 90.0f;
                    for (float a : angles) {
                        for (Shape *C = group->firstChild(); C && !floodAborted;
                             C = C->nextShape()) {
                            if (!scanner.scan({C}, a, sp.interval, sp.overscan, sp.bidir, true, sp.join)) {
                                // A refusal with a reason ends the group as running out of
                                // memory does: the other members would meet it too.
                                showScanFailure(questions, progress, *g->passSetting, nullptr,
                                                scanner.lastError);
                                // The flag lasts for the whole stage. Flood groups that come later
                                // are not scanned but taken out of the plan, and the message
                                // appears once.
                                floodAborted = true;
                                continue;
                            }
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
                if (floodAborted) {
                    delete repeatShape;
                    delete A;
                    A = nullptr;
                    break;
                }
                if (!repeatShape)
                    continue;
                // The first repeat with output becomes the group's entry; those after it are
                // stored as its variants.
                if (!A)
                    A = repeatShape;
                else
                    addRepeatVariant(A, g->passSetting, repeatShape);
            }
            // The other members' dependencies are merged into the first one's before its key
            // passes to the result, so the result waits for all that any member waited for. Their
            // tree nodes go, as one node is enough for one scan.
            for (Shape *C = group->firstChild(); C; C = C->nextShape()) {
                if (A && C != M)
                    dependencies.mergeKeyInto(C, M);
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
                // Without a result the members leave the plan entirely, so none of their keys may
                // remain for others to wait on.
                g->shapes[i] = nullptr;
                for (Shape *C = group->firstChild(); C; C = C->nextShape())
                    dependencies.removeKey(C);
                replaceInTree(tree, M, nullptr);
            }
            // The pointer leaves the set before the group is deleted, so that a later shape at the
            // same address is not taken for a flood group.
            floodGroups.remove(group);
            delete group;
            ++done;
        }

        for (int i = 0; i < g->shapes.size(); ++i) {
            Shape *E = g->shapes.at(i);
            if (!E || handled.contains(E) || !fillsArea(E)
                || (E->type() != Shape::Kind_Path && !isBitmap(E)))
                continue;
            if (progress && progress->wasCanceled())
                return finish();
            if (progress)
                progress->setValue(progressBase + 1000 + int(2000.0 * done / std::max(1, total)));
            // Bitmaps are scanned at the distance given by the layer's dpi, outlines at the
            // layer's line interval.
            const float interval = isBitmap(E) ? dpiInterval(*g->passSetting) : sp.interval;
            // Extra shapes made from this entry go right behind its slot in the order they are
            // made. They are marked as handled, so this loop passes over them when it gets there.
            int insertAt = i + 1;
            Shape *result = nullptr;
            if (progress)
                progress->setLabelText(S.type == 2 && !isBitmap(E)
                                           ? tr("Generating offset fills...")
                                           : tr("Rasterizing vectors / images..."));
            if (S.type == 2 && !isBitmap(E)) {
                result = offsetRings(E, S, galvo);
            } else if (S.type == 4 && g->passSetting->ditherMode == 10 && S.numPasses > 1
                       && S.anglePerPass == 0.0f) {
                result = sliceImage(g, E, sp.overscan, sp.bidir, sp.flood, sp.join, interval,
                                    scanner, handled, &insertAt, progress);
            } else {
                // Slicing changes the threshold on this same scanner, so it has to be put back
                // before each ordinary scan.
                scanner.threshold = 128;
                float angle = sp.angle;
                PathShape *A = nullptr;
                // Controllers other than G-code and galvo ones run a crosshatch as a shape of
                // its own after the fill.
                const bool separateHatch = dev && !dev->ConsoleAvailable() && !galvo;
                bool scanFailed = false;
                for (int r = 0; r < repeats; ++r) {
                    PathShape *repeatShape = nullptr;
                    bool repeatFailed = false;
                    for (int j = 0; j < sp.distinct && !repeatFailed; ++j, angle += S.anglePerPass) {
                        QVector<float> angles{angle};
                        if (S.crossHatch)
                            angles << angle + 90.0f;
                        for (int h = 0; h < angles.size(); ++h) {
                            if (!scanner.scan({E}, angles.at(h), interval, sp.overscan, sp.bidir,
                                              sp.flood, sp.join)) {
                                // This ends the current repeat, not the others. What the repeat
                                // had produced before the failure is kept, and the message waits
                                // until all repeats have been tried.
                                scanFailed = repeatFailed = true;
                                break;
                            }
                            PathShape *O = scanner.takeOutput();
                            if (!O) {
                                scanFailed = repeatFailed = true;
                                break;
                            }
                            O->cutOrder = E->cutOrder;
                            O->cutSequence = E->cutSequence;
                            // Index 1 is the crosshatch. An empty one is dropped; one with content
                            // becomes a separate shape where the controller needs that, and
                            // otherwise falls through to be appended to the fill.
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
                                // The pass's own key has to wait for the added shape too, since it
                                // is not the one that takes over E's existing dependencies.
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
                        // The variants are filed under E for now, because E still holds the slot;
                        // the list moves to the result once E is replaced.
                        addRepeatVariant(E, g->passSetting, repeatShape);
                    }
                }
                result = A;
                // Also when an earlier pass gave output: the job then lacks the passes after it.
                if (scanFailed)
                    showScanFailure(questions, progress, *g->passSetting, E, scanner.lastError);
            }
            if (result) {
                g->shapes[i] = result;
                dependencies.replaceKey(E, result);
                g->passToSource.insert(result, g->passToSource.value(E));
                replaceInTree(tree, E, result);
                // Moves the repeats collected under E to its replacement. In the branch without a
                // result there is no list to move, as a variant is added only after a first repeat
                // exists.
                if (PassVariantList *v = passVariants.take(E)) {
                    v->entry = result;
                    passVariants.insert(result, v);
                }
            } else {
                g->shapes[i] = nullptr;
                dependencies.removeKey(E);
                replaceInTree(tree, E, nullptr);
            }
            g->passToSource.remove(E);
            // With a null result this makes an entry under the null key, which is removed again
            // two lines below.
            sourceOf.insert(result, sourceOf.value(E));
            sourceOf.remove(E);
            sourceOf.remove(nullptr);
            // E can go only now: the slot, dependencies, tree, source mappings and variants have
            // all been moved off its pointer.
            delete E;
            ++done;
        }
        g->shapes.removeAll(nullptr);
    }
    (void)unit;
    finish();
}

// Fills an outline with rings offset inwards from it, step by step, and returns them as one path.
// Returns null when no ring fits, for instance in a shape narrower than the interval allows; the
// caller then takes the shape out of the plan.
Shape *CutBuilder::offsetRings(Shape *E, const SubLayer &S, bool galvo)
{
    OffsetBuilder offsets;
    offsets.inputs.append(E);
    // A negative distance goes inwards, so an interval of 0.1 asks for rings at 0.1 from each
    // other, starting inside the outline.
    offsets.distance = -S.interval;
    offsets.cornerStyle = OffsetBuilder::Corner_Miter;
    offsets.repeat = true;
    offsets.noTree = true;
    // Galvo devices get the rings in the opposite order.
    offsets.reverseRings = galvo;
    offsets.run(false, 0);
    auto *rings = new PathShape;
    rings->copyBaseFrom(*E);
    rings->planFlags = PlanFlag_Filled | PlanFlag_FillGenerated;
    for (ShapeIterator it(offsets.result); it.current(); it.next(true)) {
        if (PathShape *p = it.current()->type() == Shape::Kind_Path
                               ? static_cast<PathShape *>(it.current())
                               : nullptr) {
            // The offsetter's rings are lines in place already; anything else is converted.
            if (p->isAllLines() && p->worldTransform().isIdentity()) {
                rings->appendPath(*p);
            } else {
                const std::unique_ptr<PathShape> flat(p->makePath(0.01f, Transform2()));
                if (flat)
                    rings->appendPath(*flat);
            }
        }
    }
    // The result belongs to this method and is freed after the last ring has been taken from it.
    delete offsets.result;
    const Shape *source = sourceOf.value(E);
    // A power scale other than 1 travels with the rings in the first control point's x of each
    // vertex. It is read from the source shape, so sourceOf must still hold E at this point; the
    // caller removes that entry afterwards.
    if (source && source->powerScale != 1.0f) {
        for (PathVertex &v : rings->verts.edit())
            v.cp1.x = source->powerScale;
    }
    if (rings->prims.isEmpty()) {
        delete rings;
        return nullptr;
    }
    return rings;
}

// Scans one image several times with a falling threshold, so that each slice covers a different
// range of tones, with optional cleanup runs in between. Returns the first scan shape, which the
// caller puts in E's slot; the shapes that follow are inserted behind it here. On a failure or
// cancel the slices made so far are still returned, and null if there were none.
Shape *CutBuilder::sliceImage(CutGroup *g, Shape *E, float overscanDistance, bool bidir,
                              bool flood, float join, float interval, RasterScanner &scanner,
                              QSet<Shape *> &handled, int *insertAt, ProgressReporter *progress)
{
    CutSetting *pass = g->passSetting;
    const SubLayer S = pass->mainSubLayer();
    const int n = S.numPasses;

    // A second sub-layer is the cleanup, run after every few slices.
    CutSetting *C = nullptr;
    SubLayer cleanup;
    int m = 1;
    float cleanupAngle = 0.0f;
    if (pass->subLayers.size() > 1) {
        if (DebugLogging())
            qDebug() << "Clean!";
        // The sub-layer is copied before the split, so its values stay at hand whatever the split
        // does to the pass.
        cleanup = pass->subLayers.at(1);
        // The cleanup's pass count is read as the number of slices between two cleanups. That is
        // why the split setting gets a count of 1: each cleanup shape is to run once.
        m = std::max(1, cleanup.numPasses);
        cleanupAngle = cleanup.angle;
        C = pass->splitSubLayer(1);
        C->subLayers.first().numPasses = 1;
        // The line interval is turned into dpi, so that 0.1 gives 254. Without an interval the
        // image pass's dpi is used.
        C->dpi = cleanup.interval > 0.0f ? 25.4f / cleanup.interval : pass->dpi;
        planSettings.append(C);
    }

    // D is the first scan, kept for the return value. A is the shape that slices are currently
    // added to, and is null right after a cleanup.
    Shape *D = nullptr;
    PathShape *A = nullptr;
    Shape *lastCleanup = nullptr;
    // Shapes inserted after the slot that do not become the current shape wait for this one.
    auto insert = [&](PathShape *shape) {
        // Marks the shape as handled so that the caller's loop, which will come to this slot, does
        // not scan it again. The caller's insertion index moves on, which keeps the shapes in
        // running order.
        g->shapes.insert((*insertAt)++, shape);
        handled.insert(shape);
        dependencies.createNode(shape, 0);
    };
    auto place = [&](PathShape *O) {
        // The first scan is not inserted, because the caller gives it E's slot and E's dependency
        // key.
        if (!D) {
            takePlaceOf(O, E);
            D = O;
            A = O;
            return;
        }
        if (A) {
            A->appendPath(*O);
            delete O;
            return;
        }
        // The first slice after a cleanup opens a new shape that waits for that cleanup. Appending
        // it to the earlier slices would make it run before the cleanup.
        takePlaceOf(O, E);
        insert(O);
        if (lastCleanup)
            dependencies.addEdge(O, 0, lastCleanup, 0);
        dependencies.addEdge(pass, 1, O, 0);
        A = O;
    };

    for (int i = 0; i < n; ++i) {
        if (progress && progress->wasCanceled())
            break;
        // The thresholds fall in even steps from 255: five slices get 255, 204, 153, 102 and 51.
        // Slices with an odd index are also turned by 90 degrees.
        scanner.threshold = 255 - i * 255 / n;
        const float angle = S.angle + ((i & 1) ? 90.0f : 0.0f);
        if (!scanner.scan({E}, angle, interval, overscanDistance, bidir, flood, join)
            || !scanner.output) {
            showScanFailure(questions, progress, *pass, E, scanner.lastError);
            break;
        }
        place(scanner.takeOutput());
        if (S.crossHatch) {
            if (!scanner.scan({E}, angle + 90.0f, S.interval, overscanDistance, bidir, flood, join)
                || !scanner.output) {
                showScanFailure(questions, progress, *pass, E, scanner.lastError);
                break;
            }
            PathShape *H = scanner.takeOutput();
            if (H->prims.isEmpty()) {
                delete H;
                break;
            }
            place(H);
        }
        // True after the last slice of each batch. With six slices and a cleanup after every two,
        // it holds at i = 1, 3 and 5.
        if (C && D && i % m == m - 1) {
            // Without flood fill the cleanup uses the threshold of the first slice in its batch,
            // so it covers the area of all of them. At i = 3 with six slices in batches of two,
            // that is slice 2's value, 170.
            scanner.threshold = cleanup.floodFill ? 255 : 255 - (i - m + 1) * 255 / n;
            CutSetting *own = E->cutSetting;
            // The image carries the cleanup's setting just for this scan. It is put back before
            // the result is checked, so no way out of the loop leaves E with the wrong one.
            E->cutSetting = C;
            const bool ok = scanner.scan({E}, cleanupAngle, cleanup.interval, 0.0f, cleanup.bidir,
                                         false, 0.0f);
            E->cutSetting = own;
            PathShape *L = ok ? scanner.takeOutput() : nullptr;
            if (!L) {
                showScanFailure(questions, progress, *pass, E, scanner.lastError);
                break;
            }
            takePlaceOf(L, E);
            L->cutSetting = C;
            insert(L);
            if (A)
                dependencies.addEdge(L, 0, A, 0);
            dependencies.addEdge(C, 1, L, 0);
            lastCleanup = L;
            // Closes the batch, so that place opens a new shape for the next slice.
            A = nullptr;
            cleanupAngle += cleanup.anglePerPass;
        }
    }
    return D;
}
