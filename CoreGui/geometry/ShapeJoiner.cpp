#include "ShapeJoiner.h"

#include "DuplicateFinder.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "ProgressReporter.h"
#include "ShapeGrid.h"
#include "UndoAddNewShapes.h"
#include "UndoChangeSelection.h"
#include "UndoDeleteShapes.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <unordered_map>

namespace {

// End point P and reference point R of one end of a path, in world coordinates; R tells the
// direction in which the path arrives there.
struct PathEnd
{
    Point2 point;
    Point2 reference;
};

bool endsOf(PathShape *path, PathEnd ends[2])
{
    int first, last;
    if (!path->findGap(first, last))
        return false;
    const PathPrim &a = path->prims.at(first);
    const PathPrim &b = path->prims.at(last);
    if (!path->primIsValid(a) || !path->primIsValid(b))
        return false;
    const Transform2 world = path->worldTransform();
    // The end of the path first, then its start.
    ends[0].point = world.map(path->verts.at(b.end).pos);
    ends[0].reference = world.map(b.kind == PathPrim::Cubic ? path->verts.at(b.end).cp2
                                                            : path->verts.at(b.start).pos);
    ends[1].point = world.map(path->verts.at(a.start).pos);
    ends[1].reference = world.map(a.kind == PathPrim::Cubic ? path->verts.at(a.end).cp2
                                                            : path->verts.at(a.end).pos);
    return true;
}

} // namespace

void collectLeafShape(QVector<Shape *> *out, Shape *shape)
{
    if (!shape)
        return;
    if (shape->type() != Shape::Kind_Group) {
        out->append(shape);
        return;
    }
    auto *group = static_cast<GroupShape *>(shape);
    for (Shape *c = group->firstChild(); c; c = c->nextShape())
        collectLeafShape(out, c);
}

void collectLeafShapes(QVector<Shape *> *out, const QVector<Shape *> &list)
{
    for (Shape *s : list)
        collectLeafShape(out, s);
}

ShapeJoiner::~ShapeJoiner()
{
    progress.reset();
    discardCreated();
}

void ShapeJoiner::discardCreated()
{
    for (Shape *s : created)
        delete s;
    created.clear();
}

bool ShapeJoiner::joinPass(QVector<Shape *> list, int progressBase, QVector<Shape *> *out)
{
    ShapeGrid grid;
    grid.logFloaters = false;
    grid.build(list, ShapeGrid::EndPoints);
    QVector<bool> closed(list.size());
    std::unordered_map<Shape *, int> index;
    for (int i = 0; i < list.size(); ++i) {
        closed[i] = list.at(i) && list.at(i)->isClosed();
        if (list.at(i))
            index[list.at(i)] = i;
    }
    QElapsedTimer timer;
    timer.start();
    qint64 lastUpdate = 0;
    *out = list;
    QSet<Shape *> candidates;
    for (int i = 0; i < out->size(); ++i) {
        Shape *s = out->at(i);
        PathShape *sp = s ? s->toPath() : nullptr;
        if (!sp || closed[i] || sp->prims.isEmpty())
            continue;
        if (progress && timer.elapsed() - lastUpdate > 200) {
            lastUpdate = timer.elapsed();
            progress->setValue(progressBase + i);
            if (progress->wasCanceled())
                return false;
        }
        PathEnd own[2];
        if (!endsOf(sp, own))
            continue;
        float bestDist = tolerance;
        float bestScore = 1e23f;
        Shape *best = nullptr;
        for (const PathEnd &e : own) {
            grid.queryNear(e.point, tolerance, candidates);
            for (Shape *c : qAsConst(candidates)) {
                if (c == s)
                    continue;
                PathShape *cp = c->toPath();
                PathEnd theirs[2];
                if (!cp || cp->prims.isEmpty() || cp->cutLayer() != sp->cutLayer()
                    || !endsOf(cp, theirs))
                    continue;
                for (const PathEnd &q : theirs) {
                    const float d = (e.point - q.point).length();
                    if (!(d <= bestDist))
                        continue;
                    const float score = 1.0f - (e.point - e.reference).normalized().dot(
                            (q.reference - q.point).normalized());
                    if (d < bestDist || score < bestScore) {
                        best = c;
                        bestDist = d;
                        bestScore = score;
                    }
                }
            }
        }
        if (!best)
            continue;
        PathShape *joined = joinOpenPaths(sp, best->toPath(), bestDist, 0.0025f);
        if (!joined)
            continue;
        grid.remove(best);
        grid.remove(s);
        created.insert(joined);
        auto bi = index.find(best);
        if (bi != index.end()) {
            (*out)[bi->second] = nullptr;
            index.erase(bi);
        }
        index.erase(s);
        for (Shape *used : {s, best}) {
            auto it = created.find(used);
            if (it != created.end()) {
                created.erase(it);
                delete used;
            } else {
                consumed.insert(used);
            }
        }
        (*out)[i] = joined;
        index[joined] = i;
        closed[i] = joined->isClosed();
        if (!closed[i])
            grid.insert(joined, ShapeGrid::EndPoints);
        --i;    // the joined path is extended further until nothing is left to take
    }
    return true;
}

