/*
 * Slides a set of shapes one way until they rest against other shapes or the bed edge. A run first
 * gathers obstacles, whose edges facing the motion go into a search tree that starts with the bed
 * wall, and moving shapes, whose leading edges become probes. It then repeats passes that measure
 * the probes against the tree and either turn resting shapes into obstacles or move what is left
 * by the shortest remaining travel. A docked shape joins the tree, so later ones stack up against
 * it. Tree and probes hold copied coordinates, which have to be kept in step with the shapes.
 */
#include "DockShapes.h"

#include "ArrayShape.h"
#include "DockSegment.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProgressReporter.h"
#include "ProjectDocument.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"
#include "WorkArea.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <cfloat>
#include <memory>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("Docking", text); }

// Flipping the lowest bit pairs 0 with 1 and 2 with 3.
int opposite(int direction) { return direction ^ 1; }

// Expects a path that is already flattened, because each primitive counts as the straight line
// between its two end points.
void appendPathEdges(PathShape *path, int facing, QVector<DockSegment *> &out)
{
    const bool closed = path->isClosed();
    for (int i = 0; i < path->prims.size(); ++i) {
        const PathPrim &p = path->prims.at(i);
        if (!path->primIsValid(p))
            continue;
        // An open path has no interior, so its valid edges count for whichever side is asked.
        bool faces = !closed;
        if (closed) {
            // The interior lies behind an edge that faces the wanted side.
            switch (facing) {
            case 0: faces = path->insideOnMinusX(i); break;
            case 1: faces = path->insideOnPlusX(i); break;
            case 2: faces = path->insideOnMinusY(i); break;
            default: faces = path->insideOnPlusY(i); break;
            }
        }
        if (!faces)
            continue;
        const Point2 a = path->verts.at(p.start).pos, b = path->verts.at(p.end).pos;
        out.append(new DockSegment(a.x, a.y, b.x, b.y, facing));
    }
}

void appendEdges(Shape *shape, int facing, float tolerance, QVector<DockSegment *> &out)
{
    switch (shape->type()) {
    case Shape::Kind_VirtualArray: {
        auto *array = static_cast<ArrayShape *>(shape);
        for (Shape *source : array->sources())
            appendEdges(source, facing, tolerance, out);
        const QVector<Shape *> instances = array->instances();
        for (Shape *instance : instances)
            appendEdges(instance, facing, tolerance, out);
        // The segments hold only coordinates, so the instances can go as soon as their edges are
        // read.
        qDeleteAll(instances);
        return;
    }
    case Shape::Kind_Group:
        for (Shape *s = static_cast<GroupShape *>(shape)->firstChild(); s; s = s->nextShape())
            appendEdges(s, facing, tolerance, out);
        return;
    case Shape::Kind_BarCode: {
        // A bar code is represented by its bounding box as a closed path; (i + 1) % 4 joins corner
        // 3 back to corner 0.
        const Rect2 b = shape->boundingBox();
        std::unique_ptr<PathShape> box(new PathShape);
        QVector<PathVertex> &v = box->verts.edit();
        for (Point2 c : {Point2(b.x, b.y), Point2(b.right(), b.y), Point2(b.right(), b.top()),
                         Point2(b.x, b.top())})
            v.append(PathVertex(c));
        QVector<PathPrim> &prims = box->prims.edit();
        for (int i = 0; i < 4; ++i)
            prims.append({PathPrim::Line, i, (i + 1) % 4});
        box->invalidate();
        appendPathEdges(box.get(), facing, out);
        return;
    }
    default: {
        // The flattened path belongs to this call; a shape that yields none contributes no edges.
        std::unique_ptr<PathShape> flat(shape->makePath(tolerance, IdentityTransform2));
        if (flat)
            appendPathEdges(flat.get(), facing, out);
        return;
    }
    }
}

// State of a single docking operation. The selection, preferences and message sink are held by
// reference, so they have to outlive it. The destructor frees what is left, which lets run()
// return early.
class DockRun
{
public:
    DockRun(const QVector<Shape *> &selection, int direction, const Prefs &prefs,
            const DockMessageSink &post)
        : selection(selection), direction(direction), prefs(prefs), post(post)
    {
        const WorkArea &area = WorkArea::instance();
        bedW = area.bedWidth;
        bedH = area.bedHeight;
    }
    ~DockRun()
    {
        for (auto it = probes.begin(); it != probes.end(); ++it)
            qDeleteAll(it.value());
        qDeleteAll(ownedInstances);
        delete tree;
    }

