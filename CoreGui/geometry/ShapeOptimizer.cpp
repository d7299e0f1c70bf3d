/*
 * Replaces shapes with smoothed and simplified copies in one undo group. Smoothing turns each
 * shape into paths and averages evenly spaced samples along them; curve and line fitting then work
 * on clones. The smoothed pieces are kept between runs and reused while the smoothing length stays
 * the same, so changing only the fitting tolerances skips the resampling. The owner array is
 * passed from input to piece to clone, because results are added array by array.
 */
#include "ShapeOptimizer.h"

#include "DebugLog.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "PathWalker.h"
#include "Prefs.h"
#include "UndoAddNewShapes.h"
#include "UndoChangeSelection.h"
#include "UndoDeleteShapes.h"
#include "UndoManager.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cmath>

namespace {

Point2 mean(const Point2 (&window)[8])
{
    Point2 sum;
    for (Point2 p : window)
        sum += p;
    return sum * (1.0f / 8.0f);
}

} // namespace

ShapeOptimizer::~ShapeOptimizer()
{
    qDeleteAll(smoothed);
}

// Replaces the outline by a running mean of eight samples, spaced an eighth of the window apart.
// With length 6 and a = 3 the window shrinks to 2, the step is 0.25 and count is 24. A piece no
// longer than 0.01 stays as it is.
void ShapeOptimizer::smoothPiece(PathShape *l, float a)
{
    const double m = l->length();
    if (!(m > 0.01) || l->prims.isEmpty() || l->verts.isEmpty())
        return;
    // The window is at most a third of the piece, so a small outline keeps its shape.
    const float o = 3.0 * double(a) > m ? float(m / 3.0) : a;
    const int count = int(m / double(o) * 8.0 + 0.5);
    const float step = o / 8.0f;
    if (count <= 0 || !(step > 0.0f))
        return;
    PathWalker walker;
    walker.start(l);
    const Point2 first = l->verts.at(0).pos;
    const PathPrim &lastPrim = l->prims.at(l->prims.size() - 1);
    const bool closed = l->primIsValid(lastPrim) && l->verts.at(lastPrim.end).pos == first;
    // An open piece's walk stops at its end point once it runs past it.
    const Point2 last = l->primIsValid(lastPrim) ? l->verts.at(lastPrim.end).pos : first;
    bool ended = false;
    auto here = [&]() { return ended ? last : walker.point(); };
    auto advance = [&]() {
        if (!walker.advanceBy(step) && !closed)
            ended = true;
    };
    Point2 window[8];
    for (Point2 &s : window)
        s = first;
    // On a closed piece the ring is preloaded with samples from just before the start, so the mean
    // runs across the seam. Slot 0 is left for the first pass of the loop below; slot 1 holds the
    // oldest sample, which i = 1 overwrites.
    if (closed) {
        walker.wrap = true;
        walker.advanceBy(float(count - 8) * step);
        for (int k = 1; k < 8; ++k) {
            window[k] = walker.point();
            advance();
        }
    }
    QVector<Point2> out;
    int i = 0;
    for (; i < count; ++i) {
        window[i % 8] = here();
        const Point2 s = mean(window);
        // Drops the previous point when the new mean lies on the line through the last two: after
        // (0,0) and (1,0), a mean at (2,0) leaves (0,0) and (2,0).
        if (i >= 2 && out.size() >= 2
            && PointLineDistance(s, out.at(out.size() - 1), out.at(out.size() - 2)) < 5e-5f)
            out.removeLast();
        out.append(s);
        advance();
    }
    if (!closed) {
        // The window slides onto the end point, so the line ends exactly there.
        ended = true;
        // i carries on from the loop above, so the oldest sample is still the one overwritten.
        for (int k = 0; k < 8; ++k, ++i) {
            window[i % 8] = here();
            out.append(mean(window));
        }
    }
    if (out.size() <= 2)
        return;
    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
    for (Point2 p : qAsConst(out))
        verts.append(PathVertex(p));
    for (int k = 1; k < verts.size(); ++k)
        prims.append({PathPrim::Line, k - 1, k});
    if (closed)
        prims.append({PathPrim::Line, verts.size() - 1, 0});
    l->verts.edit() = verts;
    l->prims.edit() = prims;
    l->invalidate();
}

