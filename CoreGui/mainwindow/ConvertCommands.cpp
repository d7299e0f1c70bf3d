/*
 * Builds new shapes from the selection and records them as undo steps. Most commands copy the
 * selection list, have a builder work on it outside the document, and return early while nothing
 * has changed yet. The result is then added through import, deletion and selection steps, usually
 * between beginGroup and endGroup. Pointers are taken out of their builder or smart pointer as the
 * shapes pass to a step, so that one owner is left. The callbacks of the context are tested before
 * use, but the selection is read without a test and must be set.
 */
#include "ConvertCommands.h"

#include "ArrayShape.h"
#include "BitmapShape.h"
#include "ConvertShapesToBitmap.h"
#include "ConvexHull.h"
#include "CutBuilder.h"
#include "CutLayer.h"
#include "DebugLog.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "MainWindowTr.h"
#include "OffsetBuilder.h"
#include "PathShape.h"
#include "PathTree.h"
#include "PathTreeNode.h"
#include "Prefs.h"
#include "SelectionCommands.h"
#include "ProgressReporter.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeCutter.h"
#include "ShapeJoiner.h"
#include "ShapeList.h"
#include "ShapeRasterizer.h"
#include "UndoAddNewShapes.h"
#include "UndoApplyCropToImage.h"
#include "UndoChangeSelection.h"
#include "UndoClosePath.h"
#include "UndoConvertToPath.h"
#include "UndoDeleteShapes.h"
#include "UndoGroupShapes.h"
#include "UndoImportShape.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QSet>

#include <memory>
#include <new>

namespace {

bool isLocked(const Shape *s)
{
    return s->testUser(Shape::locked);
}

} // namespace

// The context holds the address of the document pointer, so each call sees the document that is
// current then. The answer is null without an address as well as without a document.
ProjectDocument *ConvertCommands::document() const
{
    return m_context.document ? *m_context.document : nullptr;
}

float ConvertCommands::tolerance() const
{
    return m_context.prefs ? m_context.prefs->outputTolerance : 0.05f;
}

void ConvertCommands::pause(bool on) const
{
    if (m_context.pauseAutoSave)
        m_context.pauseAutoSave(on);
}

void ConvertCommands::status(const QString &text) const
{
    if (m_context.showStatus)
        m_context.showStatus(text);
}

void ConvertCommands::convertToPath()
{
    // The steps put the pieces into the selection, so the walk goes over a copy.
    const QVector<Shape *> shapes = m_context.selection->shapes;
    UndoManager *undo = m_context.undo;
    undo->beginGroup();
    undo->setGroupName(QStringLiteral("Convert shapes to paths"));
    for (Shape *s : shapes) {
        const int kind = s->type();
        // A path is already the wanted result. Groups are passed over as a whole, so shapes inside
        // them are not converted here.
        if (kind == Shape::Kind_Path || kind == Shape::Kind_Group || kind == Shape::Kind_Bitmap || isLocked(s))
            continue;
        undo->addUndo(new UndoConvertToPath(s));
    }
    undo->endGroup();
}

void ConvertCommands::closePaths()
{
    const QVector<Shape *> shapes = m_context.selection->shapes;
    UndoManager *undo = m_context.undo;
    undo->beginGroup();
    undo->setGroupName(QStringLiteral("Close paths"));
    for (Shape *s : shapes) {
        if (s->type() != Shape::Kind_Path || isLocked(s))
            continue;
        auto step = std::make_unique<UndoClosePath>(static_cast<PathShape *>(s), closeTolerance);
        // Whether closing changed the path is known only once the step exists. A step without a
        // change is destroyed with its unique_ptr and leaves no undo step behind; release() gives
        // a useful one to the undo manager.
        if (step->changedPath())
            undo->addUndo(step.release());
    }
    undo->endGroup();
}

