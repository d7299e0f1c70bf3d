// The cut plan build: flattening, checks, plan sections, fills, ordering and finishing.
#include "CutBuilder.h"
#include "DebugLog.h"

#include "ClipShapesToSpan.h"
#include "CutBuilderShared.h"
#include "CutOrder.h"
#include "CutOrderRequest.h"
#include "CutPlanDevice.h"
#include "CylinderWarp.h"
#include "DeviceProfile.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "PathTree.h"
#include "PathTreeNode.h"
#include "ProgramPointers.h"
#include "ProgressReporter.h"
#include "ProjectDocument.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>

namespace {

// Progress units per section: the first tree ends at 499, the second runs from 500 to 999,
// rasterizing starts at 1000 and ordering takes 4000 to 5000. The second section therefore starts
// at 5000.
constexpr int SectionUnits = 5000;

// Unit vectors along the axes; a value other than 0, 1 or 2 gives +X.
Point2 directionOf(int which)
{
    switch (which) {
    case 0: return {0.0f, 1.0f};
    case 1: return {0.0f, -1.0f};
    case 2: return {-1.0f, 0.0f};
    default: return {1.0f, 0.0f};
    }
}

int finalFlags(const OptimizeSettings &o)
{
    int f = 0;
    if (o.innerToOuter)
        f |= 0x1;
    if (o.byDirection)
        f |= 0x4;
    if (o.reduceTravel)
        f |= 0x8;
    if (o.reduceDirChanges)
        f |= 0x20;
    if (o.optimalEntryPoint)
        f |= 0x40;
    if (o.chooseCorners)
        f |= 0x80;
    if (o.allowReverse)
        f |= 0x100;
    // 0x1d8 is 0x8, 0x10, 0x40, 0x80 and 0x100 together. This option therefore also sets the bits
    // of reduceTravel, optimalEntryPoint, chooseCorners and allowReverse when those are off, and
    // it alone sets 0x10.
    if (o.hideBacklash)
        f |= 0x1d8;
    return f;
}

// label is the untranslated text, marked with QT_TRANSLATE_NOOP where it is passed and looked up
// here. Without a reporter the call does nothing.
void setLabel(ProgressReporter *progress, int value, const char *label = nullptr)
{
    if (!progress)
        return;
    if (label)
        progress->setLabelText(QCoreApplication::translate("CutBuilder", label));
    progress->setValue(value);
}

} // namespace

