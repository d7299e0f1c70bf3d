/*
 * Splits target shapes along the outline of the last selected shape and sorts the results into
 * inside and outside lists. setCutter has to come first, since run does nothing without a cutter.
 * run sends each target to the bitmap or the vector branch, descending into groups; shapes found
 * wholly on one side pass through uncut, while the remaining filled closed shapes wait in filled
 * until cutFilled combines them. Cutting works on copies placed in world coordinates, and the
 * destructor frees just the cutter and whatever still waits in filled.
 */
#include "ShapeCutter.h"

#include "DebugLog.h"
#include "BitmapShape.h"
#include "BooleanOp.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgressReporter.h"

#include <QDebug>
#include <QElapsedTimer>

#include <memory>

namespace {

// The shape and, for a group, every member take the setting.
void assignSetting(Shape *shape, CutSetting *setting)
{
    if (!shape)
        return;
    shape->cutSetting = setting;
    if (shape->type() == Shape::Kind_Group)
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
            assignSetting(c, setting);
}

// A copy that stands alone: its transform is the original's world transform.
Shape *placedCopy(Shape *shape)
{
    Shape *r = shape->clone();
    r->setTransform(shape->worldTransform());
    return r;
}

} // namespace

ShapeCutter::~ShapeCutter()
{
    delete cutter;
    // What is still waiting to be combined was never handed out.
    qDeleteAll(filled);
}

// The return value tells whether the cutter is simple. False can also come with a cutter that is
// set, and run goes by the pointer alone.
bool ShapeCutter::setCutter(const QVector<Shape *> &selection)
{
    targets = selection;
    delete cutter;
    cutter = nullptr;
    cutterIsSimple = false;
    if (targets.isEmpty())
        return false;
    Shape *last = targets.takeLast();
    PathShape *outline = last ? last->toPath() : nullptr;
    Shape *converted = outline ? last->convertToPath(PathShape::flatteningTolerance()) : nullptr;
    if (converted && converted->type() == Shape::Kind_Path) {
        cutter = static_cast<PathShape *>(converted);
    } else {
        delete converted;
        return false;
    }
    cutterIsSimple = cutter->allCornersAtMostRight();
    return cutterIsSimple;
}

void ShapeCutter::run()
{
    QElapsedTimer timer;
    timer.start();
    if (!cutter)
        return;
    ProgressReporter::Options options;
    // One step beyond the targets keeps the bar short of full while cutFilled runs: with 3 targets
    // it stands at 3 of 4.
    options.maximum = targets.size() + 1;
    options.minimumDurationMs = 300;
    std::unique_ptr<ProgressReporter> progress = ProgressReporter::create(options);
    for (int i = 0; i < targets.size(); ++i) {
        if (progress) {
            progress->setValue(i);
            // Cancelling ends only this loop; filled shapes gathered so far are still combined
            // below.
            if (progress->wasCanceled())
                break;
        }
        cutShape(targets.at(i));
    }
    if (progress)
        progress->setValue(targets.size());
    cutFilled();
    if (DebugLogging())
        qDebug().noquote() << "ShapeCut:" << int(timer.elapsed()) << "ms";
}

void ShapeCutter::cutShape(Shape *shape)
{
    if (!shape)
        return;
    if (shape->type() == Shape::Kind_Group) {
        // Members are cut one by one and come out as separate results; the group itself is not
        // rebuilt.
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
            cutShape(c);
    } else if (shape->type() == Shape::Kind_Bitmap) {
        cutBitmap(shape);
    } else {
        cutVector(shape);
    }
}

void ShapeCutter::cutVector(Shape *shape)
{
    // The copy is freed on return unless release has handed it to one of the lists.
    std::unique_ptr<Shape> r(placedCopy(shape));
    PathShape *outline = r->toPath();
    if (!outline || outline->verts.isEmpty() || outline->prims.isEmpty())
        return;
    if (!cutter->boundingBox().intersects(outline->boundingBox())) {
        outsideWhole.append(r.release());
        return;
    }
    if ((cutterIsSimple && cutter->enclosesShape(outline, true)) || cutter->containsPath(outline)) {
        insideWhole.append(r.release());
        return;
    }
    // Filled outlines with the same setting are cut together, so these wait for cutFilled. Those
    // wholly inside or outside have already left above.
    if (r->isClosed() && r->cutSetting && r->cutSetting->hasFill()) {
        filled.append(r.release());
        return;
    }
    PathShape *inside = nullptr;
    Shape *outside = nullptr;
    if (outline->cutWith(cutter, inside, outside)) {
        auto sort = [this](PathShape *part, QVector<Shape *> &into) {
            // A part with several subpaths is broken up, and pieces whose ends meet are then
            // joined again.
            if (!part->hasSeparateSubpaths()) {
                into.append(part);
                return;
            }
            QVector<Shape *> pieces;
            part->breakApart(pieces);
            delete part;
            rejoinPieces(pieces);
            into += pieces;
        };
        sort(inside, insidePieces);
        sort(static_cast<PathShape *>(outside), outsidePieces);
        return;
    }
    // Nothing was split: cutWith hands back the outline itself to tell on which side the whole
    // shape lies.
    if (inside == outline)
        insideWhole.append(r.release());
    else if (outside == outline)
        outsideWhole.append(r.release());
}