void ConvertCommands::weld()
{
    OffsetBuilder builder;
    // The weld is an offset by distance 0: the inputs go through the offset builder together and
    // come back as one result shape.
    builder.distance = 0.0f;
    builder.cornerStyle = OffsetBuilder::Corner_Miter;
    QVector<Shape *> arrays;
    for (Shape *s : qAsConst(m_context.selection->shapes)) {
        if (s->type() == Shape::Kind_Bitmap)
            continue;
        // Text goes in without the outline test. Another shape is left out when it yields an
        // outline but is open; one that yields no outline still goes in.
        if (s->type() != Shape::Kind_Text) {
            PathShape *outline = s->toPath();
            if (outline && !s->isClosed())
                continue;
        }
        builder.inputs.append(s);
        // Null counts as an owner too. One free shape and one member of array A give the list
        // {null, A}, whose size of 2 rules out a common array below.
        if (!arrays.contains(s->ownerArray))
            arrays.append(s->ownerArray);
    }
    if (builder.inputs.isEmpty())
        return;
    builder.run(false, 0);
    Shape *result = builder.result;
    // The undo step takes the shape, so the builder must not keep pointing at it.
    builder.result = nullptr;
    if (!result)
        return;
    // The result goes into an array only when all inputs share that one virtual array: owners {A}
    // give A, while {null} and {null, A} give a plain import.
    ArrayShape *array = arrays.size() == 1 && arrays.first() && arrays.first()->type() == Shape::Kind_VirtualArray
                                ? static_cast<ArrayShape *>(arrays.first())
                                : nullptr;
    UndoManager *undo = m_context.undo;
    undo->beginGroup();
    undo->setGroupName(QStringLiteral("Weld shapes"));
    undo->addUndo(new UndoImportShape(result, QStringLiteral("Weld"), array));
    // Only what went into the weld goes: a bitmap or an open path selected with it stays.
    undo->addUndo(new UndoDeleteShapes(builder.inputs, false));
    undo->addUndo(new UndoChangeSelection(result));
    undo->endGroup();
}

// Passes only the open paths of the selection to the joiner. No undo group is opened here, because
// the joiner is set to be undoable itself.
void ConvertCommands::autoJoin()
{
    QVector<Shape *> open;
    for (Shape *s : qAsConst(m_context.selection->shapes))
        if (s->type() == Shape::Kind_Path && !s->isClosed())
            open.append(s);
    if (open.isEmpty())
        return;
    // The pause and the busy state start after the early return above, so a selection without open
    // paths leaves neither switched on. They are taken back in reverse order once the joiner is
    // done.
    pause(true);
    if (m_context.setBusy)
        m_context.setBusy(true);
    ShapeJoiner joiner;
    joiner.tolerance = joinTolerance;
    joiner.undoable = true;
    joiner.setShapes(open);
    joiner.join();
    if (m_context.setBusy)
        m_context.setBusy(false);
    pause(false);
}