    void run();

private:
    void collectObstacles();
    void walkObstacle(Shape *s);
    bool relevant(Shape *obstacle) const;
    bool dockable(Shape *s) const;
    void addObstacle(Shape *s);
    void findInnerShapes();
    bool probeDistance(Shape *s, float &distance);
    void message(const QString &text)
    {
        if (post)
            post(text, 0);
    }

    const QVector<Shape *> &selection;
    const int direction;
    const Prefs &prefs;
    const DockMessageSink &post;
    float bedW = 0, bedH = 0;

    // Selected shapes, their group members and their owning arrays: none of these may block the
    // move.
    QSet<Shape *> excluded;
    QVector<Shape *> obstacles;
    // Array instances that obstacles points at, hence kept until the run ends.
    QVector<Shape *> ownedInstances;
    QVector<Shape *> candidates;
    QVector<Shape *> remaining;
    // Leading edges of each moving shape at its current position; an entry is taken out and freed
    // when its shape docks.
    QHash<Shape *, QVector<DockSegment *>> probes;
    QHash<Shape *, QVector<Shape *>> inner;
    // Owns the obstacle edges. An insertion may return a different root, so the pointer has to be
    // reassigned each time.
    DockSegment *tree = nullptr;
    int skipped = 0;
};

// Breaks groups and arrays down to single shapes. A group that is selected only in part therefore
// still blocks with its other members.
void DockRun::walkObstacle(Shape *s)
{
    if (excluded.contains(s))
        return;
    if (s->type() == Shape::Kind_Group) {
        for (Shape *m = static_cast<GroupShape *>(s)->firstChild(); m; m = m->nextShape())
            walkObstacle(m);
        return;
    }
    if (s->type() == Shape::Kind_VirtualArray) {
        const QVector<Shape *> instances = static_cast<ArrayShape *>(s)->instances();
        ownedInstances += instances;
        for (Shape *i : instances)
            walkObstacle(i);
        return;
    }
    obstacles.append(s);
}

void DockRun::collectObstacles()
{
    std::function<void(Shape *)> excludeMembers = [&](Shape *g) {
        for (Shape *m = static_cast<GroupShape *>(g)->firstChild(); m; m = m->nextShape()) {
            excluded.insert(m);
            if (m->type() == Shape::Kind_Group)
                excludeMembers(m);
        }
    };
    for (Shape *s : selection) {
        excluded.insert(s);
        // Without this, the instances of an array would stand in the way of its own selected
        // source.
        for (Shape *a = s->ownerArray; a && !excluded.contains(a); a = a->ownerArray)
            excluded.insert(a);
        if (s->type() == Shape::Kind_Group)
            excludeMembers(s);
    }
    ProjectDocument *doc = CurrentDocument;
    // With no document there are no obstacles, and the bed wall alone stops the shapes.
    if (!doc)
        return;
    for (Shape *s = doc->firstShape(); s; s = s->nextShape())
        walkObstacle(s);
}

// Box test that keeps an obstacle out of the tree unless at least one selected shape could run
// into it. For direction 0 and a shape starting at x 50, an obstacle ending at 40 is behind; one
// ending at 60 counts if the y ranges overlap.
bool DockRun::relevant(Shape *obstacle) const
{
    const Rect2 o = obstacle->boundingBox();
    auto insideBed = [&](const Rect2 &r) {
        return r.x >= 0 && r.y >= 0 && r.right() <= bedW && r.top() <= bedH;
    };
    const bool obstacleInside = insideBed(o);
    for (Shape *s : selection) {
        const Rect2 b = s->boundingBox();
        // A shape within the bed disregards obstacles that reach beyond it; a shape outside still
        // counts them.
        if (insideBed(b) && !obstacleInside)
            continue;
        bool isBehind, across;
        switch (direction) {
        case 0: isBehind = o.right() <= b.x; break;
        case 1: isBehind = o.x >= b.right(); break;
        case 2: isBehind = o.top() <= b.y; break;
        default: isBehind = o.y >= b.top(); break;
        }
        // The comparisons are strict, so boxes that merely touch along their sides slide past each
        // other.
        if (direction < 2)
            across = o.y < b.top() && o.top() > b.y;
        else
            across = o.x < b.right() && o.right() > b.x;
        if (!isBehind && across)
            return true;
    }
    return false;
}