bool ShapeJoiner::join()
{
    QVector<Shape *> work = shapes;
    QVector<Shape *> dups, sources;
    {
        DuplicateFinder finder;
        for (Shape *s : qAsConst(work))
            collectLeafShape(&finder.shapes, s);
        finder.compareShapes(0.025f, &sources);
        dups = finder.duplicates;
    }
    Shape *array = nullptr;
    if (undoable) {
        for (Shape *s : qAsConst(shapes)) {
            if (!s || !s->ownerArray)
                continue;
            if (!array) {
                array = s->ownerArray;
            } else if (s->ownerArray != array) {
                array = nullptr;
                break;
            }
        }
    }
    if (showProgress) {
        ProgressReporter::Options o;
        o.label = QCoreApplication::translate("JoinShapes", "Join Lines");
        o.maximum = shapes.size();
        o.minimumDurationMs = 100;
        progress = ProgressReporter::create(o);
        if (progress)
            progress->setValue(0);
    }
    created.clear();
    consumed.clear();

    QVector<Shape *> res;
    if (dups.isEmpty()) {
        res = shapes;
    } else {
        int sum = 0;
        QSet<Shape *> done;
        QVector<Shape *> out;
        for (;;) {
            QSet<Shape *> seen;
            QVector<Shape *> batch;
            for (int k = 0; k < dups.size(); ++k) {
                if (dups.at(k) && !seen.contains(sources.at(k))) {
                    batch.append(dups.at(k));
                    done.insert(dups.at(k));
                    dups[k] = nullptr;
                    seen.insert(sources.at(k));
                }
            }
            if (batch.isEmpty())
                break;
            if (!joinPass(batch, sum, &out))
                return false;
            for (Shape *s : qAsConst(out))
                if (s)
                    res.append(s);
            sum += batch.size();
            if (sum >= dups.size())
                break;
        }
        QVector<Shape *> batch;
        QSet<Shape *> distinct;
        for (Shape *s : qAsConst(sources)) {
            if (!distinct.contains(s)) {
                distinct.insert(s);
                batch.append(s);
                done.insert(s);
            }
        }
        if (!batch.isEmpty()) {
            if (!joinPass(batch, sum, &out))
                return false;
            for (Shape *s : qAsConst(out))
                if (s)
                    res.append(s);
        }
        for (Shape *s : qAsConst(shapes))
            if (!done.contains(s))
                res.append(s);
    }
    QVector<Shape *> finalList;
    if (!joinPass(res, 0, &finalList)) {
        discardCreated();
        consumed.clear();
        progress.reset();
        return false;
    }
    res = finalList;
    QVector<Shape *> made(created.begin(), created.end());
    QVector<Shape *> replaced(consumed.begin(), consumed.end());
    created.clear();
    consumed.clear();
    progress.reset();
    if (!undoable) {
        result = res;
        qDeleteAll(replaced);
        return true;
    }
    if (!made.isEmpty() || !replaced.isEmpty())
        recordJoin(res, made, replaced, array);
    return true;
}

void ShapeJoiner::recordJoin(const QVector<Shape *> &res, const QVector<Shape *> &made,
                             const QVector<Shape *> &replaced, Shape *array)
{
    // The sets hold pointers in address order; the document gets the joined paths in the order
    // of the result and loses the inputs in the order they were given, so the same join always
    // leaves the same drawing order.
    const QSet<Shape *> madeSet(made.begin(), made.end());
    QSet<Shape *> replacedSet(replaced.begin(), replaced.end());
    QVector<Shape *> selection, newShapes, oldShapes;
    for (Shape *s : res) {
        if (!s)
            continue;
        selection.append(s);
        if (madeSet.contains(s))
            newShapes.append(s);
    }
    // Every joined path ends in the result; one that did not would otherwise be lost.
    const QSet<Shape *> kept(newShapes.begin(), newShapes.end());
    for (Shape *s : made) {
        if (!kept.contains(s))
            delete s;
    }
    for (Shape *s : qAsConst(shapes)) {
        if (replacedSet.remove(s))
            oldShapes.append(s);
    }
    for (Shape *s : replaced) {
        if (replacedSet.contains(s))
            oldShapes.append(s);
    }
    UndoManager &undo = GlobalUndoManager;
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("Join shapes"));
    undo.addUndo(new UndoChangeSelection(selection));
    undo.addUndo(new UndoAddNewShapes(newShapes, array));
    undo.addUndo(new UndoDeleteShapes(oldShapes, false));
    undo.endGroup();
}