// Sorts the outlines of the document's shapes into a tree by containment, finds a root for each
// nested shape and groups every root with its members. Without a selection the roots are the
// outermost outlines; with one, only selected shapes can be roots, though the members may be
// unselected.
void ConvertCommands::autoGroup()
{
    ProjectDocument *doc = document();
    if (!doc || !doc->firstShape())
        return;
    QVector<Shape *> outlines;
    QHash<Shape *, Shape *> shapeOfOutline;
    for (Shape *s = doc->firstShape(); s; s = s->nextShape()) {
        // Groups, virtual arrays, members of arrays and linked partners take no part, so existing
        // structures are not regrouped.
        if (s->type() == Shape::Kind_Group || s->type() == Shape::Kind_VirtualArray || s->ownerArray
            || s->testUser(Shape::linkedPartner))
            continue;
        PathShape *outline = s->toPath();
        if (!outline)
            continue;
        outlines.append(outline);
        // The tree works on outlines only. This map leads from an outline back to the shape that
        // is to be grouped.
        shapeOfOutline.insert(outline, s);
    }
    const QVector<Shape *> selectedList = m_context.selection->shapes;
    const QSet<Shape *> selected(selectedList.begin(), selectedList.end());

    ProgressReporter::Options options;
    options.label = tr("Computing Inner/Outer shapes...");
    // The maximum has to match the range 0 to 1000 that is given to the tree's build.
    options.maximum = 1000;
    options.minimumDurationMs = 200;
    options.cancellable = false;
    std::unique_ptr<ProgressReporter> progress = ProgressReporter::create(options);
    PathTree tree;
    tree.build(outlines, false, false, true, progress.get(), 0, 1000);
    progress.reset();

    // Answers null for a node without an outline or with one that is not in the map; the callers
    // have to expect that.
    auto shapeOf = [&](PathTreeNode *node) -> Shape * {
        Shape *s = node && node->shape ? shapeOfOutline.value(node->shape, nullptr) : nullptr;
        if (!s && node && DebugLogging())
            qDebug() << "AutoGroup: PathToShape not found - is this possible?";
        return s;
    };
    QVector<PathTreeNode *> roots;
    QHash<PathTreeNode *, QVector<Shape *>> members;
    for (PathTreeNode *n : tree.nodes) {
        if (!n)
            continue;
        PathTreeNode *root = nullptr;
        if (n->parent) {
            if (!selected.isEmpty())
                for (PathTreeNode *up = n; up && !root; up = up->parent)
                    if (selected.contains(shapeOf(up)))
                        root = up;
            // Climbs to the outermost outline. With a selection, the walk above has already passed
            // that outline and found it unselected, so the test below drops the node; this root
            // counts only when nothing is selected.
            if (!root) {
                root = n;
                while (root->parent)
                    root = root->parent;
            }
        } else {
            if (n->children.empty())
                continue;
            root = n;
        }
        if (!selected.isEmpty() && !selected.contains(shapeOf(root)))
            continue;
        Shape *s = shapeOf(n);
        if (!s)
            continue;
        // The separate list keeps the roots in the order the tree gives them. A QHash has no fixed
        // order, so going over the hash would make the order of the groups unpredictable.
        if (!members.contains(root))
            roots.append(root);
        members[root].append(s);
    }
    // A root with nothing nested in it makes no group.
    QVector<QVector<Shape *>> groups;
    for (PathTreeNode *root : qAsConst(roots))
        if (members.value(root).size() >= 2)
            groups.append(members.value(root));
    if (groups.isEmpty())
        return;
    UndoManager *undo = m_context.undo;
    const bool several = groups.size() > 1;
    // The grouping steps restore only their members as the selection; the first step of the
    // entry brings back the selection as it was.
    undo->beginGroup();
    if (!several)
        undo->setGroupName(QStringLiteral("Group shapes"));
    undo->addUndo(new UndoChangeSelection(selectedList));
    QVector<Shape *> made;
    for (const QVector<Shape *> &list : qAsConst(groups)) {
        auto *step = new UndoGroupShapes(list);
        undo->addUndo(step);
        made.append(step->group);
    }
    // The new groups are selected only in place of a selection; with none before, none after.
    if (several)
        undo->addUndo(new UndoChangeSelection(selected.isEmpty() ? QVector<Shape *>() : made));
    undo->endGroup();
}