// True when the bed wall can stop the shape: its box has not wholly passed the wall and its span
// crosses the bed. For direction 0 and a bed 600 wide, a box starting at x 610 fails.
bool DockRun::dockable(Shape *s) const
{
    const Rect2 b = s->boundingBox();
    switch (direction) {
    case 0: return b.x <= bedW && b.y < bedH && b.top() > 0;
    case 1: return b.x >= 0 && b.y < bedH && b.top() > 0;
    case 2: return b.y <= bedH && b.x < bedW && b.right() > 0;
    default: return b.y >= 0 && b.x < bedW && b.right() > 0;
    }
}

// Needs a tree that already has a root. The facing is reversed because a shape moving towards +x
// meets the sides that face -x.
void DockRun::addObstacle(Shape *s)
{
    const QVector<DockSegment *> edges = facingEdges(s, opposite(direction),
                                                     prefs.outputTolerance);
    for (DockSegment *e : edges)
        tree = tree->insert(e);
}

// Takes selected paths that lie inside another selected path out of the candidates and records
// them under the outer one, so that they travel with it. They stay in excluded and so do not block
// it either.
void DockRun::findInnerShapes()
{
    QSet<Shape *> isInner;
    for (Shape *outer : selection) {
        if (outer->type() == Shape::Kind_Group || !outer->toPath())
            continue;
        const Rect2 ob = outer->boundingBox();
        for (Shape *s : selection) {
            if (s == outer || s->type() == Shape::Kind_Group || !s->toPath())
                continue;
            if (!ob.contains(s->boundingBox()) || !outer->toPath()->containsPath(s->toPath()))
                continue;
            inner[outer].append(s);
            isInner.insert(s);
        }
    }
    QVector<Shape *> kept;
    for (Shape *s : qAsConst(candidates)) {
        if (!isInner.contains(s))
            kept.append(s);
    }
    candidates = kept;
}

// Takes the smallest gap over all leading edges of the shape. If none has anything ahead, the
// result is false and distance is FLT_MAX.
bool DockRun::probeDistance(Shape *s, float &distance)
{
    bool hit = false;
    distance = FLT_MAX;
    for (DockSegment *p : probes.value(s)) {
        float d;
        if (tree->freeDistance(*p, direction, d)) {
            hit = true;
            distance = std::min(distance, d);
        }
    }
    return hit;
}