// Flattens the shapes into output, cuts that list into sections of equal plannerKey, plans them
// one after another into plan, and moves plan back to output for the finishing steps. Every early
// return leaves cancelled set, so callers must test it before they use output.
void CutBuilder::build(const QVector<Shape *> &shapes, Point2 start, CutPlanDevice *dev,
                       const Transform2 &transform)
{
    device = dev;
    // A build that returns early does not reach the deleteExtras() at its end, so leftovers are
    // dropped here.
    deleteExtras();
    QElapsedTimer timer;
    timer.start();
    cancelled = false;
    showRequested = false;
    sourceOf.clear();

    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        shape->setUser(Shape::manualTabs, true);
        flattenShape(shape, transform);
    }
    // This also prunes null entries and shapes without a setting from output. The section loops
    // depend on it, as they read plannerKey with no null test.
    if (!checkOpenFills()) {
        cancelled = true;
        return;
    }
    // The sections turn pictures into scan lines: their check reads them here.
    checkPictures();

    const OptimizeSettings opt = documentOptions();
    const bool galvo = dev && dev->IsGalvo();
    bool needTree = false;
    for (CutSetting *p : planSettings) {
        if (!p)
            continue;
        // globalRepeat survives only for a non-image setting on a galvo with byLayer other than
        // -1; all others go back to 1.
        if (!(galvo && !p->isImage() && opt.byLayer != -1))
            p->globalRepeat = 1;
        // A lone sub-layer is forced on, otherwise the loop below would skip it and its setting
        // would never be marked.
        if (p->subLayers.size() == 1)
            p->subLayers[0].suboutput = true;
        p->plannerMarkAny = false;
        const int last = p->subLayers.size() - 1;
        for (int i = 0; i <= last; ++i) {
            const SubLayer &s = p->subLayers.at(i);
            if (!s.suboutput)
                continue;
            // For type 0, inner-to-outer counts only on the last sub-layer, while a kerf counts on
            // any. One match in one setting is enough to build the trees in every section.
            if (s.type == 2 || (s.type == 1 && (s.floodFill || s.scanOpt != 2))
                || (s.type == 0 && i == last && hasOption(PlanInnerToOuter))
                || (s.type == 0 && s.kerf != 0.0f)) {
                p->plannerMarkAny = true;
                needTree = true;
            }
        }
    }
    setOption(PlanByLayer, opt.byLayer >= 0);
    const float travelWeightY = galvo ? 1.0f : 1.5f;

    {
        // This first ordering runs over the whole output and decides which shapes become
        // neighbours, and with that where the sections break.
        CutOrderRequest first;
        first.shapes = output;
        first.travelWeightY = travelWeightY;
        if (hasOption(PlanOptimize)) {
            // Criteria of one rank all apply, group before layer before priority.
            for (int k = 0; k < 3; ++k) {
                // With byGroup 0, byLayer 1 and byPriority -1 the criteria become group, then
                // layer; -1 matches no rank and leaves priority out.
                if (k == opt.byGroup)
                    first.criteria << CutOrderRequest::Criterion_Group;
                if (k == opt.byLayer)
                    first.criteria << CutOrderRequest::Criterion_Layer;
                if (k == opt.byPriority)
                    first.criteria << CutOrderRequest::Criterion_Priority;
            }
            if (opt.byDirection)
                first.flags |= 0x4;
            if (opt.reduceTravel)
                first.flags |= 0x8;
            if (opt.hideBacklash)
                first.flags |= 0x18;
            if (opt.byDirection)
                first.direction = directionOf(opt.whichDirection);
        }
        first.position = start;
        first.exitDirection = Point2();
        orderShapes(first);
        // Shapes missing from the ordered list are appended in their old order, so none is lost
        // when output is replaced.
        if (first.shapes != output) {
            const QSet<Shape *> ordered(first.shapes.begin(), first.shapes.end());
            for (Shape *shape : output) {
                if (!ordered.contains(shape))
                    first.shapes.append(shape);
            }
            output = first.shapes;
        }
    }

    // The queue takes over the shapes, and output becomes the working list of one section at a
    // time.
    sectionQueue = output;
    output.clear();
    // Only neighbours are compared, so the keys 1, 1, 2, 1 make three sections. The count must
    // agree with the grouping in the loop below, or the progress range is wrong.
    int sections = 1;
    for (int i = 1; i < sectionQueue.size(); ++i) {
        if (sectionQueue.at(i)->plannerKey != sectionQueue.at(i - 1)->plannerKey)
            ++sections;
    }
    ProgressReporter::Options po;
    po.minimum = 0;
    po.maximum = sections * SectionUnits;
    po.minimumWidth = 300;
    po.minimumDurationMs = 500;
    std::unique_ptr<ProgressReporter> progressOwner = ProgressReporter::create(po);
    ProgressReporter *progress = progressOwner.get();
    setLabel(progress, 0);
    // Position and exit direction carry over: each section starts where the ordering of the one
    // before it ended.
    position = start;
    exitDirection = Point2();
    auto wasCancelled = [&]() { return progress && progress->wasCanceled(); };

    int next = 0;
    for (int s = 0; next < sectionQueue.size(); ++s) {
        const int base = s * SectionUnits;
        const int key = sectionQueue.at(next)->plannerKey;
        output.clear();
        while (next < sectionQueue.size() && sectionQueue.at(next)->plannerKey == key) {
            output.append(sectionQueue.at(next));
            // Taken entries become null, so a shape is held by the queue or by the current section
            // but not by both.
            sectionQueue[next++] = nullptr;
        }

        setLabel(progress, base + 1, QT_TRANSLATE_NOOP("CutBuilder", "Computing Inner/Outer shapes..."));
        PathTree tree;
        if (needTree) {
            tree.build(output, hasOption(PlanByLayer), true, false, progress, base + 1, base + 499);
            // The break keeps this section's shapes in output and the later ones in the queue; the
            // test after the loop then returns.
            if (wasCancelled()) {
                cancelled = true;
                break;
            }
        }
        // The settings are shared by all sections, so this step and adaptPlanSettings() run for
        // the first one only, on either side of splitPasses().
        if (s == 0)
            trimBitmapLayerPasses(dev);
        splitPasses(tree);
        // A null entry sorts as priority 0. std::sort does not keep the order of equal priorities,
        // so nothing below may count on it.
        std::sort(planSettings.begin(), planSettings.end(), [](CutSetting *a, CutSetting *b) {
            return (a ? a->priority : 0) < (b ? b->priority : 0);
        });
        if (s == 0)
            adaptPlanSettings(dev);

        QSet<Shape *> floodGroups;
        groupFills(&tree, floodGroups);
        // The cast is unchecked: groupFills() must put nothing but groups into this set.
        for (Shape *g : floodGroups)
            static_cast<GroupShape *>(g)->orderChildrenByNearest(-1.0f, -1.0f);

        output.clear();
        dependencies.clear();
        // Graph nodes are a pointer plus a kind, 1 for a pass and 0 for a shape. An edge runs from
        // what has to wait to what comes first: a pass waits for its own shapes, and both wait for
        // the earlier pass.
        for (CutGroup *g : cutGroups) {
            CutSetting *pass = g->passSetting;
            if (!dependencies.findNode(pass))
                dependencies.createNode(pass, 1);
            CutSetting *earlier = nullptr;
            // Finds the nearest lower sub-layer that has a pass: sub-layer 3 links to 2, or to 1
            // when 2 has none. Sub-layer 0 has no earlier pass.
            for (int i = pass->subLayerIndex - 1; i >= 0 && !earlier; --i)
                earlier = planSettingByKey.value(pass->priority).value(i);
            if (earlier)
                dependencies.addEdge(pass, 1, earlier, 1);
            for (Shape *shape : g->shapes) {
                output.append(shape);
                QVector<Shape *> keys{shape};
                // A group enters the graph through its leaves; no node is made here for the group
                // itself.
                if (shape->type() == Shape::Kind_Group)
                    keys = static_cast<GroupShape *>(shape)->leafShapes();
                for (Shape *key : keys) {
                    dependencies.createNode(key, 0);
                    if (earlier)
                        dependencies.addEdge(key, 0, earlier, 1);
                    dependencies.addEdge(pass, 1, key, 0);
                }
            }
        }
        std::sort(output.begin(), output.end(),
                  [](Shape *a, Shape *b) { return a->cutSequence < b->cutSequence; });
        // Closes the gaps after sorting: the sequences 4, 9, 12 become 0, 1, 2.
        for (int i = 0; i < output.size(); ++i)
            output.at(i)->cutSequence = i;

        // The tree is rebuilt from the shapes of last passes only, so nesting puts no order on
        // earlier passes. Each parent waits for its child, which puts inner shapes before outer
        // ones.
        if (needTree) {
            setLabel(progress, base + 500, QT_TRANSLATE_NOOP("CutBuilder", "Computing Inner/Outer shapes..."));
            QVector<Shape *> last;
            for (Shape *shape : output) {
                const bool isGroup = shape->type() == Shape::Kind_Group;
                const QVector<Shape *> members =
                    isGroup ? static_cast<GroupShape *>(shape)->leafShapes() : QVector<Shape *>{shape};
                if (members.isEmpty())
                    continue;
                // The first leaf speaks for the whole group, so all leaves of a group must share
                // one cut setting.
                CutGroup *g = cutGroupOf.value(members.first()->cutSetting);
                if (g && g->lastPass)
                    last += members;
            }
            tree.clear();
            tree.build(last, hasOption(PlanByLayer), true, false, progress, base + 500, base + 999);
            for (PathTreeNode *node : tree.nodes) {
                if (node->parent && node->parent->shape && node->shape)
                    dependencies.addEdge(node->parent->shape, 0, node->shape, 0);
            }
        }

        setLabel(progress, base + 1000, QT_TRANSLATE_NOOP("CutBuilder", "Rasterizing vectors / images..."));
        if (!wasCancelled()) {
            output.clear();
            rasterizeFills(dev, floodGroups, &tree, progress, base);
        }
        if (wasCancelled()) {
            cancelled = true;
        } else {
            // After rasterizing, the cut groups hold the shapes to cut, so output is gathered from
            // them again; empty slots are skipped.
            output.clear();
            for (CutGroup *g : cutGroups) {
                for (Shape *shape : g->shapes) {
                    if (shape)
                        output.append(shape);
                }
            }
        }

        setLabel(progress, base + 4000, QT_TRANSLATE_NOOP("CutBuilder", "Optimizing cut plan..."));
        CutOrderRequest order;
        order.shapes = output;
        order.graph = &dependencies;
        order.tree = &tree;
        order.travelWeightY = travelWeightY;
        order.position = position;
        order.exitDirection = exitDirection;
        order.progress = progress;
        order.progressFrom = base + 4000;
        order.progressSpan = 1000;
        // Comes after the last addEdge(), as readiness depends on the complete graph.
        dependencies.collectReady();
        // Within a section the score is the only criterion; group, layer and priority have already
        // done their part in the first ordering. Without PlanOptimize no flags or direction are
        // added.
        order.criteria << CutOrderRequest::Criterion_Score;
        if (hasOption(PlanOptimize)) {
            order.flags = finalFlags(opt);
            if (opt.byDirection)
                order.direction = directionOf(opt.whichDirection);
        }
        if (!cancelled) {
            orderShapes(order);
            // Whatever the ordering left out is still the builder's and still to be cut.
            const QSet<Shape *> ordered(order.shapes.begin(), order.shapes.end());
            for (Shape *shape : output) {
                if (!ordered.contains(shape))
                    order.shapes.append(shape);
            }
            plan += order.shapes;
            position = order.position;
            exitDirection = order.exitDirection;
        } else {
            // Even when cancelled the shapes go into plan, so they keep an owner once output is
            // cleared.
            plan += output;
        }
        output.clear();
        clearCutGroups();
        dependencies.clear();
        // Also catches a cancel made during the ordering itself, after plan has taken the shapes.
        if (cancelled || wasCancelled()) {
            cancelled = true;
            // What the later sections held stays owned by the queue until released.
            return;
        }
    }
    if (cancelled)
        return;

    // Must run before the loop below, which cuts each setting down to its first sub-layer.
    settleFillPasses();
    for (CutSetting *p : planSettings) {
        if (p && p->subLayers.size() > 1)
            p->subLayers.resize(1);
    }
    // From here on the steps read and change output, so the plan has to move there first. The
    // queue holds only null entries by now.
    output = plan;
    plan.clear();
    sectionQueue.clear();

    // Asked before kerf, leads and tabs are applied, so the checks see the shapes without those
    // changes.
    if (!checkLayers(progress)) {
        cancelled = true;
        return;
    }
    finishKerfAndLeads();
    if (hasOption(PlanRemoveOverlaps))
        removeOverlaps(progress);
    if (!cutTabsAndDots(progress)) {
        cancelled = true;
        return;
    }
    expandGalvoRepeats();

    // Without a device enabled stays false and the whole correction is skipped.
    bool enabled = false;
    int axis = 0;
    float diameter = 50.0f;
    float focus = 100.0f;
    bool convex = true;
    if (dev)
        dev->GetCylinderCorrection(enabled, axis, diameter, focus, convex);
    if (enabled) {
        setLabel(progress, sections * SectionUnits - 500,
                 QT_TRANSLATE_NOOP("CutBuilder", "Calculating cylinder correction warp..."));
        float field = 0.0f;
        if (galvo && dev->planProfile())
            field = std::max(dev->planProfile()->Width, dev->planProfile()->Height);
        CylinderWarp warp(galvo, axis, diameter, convex, focus, field);
        float from = 0.0f;
        float to = 0.0f;
        // On false, from and to hold the span to keep. Clipping makes new shapes and drops kinds
        // other than paths, so the old output is deleted whole and replaced. Axis 0 clips along X.
        if (!warp.prepareShapes(output, from, to)) {
            QVector<Shape *> clipped;
            clipShapesToSpan(output, from, to, axis == 0, clipped);
            qDeleteAll(output);
            output = clipped;
        }
        // A path the warp refuses would go out uncorrected: the user decides before the job.
        if (!warp.build(output)) {
            qWarning().noquote() << warp.refusal;
            const QString text = warp.refusal + QLatin1Char('\n')
                + tr("That path would be cut without the cylinder correction.") + QStringLiteral("\n\n")
                + tr("Do you wish to continue?");
            if (!askToGoOn(progress, tr("Cylinder Correction"), text)) {
                cancelled = true;
                return;
            }
        }
    }
    // Runs on the warped geometry, since the correction has already been applied to output.
    subdivideForFastPause();
    renumberPriorities();
    setLabel(progress, sections * SectionUnits);
    deleteExtras();
    if (DebugLogging()) {
        qDebug() << "CutBuilder took:" << timer.elapsed() << "ms";
        qDebug() << "------------------------------";
    }
}