// Cuts the selected shapes with the last one in the selection list and replaces them all, the
// cutter included, by up to two groups: what lies inside the cutter and what lies outside.
void ConvertCommands::cutShapes()
{
    const QVector<Shape *> shapes = m_context.selection->shapes;
    if (shapes.size() < 2) {
        status(tr("You need to select at least one shape to be cut, and one shape as the cutter"));
        return;
    }
    Shape *cutter = shapes.last();
    // Groups and bitmaps are refused before an outline is asked for. Text is refused further down,
    // together with open outlines and those made of separate subpaths.
    if (cutter->type() == Shape::Kind_Group || cutter->type() == Shape::Kind_Bitmap) {
        status(tr("The cutting shape must be a single, closed path, not a group, bitmap, or text"));
        return;
    }
    PathShape *outline = cutter->toPath();
    if (!outline)
        return;
    if (!cutter->isClosed() || outline->hasSeparateSubpaths() || cutter->type() == Shape::Kind_Text) {
        status(tr("The cutting shape must be a single, closed path, not a group, bitmap, or text"));
        return;
    }
    ShapeCutter cut;
    cut.setCutter(shapes);
    // The cutter receives the whole selection and picks its cutting shape from it. Without one the
    // command ends here, before anything has changed.
    if (!cut.cutter)
        return;
    cut.run();
    // The groups stay outside the document until their import step. One that gets no children is
    // destroyed at the end of the function and is not imported.
    auto inside = std::make_unique<GroupShape>();
    auto outside = std::make_unique<GroupShape>();
    for (Shape *s : qAsConst(cut.insideWhole) + cut.insidePieces)
        inside->addChild(s, false);
    for (Shape *s : qAsConst(cut.outsideWhole) + cut.outsidePieces)
        outside->addChild(s, false);
    // Each bitmap copy goes with its crop path.
    for (const auto &pair : qAsConst(cut.insideMasked)) {
        inside->addChild(pair.first, false);
        inside->addChild(pair.second, false);
    }
    for (const auto &pair : qAsConst(cut.outsideMasked)) {
        outside->addChild(pair.first, false);
        outside->addChild(pair.second, false);
    }
    // The children were added one at a time, so each group is told once, after the last of them,
    // that its contents changed.
    inside->childrenChanged();
    outside->childrenChanged();

    UndoManager *undo = m_context.undo;
    undo->beginGroup();
    undo->setGroupName(QStringLiteral("Cut Shapes"));
    undo->addUndo(new UndoDeleteShapes(shapes, false));
    GroupShape *outsideAdded = nullptr;
    if (outside->childCount() > 0) {
        // release() empties the unique_ptr, so the plain pointer is kept beforehand for the
        // selection step at the end.
        outsideAdded = outside.get();
        undo->addUndo(new UndoImportShape(outside.release(), QStringLiteral("Outside")));
    }
    if (inside->childCount() > 0)
        undo->addUndo(new UndoImportShape(inside.release(), QStringLiteral("Inside")));
    // The crops come after the imports, when the groups that hold the bitmaps and their crop paths
    // have been added.
    for (const auto &pair : qAsConst(cut.insideMasked) + cut.outsideMasked)
        undo->addUndo(new UndoApplyCropToImage(static_cast<BitmapShape *>(pair.first), pair.second));
    // The outside group becomes the selection; when nothing lay outside the cutter, the selection
    // ends up empty.
    undo->addUndo(outsideAdded ? new UndoChangeSelection(static_cast<Shape *>(outsideAdded))
                               : new UndoChangeSelection(QVector<Shape *>()));
    undo->endGroup();
}

// Draws the convex hull around the selection as a new path on the current layer. The selected
// shapes stay in the document, and the selection moves to the hull.
void ConvertCommands::hullOutline()
{
    const QVector<Shape *> shapes = m_context.selection->shapes;
    if (shapes.isEmpty())
        return;
    ConvexHull hull;
    hull.transform = m_context.outputTransform ? m_context.outputTransform() : Transform2();
    // Curved shapes are added with the output tolerance, so the preferences influence which points
    // the hull is made of.
    for (Shape *s : shapes)
        hull.addShape(s, tolerance());
    hull.compute();
    // The hull closes on its first point; the closing line does that here.
    QVector<Point2> points = hull.hull;
    if (points.size() > 1 && points.first() == points.last())
        points.removeLast();
    // One point or none makes no line, so nothing is added.
    if (points.size() < 2)
        return;
    auto *outline = new PathShape;
    outline->cutSetting = m_context.currentLayer ? m_context.currentLayer() : nullptr;
    QVector<PathVertex> &verts = outline->verts.edit();
    QVector<PathPrim> &prims = outline->prims.edit();
    const int n = points.size();
    for (int i = 0; i < n; ++i) {
        verts.append(PathVertex(points.at(i)));
        // The modulo leads the last line back to the first vertex: with n = 4 the lines are 0-1,
        // 1-2, 2-3 and 3-0. This is why a repeated end point had to go first, as it would give a
        // line of no length.
        prims.append(PathPrim{PathPrim::Line, i, (i + 1) % n});
    }
    // The vertices and lines were written straight into the path, so it is invalidated before the
    // curve fitting reads it.
    outline->invalidate();
    // The fit gets one and a half times the output tolerance, 0.075 at the default of 0.05.
    outline->fitCurves(1.5f * tolerance());
    UndoManager *undo = m_context.undo;
    undo->beginGroup();
    undo->addUndo(new UndoImportShape(outline, QStringLiteral("Commputed Hull")));
    undo->addUndo(new UndoChangeSelection(static_cast<Shape *>(outline)));
    undo->setGroupName(QStringLiteral("Commputed Hull"));
    undo->endGroup();
}