void DockRun::run()
{
    if (selection.isEmpty())
        return;
    collectObstacles();
    candidates = selection;

    ProgressReporter::Options analysing;
    analysing.label = tr("Analyzing objects...");
    analysing.maximum = selection.size() + obstacles.size();
    std::unique_ptr<ProgressReporter> progress = ProgressReporter::create(analysing);
    int step = 0;
    // Each call also advances the bar by one step, so it belongs exactly once in each loop turn.
    auto cancelled = [&]() {
        if (!progress)
            return false;
        progress->setValue(++step);
        return progress->wasCanceled();
    };

    if (prefs.dockLockInner)
        findInnerShapes();

    // The wall faces against the motion: for direction 0 it stands at x = bedW with facing 1. It
    // has to come before the first addObstacle call, which inserts through the root.
    switch (direction) {
    case 0: tree = new DockSegment(bedW, 0, bedW, bedH, 1, true); break;
    case 1: tree = new DockSegment(0, 0, 0, bedH, 0, true); break;
    case 2: tree = new DockSegment(0, bedH, bedW, bedH, 3, true); break;
    default: tree = new DockSegment(0, 0, bedW, 0, 2, true); break;
    }

    for (Shape *o : qAsConst(obstacles)) {
        // Nothing has moved yet, so cancelling here needs no undo.
        if (cancelled())
            return;
        if (relevant(o))
            addObstacle(o);
    }
    for (Shape *s : qAsConst(candidates)) {
        if (cancelled())
            return;
        // When moving as a group, shapes that the wall cannot stop are kept in, so that the group
        // stays together.
        if (prefs.dockMoveAsGroup || dockable(s)) {
            const QVector<DockSegment *> edges = facingEdges(s, direction, prefs.outputTolerance);
            // Without a leading edge there is nothing to measure, so the shape stays put as an
            // obstacle and is not counted as skipped.
            if (edges.isEmpty()) {
                addObstacle(s);
                continue;
            }
            probes.insert(s, edges);
            remaining.append(s);
        } else {
            addObstacle(s);
            ++skipped;
        }
    }
    progress.reset();

    const int n = remaining.size();
    message(tr("Docking ") + QString::number(n) + tr(" objects"));
    ProgressReporter::Options docking;
    docking.label = tr("Docking objects...");
    docking.maximum = n;
    progress = ProgressReporter::create(docking);

    UndoManager &undo = GlobalUndoManager;
    bool groupOpen = false, moved = false, cancel = false;
    // A pass either docks shapes where they are or moves the rest once, not both. With padding 2
    // and gaps of 12 and 7, best becomes 5: both move by 5, the second turns into an obstacle, and
    // the first is measured again.
    while (!remaining.isEmpty()) {
        if (progress) {
            progress->setValue(n - remaining.size());
            cancel = progress->wasCanceled();
        }
        bool dockedInPlace = false;
        int winner = -1;
        float best = FLT_MAX;
        for (int i = 0; i < remaining.size();) {
            Shape *s = remaining.at(i);
            float d;
            const bool hit = probeDistance(s, d);
            // The gap is already within the padding, so no travel is needed. The index stays,
            // because the removal brings the next shape to it.
            if (hit && prefs.dockPadding >= d) {
                qDeleteAll(probes.take(s));
                addObstacle(s);
                remaining.removeAt(i);
                dockedInPlace = true;
                if (winner > i)
                    --winner;
                continue;
            }
            if (hit && d - prefs.dockPadding < best) {
                best = d - prefs.dockPadding;
                winner = i;
            }
            ++i;
        }
        // A shape docked in this pass may have shortened distances measured before it, so the move
        // waits for a fresh pass.
        if (!dockedInPlace) {
            // Nothing lies ahead of the remaining shapes, so they stay where they are.
            if (winner < 0)
                break;
            Point2 offset;
            switch (direction) {
            case 0: offset = Point2(best, 0); break;
            case 1: offset = Point2(-best, 0); break;
            case 2: offset = Point2(0, best); break;
            default: offset = Point2(0, -best); break;
            }
            // Opened at the first real move, so a run that moves nothing adds no undo group.
            if (!groupOpen) {
                undo.beginGroup();
                undo.setGroupName(tr("Dock Shapes"));
                groupOpen = true;
            }
            undo.addUndo(new UndoMoveShapes(remaining, offset));
            if (prefs.dockLockInner) {
                for (Shape *s : qAsConst(remaining)) {
                    const QVector<Shape *> held = inner.value(s);
                    if (!held.isEmpty())
                        undo.addUndo(new UndoMoveShapes(held, offset));
                }
            }
            moved = true;
            Shape *w = remaining.takeAt(winner);
            qDeleteAll(probes.take(w));
            addObstacle(w);
            // The winner's edges were read from the shape again, but these probes are copies and
            // have to be shifted by the same offset, or the next pass would measure from the old
            // positions.
            for (Shape *s : qAsConst(remaining)) {
                for (DockSegment *p : probes.value(s))
                    p->translate(offset.x, offset.y);
            }
        }
        // As a group there is a single pass: all shapes shift by the shortest travel, or none does
        // if one already rests within the padding.
        if (prefs.dockMoveAsGroup || cancel)
            break;
    }
    // The group is closed before the undo() below, which takes the moves back as one step.
    if (groupOpen)
        undo.endGroup();
    progress.reset();

    if (cancel) {
        if (moved)
            undo.undo();
        message(tr("Docking operation cancelled"));
        return;
    }
    QString done = QString::number(n) + tr(" shapes docked");
    if (skipped > 0)
        done += QStringLiteral(", ") + QString::number(skipped) + tr(" skipped");
    message(done);
}

} // namespace

// DockLeft normally gives 1, towards -x; with mirrorX it gives 0. Any command other than the first
// three is handled as down.
int dockDirection(int command, bool mirrorX, bool mirrorY)
{
    switch (command) {
    case DockLeft: return mirrorX ? 0 : 1;
    case DockRight: return mirrorX ? 1 : 0;
    case DockUp: return mirrorY ? 3 : 2;
    default: return mirrorY ? 2 : 3;
    }
}

QVector<DockSegment *> facingEdges(Shape *shape, int facing, float tolerance)
{
    QVector<DockSegment *> out;
    // A null shape yields an empty list.
    if (shape)
        appendEdges(shape, facing, tolerance, out);
    return out;
}

void dockShapes(const QVector<Shape *> &selection, int direction, const Prefs &prefs,
                const DockMessageSink &post)
{
    // The mask keeps the direction within 0 to 3; a 5 would act as 1.
    DockRun run(selection, direction & 3, prefs, post);
    run.run();
}