void ShapeOptimizer::smoothAll(float a)
{
    qDeleteAll(smoothed);
    smoothed.clear();
    ++smoothingRuns;
    for (Shape *shape : qAsConst(shapes)) {
        if (!shape)
            continue;
        QVector<Shape *> pieces;
        shape->convertToPaths(pieces, PathShape::flatteningTolerance() * 0.5f);
        for (Shape *piece : qAsConst(pieces)) {
            // The converted pieces are owned here, so one that is not kept must be deleted.
            if (!piece || piece->type() != Shape::Kind_Path) {
                delete piece;
                continue;
            }
            auto *l = static_cast<PathShape *>(piece);
            smoothPiece(l, a);
            l->ownerArray = shape->ownerArray;
            smoothed.append(l);
        }
    }
}

// Zero a skips smoothing, and a negative b or c skips that fit. The result is false only when
// there are no shapes.
bool ShapeOptimizer::run(float a, float b, float c)
{
    result.clear();
    if (shapes.isEmpty())
        return false;
    QElapsedTimer timer;
    timer.start();
    qint64 smoothTime = 0;
    QVector<Shape *> source;
    if (a != 0.0f) {
        if (a != lastSmoothing || smoothed.isEmpty()) {
            smoothAll(a);
            smoothTime = timer.nsecsElapsed() / 1000;
        }
        for (PathShape *p : qAsConst(smoothed))
            source.append(p);
    } else {
        source = shapes;
    }
    lastSmoothing = a;
    qint64 copyTime = 0, bakeTime = 0, arcTime = 0, lineTime = 0;
    QElapsedTimer step;
    for (Shape *q : qAsConst(source)) {
        if (!q)
            continue;
        step.start();
        // Fitting edits a path in place, so it gets a clone, leaving the kept pieces and the
        // inputs unchanged.
        Shape *r = q->clone();
        copyTime += step.nsecsElapsed() / 1000;
        if (r->type() == Shape::Kind_Path) {
            auto *path = static_cast<PathShape *>(r);
            step.start();
            path->bakeTransform(1);
            bakeTime += step.nsecsElapsed() / 1000;
            step.start();
            if (b >= 0.0f)
                path->fitCurves(b);
            arcTime += step.nsecsElapsed() / 1000;
            step.start();
            if (c >= 0.0f)
                LineFit(path, c);
            lineTime += step.nsecsElapsed() / 1000;
        }
        r->ownerArray = q->ownerArray;
        result.append(r);
    }
    if (DebugLogging())
        qDebug().noquote() << "Smooth:" << smoothTime << "uS  Copy:" << copyTime << "uS  Bake:"
                           << bakeTime << "uS  Arc:" << arcTime << "uS  Line:" << lineTime << "uS";

    UndoManager &undo = GlobalUndoManager;
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("Smooth / Optimize shapes"));
    QVector<Shape *> arrays;
    // Lists each distinct owner once, null included: owners A, null, A give two add records, the
    // first with two shapes.
    for (Shape *r : qAsConst(result))
        if (!arrays.contains(r->ownerArray))
            arrays.append(r->ownerArray);
    for (Shape *array : qAsConst(arrays)) {
        QVector<Shape *> members;
        for (Shape *r : qAsConst(result))
            if (r->ownerArray == array)
                members.append(r);
        undo.addUndo(new UndoAddNewShapes(members, array));
    }
    undo.addUndo(new UndoChangeSelection(result));
    undo.addUndo(new UndoDeleteShapes(shapes, false));
    undo.endGroup();
    return true;
}