void ConvertCommands::finalizeOffset()
{
    const Prefs *prefs = m_context.prefs;
    const QVector<Shape *> shapes = m_context.selection->shapes;
    if (!prefs || shapes.isEmpty())
        return;
    const int direction = prefs->offsetDirection;
    OffsetBuilder outer;   // the inward one for directions 1 and 2
    // With a distance of 2, direction 1 gives one run at -2, direction 2 gives this run at -2 and
    // a second one at +2, and other directions give one run at +2.
    outer.distance = direction == 1 || direction == 2 ? -prefs->offsetDistance : prefs->offsetDistance;
    outer.cornerStyle = prefs->offsetCorners;
    std::unique_ptr<OffsetBuilder> second;
    if (direction == 2) {
        second = std::make_unique<OffsetBuilder>();
        second->distance = prefs->offsetDistance;
        second->cornerStyle = prefs->offsetCorners;
    }
    QVector<Shape *> arrays;
    for (Shape *s : shapes) {
        outer.inputs.append(s);
        if (second)
            second->inputs.append(s);
        if (!arrays.contains(s->ownerArray))
            arrays.append(s->ownerArray);
    }
    // With both directions the outer-only choice applies to the inward offset only.
    outer.outerOnly = prefs->offsetOuterOnly;
    const int fit = prefs->offsetOptimizeOutput ? 1 : 0;
    QVector<Shape *> results;
    // The second entry is null unless both directions are wanted, hence the test in the loop.
    for (OffsetBuilder *b : {&outer, second.get()}) {
        if (!b)
            continue;
        b->run(false, fit);
        // A run may come back without a result, for example when an inward offset leaves nothing.
        // The other run's result still counts, and the command gives up only when both are empty.
        if (b->result)
            results.append(b->result);
        b->result = nullptr;
    }
    if (results.isEmpty())
        return;
    // The same rule as in weld: the results join a virtual array only when all selected shapes
    // belong to that one array.
    Shape *common = arrays.size() == 1 ? arrays.first() : nullptr;
    ArrayShape *array = common && common->type() == Shape::Kind_VirtualArray ? static_cast<ArrayShape *>(common)
                                                                            : nullptr;
    UndoManager *undo = m_context.undo;
    undo->beginGroup();
    undo->setGroupName(QCoreApplication::translate("MainWindow", "Offset shapes", "undo name for 'Offset Shapes'"));
    undo->addUndo(new UndoImportShape(
            results, QCoreApplication::translate("MainWindow", "Offset", "undo name for 'Offset' single shape"), array));
    // The originals go only after the results have been added, and only if the stored setting asks
    // for it.
    if (prefs->offsetDeleteOriginals)
        undo->addUndo(new UndoDeleteShapes(shapes, false));
    if (prefs->offsetSelectOutput)
        undo->addUndo(new UndoChangeSelection(results));
    undo->endGroup();
}

void ConvertCommands::setPlanOptions(CutBuilder &plan) const
{
    // With the box unchecked these options are not touched, so the builder keeps its own defaults.
    if (m_context.optimizeChecked && m_context.optimizeChecked()) {
        plan.setOption(CutBuilder::PlanOptimize, true);
        plan.setOption(CutBuilder::PlanInnerToOuter, true);
        plan.setOption(CutBuilder::PlanRemoveOverlaps, m_context.removeOverlaps && m_context.removeOverlaps());
    }
    // Fast pausing depends on the device and not on the box, so it is set in either case.
    if (m_context.fastPausing && m_context.fastPausing())
        plan.fastPauseFactor = fastPauseSeconds;
}