void ShapeCutter::rejoinPieces(QVector<Shape *> &list)
{
    // Each join restarts the scan because the new path may meet a piece already passed over. A
    // join shortens the list by one, so the loop ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (int i = 0; i < list.size() && !joined; ++i) {
            for (int j = i + 1; j < list.size() && !joined; ++j) {
                auto *a = list.at(i)->toPath();
                auto *b = list.at(j)->toPath();
                PathShape *both = joinOpenPaths(a, b, 0.005f, 0.0025f);
                if (!both)
                    continue;
                delete list.at(i);
                delete list.at(j);
                // j lies after i, so removing it leaves index i valid for the joined path.
                list.remove(j);
                list[i] = both;
                joined = true;
            }
        }
    }
}

void ShapeCutter::cutBitmap(Shape *bitmap)
{
    // A bitmap cropped already is not cut again.
    if (static_cast<BitmapShape *>(bitmap)->mask)
        return;
    std::unique_ptr<Shape> p(placedCopy(bitmap));
    PathShape *outline = p->toPath();
    if (!outline || outline->prims.isEmpty())
        return;
    if (!cutter->boundingBox().intersects(outline->boundingBox())) {
        outsideWhole.append(p.release());
        return;
    }
    if ((cutterIsSimple && cutter->enclosesShape(outline, true)) || cutter->containsPath(outline)) {
        insideWhole.append(p.release());
        return;
    }
    CutSetting *maskSetting = layerCutSetting(30, false);
    Shape *insideMask = cutter->clone();
    insideMask->cutSetting = maskSetting;
    // The outside mask holds the cutter's outline together with the bitmap's own frame, whereas
    // the inside mask is the cutter alone.
    auto *outsideMask = new GroupShape;
    Shape *cutterCopy = cutter->clone();
    cutterCopy->cutSetting = maskSetting;
    Shape *frame = outline->clone();
    frame->setTransform(p->transform);
    frame->cutSetting = maskSetting;
    outsideMask->addChild(cutterCopy, false);
    outsideMask->addChild(frame, false);
    // Cloned before release empties p; each masked pair needs a bitmap of its own.
    Shape *second = p->clone();
    insideMasked.append(qMakePair(static_cast<Shape *>(p.release()), insideMask));
    outsideMasked.append(qMakePair(second, static_cast<Shape *>(outsideMask)));
}

void ShapeCutter::cutFilled()
{
    while (!filled.isEmpty()) {
        CutSetting *setting = filled.first()->cutSetting;
        auto group = std::make_unique<GroupShape>();
        // Each round removes at least the first shape, so the outer loop ends. Going backwards
        // keeps the indices still to visit valid after a removal.
        for (int i = filled.size() - 1; i >= 0; --i) {
            if (filled.at(i)->cutSetting != setting)
                continue;
            group->addChild(filled.at(i)->clone(), false);
            delete filled.at(i);
            filled.remove(i);
        }
        BooleanOp inside;
        inside.first = cutter;
        inside.second = group.get();
        inside.run(BooleanOp::Mode_Intersection, false, true);
        if (inside.result) {
            // The result may be a group, so the setting is passed down to its members as well.
            assignSetting(inside.result, setting);
            insidePieces.append(inside.result);
        }
        BooleanOp outside;
        // The operands change places because a difference depends on their order: the outside is
        // the group minus the cutter.
        outside.first = group.get();
        outside.second = cutter;
        outside.run(BooleanOp::Mode_Difference, false, true);
        if (outside.result) {
            assignSetting(outside.result, setting);
            outsidePieces.append(outside.result);
        }
    }
}