void ConvertCommands::convertToCut()
{
    const QVector<Shape *> shapes = m_context.selection->shapes;
    Rect2 bounds;
    // The order of the tests matters: the bounds are asked for only when there is a selection, and
    // they are filled in by the call that tests them.
    if (shapes.isEmpty() || !m_context.outputBounds || !m_context.outputBounds(bounds))
        return;
    // The preferences choose the point of the bounds that serves as origin; without them it is the
    // centre.
    const Point2 origin = m_context.prefs ? m_context.prefs->alignPoint(bounds) : bounds.center();
    CutBuilder plan;
    setPlanOptions(plan);
    if (m_context.build) {
        m_context.build(plan, shapes, origin);
    } else {
        CutPlanDevice *device = m_context.planDevice ? m_context.planDevice() : nullptr;
        plan.build(shapes, origin, device, m_context.outputTransform ? m_context.outputTransform() : Transform2());
    }
    // A cancelled plan leaves the document untouched, as nothing has been taken out of the builder
    // yet.
    if (plan.cancelled)
        return;
    auto group = std::make_unique<GroupShape>();
    // The loop variable is a reference to the builder's own slot. Clearing the slot at the end of
    // the pass takes the shape away from the builder, so that only the group holds it when the
    // plan goes out of scope.
    for (Shape *&s : plan.output) {
        if (!s)
            continue;
        // The plan's settings go with the builder: each shape returns to its palette layer.
        const CutLayer *layer = s->cutSetting ? s->cutSetting->layer : nullptr;
        // Only the layer's index carries over: a shape planned on the layer with index 3 gets that
        // palette entry's setting, and a shape without a layer gets none.
        s->cutSetting = layer ? layerCutSetting(layer->index, false) : nullptr;
        group->addChild(s, false);
        s = nullptr;
    }
    if (group->childCount() == 0)
        return;
    group->childrenChanged();
    // A single step needs no undo group. The selected shapes are not deleted; the cut path is
    // added beside them.
    m_context.undo->addUndo(new UndoImportShape(group.release(), QStringLiteral("Cut Path")));
}

void ConvertCommands::convertToBitmap()
{
    // The selection as it is now is what the bitmap replaces; the dialog and the render see
    // the virtual arrays of its members too, so that their copies are drawn.
    const QVector<Shape *> selected = m_context.selection->shapes;
    if (selected.isEmpty() || !m_context.runBitmapDialog)
        return;
    const QList<Shape *> sources = QList<Shape *>::fromVector(WithOwnerArrays(selected));
    CutLayer *entry = m_context.paletteEntry ? m_context.paletteEntry() : nullptr;
    ShapeRasterizer rasterizer;
    rasterizer.prefs = m_context.prefs;
    // These are the values the dialog starts from. 254 dots per inch are 10 dots per millimetre.
    rasterizer.dpi = 254;
    rasterizer.useLayerColors = false;
    rasterizer.color = QColor(127, 127, 127);
    rasterizer.renderMode = m_context.prefs && m_context.prefs->filledView ? ShapeRasterizer::UseCuts
                                                                           : ShapeRasterizer::NoFill;
    pause(true);
    if (m_context.runBitmapDialog(rasterizer, sources)) {
        std::unique_ptr<Shape> bitmap;
        // Running out of memory is caught here, because an exception leaving the function would
        // skip the end of the pause and auto-save would stay stopped.
        try {
            bitmap.reset(ConvertShapesToBitmap(&rasterizer, sources, entry));
        } catch (const std::bad_alloc &) {
            qDebug() << "ConvertShapesToBitmap: out of memory";
        }
        if (!bitmap) {
            qDebug() << "Error generating bitmap, see log.";
        } else {
            // The cast relies on the conversion returning a bitmap shape.
            if (document())
                static_cast<BitmapShape *>(bitmap.get())->shareImage();
            UndoManager *undo = m_context.undo;
            undo->beginGroup();
            undo->setGroupName(QStringLiteral("Convert shapes to bitmap"));
            // A locked shape would otherwise stay behind the deletion.
            SelectionCommands::Context unlock;
            // Only the undo manager is handed over, which is enough for the unlock steps to land
            // in the group opened above.
            unlock.undo = undo;
            SelectionCommands(std::move(unlock)).unlockShapes(sources.toVector(), false);
            undo->addUndo(new UndoAddNewShapes(bitmap.release()));
            // Deletes what was selected. The owner arrays that were added to the sources for
            // rendering are not in this list.
            undo->addUndo(new UndoDeleteShapes(selected, false));
            undo->endGroup();
        }
    }
    // Reached after a refused dialog, a failed render and a success alike, so the pause does not
    // outlast the command.
    pause(false);
}
