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

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// End point P and reference point R of one end of a path, in world coordinates; R tells the
// direction in which the path arrives there.
struct PathEnd
{
    Point2 point;
    Point2 reference;
};

// Whether their end q joins our end e better than the best so far: nearer, or as near and
// straighter on; the best distance and score follow.
bool closerEnd(const PathEnd &e, const PathEnd &q, float &bestDist, float &bestScore)
{
    const float d = (e.point - q.point).length();
    if (!(d <= bestDist))
        return false;
    const float score =
        1.0f - (e.point - e.reference).normalized().dot((q.reference - q.point).normalized());
    if (!(d < bestDist || score < bestScore))
        return false;
    bestDist = d;
    bestScore = score;
    return true;
}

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

// Number of breaks in the chain of primitives read cyclically, as findGap counts them.
int joinerGapCount(const PathShape *path)
{
    const int n = path->prims.size();
    int gaps = 0;
    for (int i = 0; i < n; ++i) {
        const int end = path->prims.at((i + n - 1) % n).end;
        const int start = path->prims.at(i).start;
        if (end == start)
            continue;
        const bool valid = end >= 0 && end < path->verts.size() && start >= 0 && start < path->verts.size();
        if (valid && path->verts.at(end) == path->verts.at(start))
            continue;
        ++gaps;
    }
    return gaps;
}

// One open path of a pass with its ends in world coordinates, read forwards (from the
// primitive after its break) and backwards.
struct JoinerPiece
{
    PathShape *path = nullptr;
    int first = 0;
    bool valid = true;
    bool singleLine = false;
    PathEnd forward[2];     // end, then start
    PathEnd backward[2];
};

void joinerReadPiece(PathShape *path, int first, int last, JoinerPiece &piece)
{
    piece.path = path;
    piece.first = first;
    for (const PathPrim &q : path->prims)
        piece.valid = piece.valid && path->primIsValid(q);
    const PathPrim &f = path->prims.at(first);
    const PathPrim &l = path->prims.at(last);
    piece.singleLine = path->prims.size() == 1 && f.kind == PathPrim::Line;
    const Transform2 w = path->worldTransform();
    auto vert = [&](int i) { return path->verts.at(i); };
    piece.forward[0] = {w.map(vert(l.end).pos),
                        w.map(l.kind == PathPrim::Cubic ? vert(l.end).cp2 : vert(l.start).pos)};
    piece.forward[1] = {w.map(vert(f.start).pos),
                        w.map(f.kind == PathPrim::Cubic ? vert(f.end).cp2 : vert(f.end).pos)};
    // Reversed, every vertex swaps its handles.
    piece.backward[0] = {w.map(vert(f.start).pos),
                         w.map(f.kind == PathPrim::Cubic ? vert(f.start).cp1 : vert(f.end).pos)};
    piece.backward[1] = {w.map(vert(l.end).pos),
                         w.map(l.kind == PathPrim::Cubic ? vert(l.start).cp1 : vert(l.start).pos)};
}

// One piece of a chain as stored: its direction, and whether the vertex it shares with the
// stored piece before it keeps that piece's position (for the first piece: the closing vertex).
struct JoinerLink
{
    int piece;
    bool reversed;
    bool ownedByLeft;
};

// A list that grows at both ends: the front part kept reversed. Unlike a deque it allocates
// nothing while empty, and most chains of a pass never grow.
class JoinerLinks
{
public:
    size_t size() const { return head.size() + tail.size(); }
    JoinerLink &operator[](size_t i) { return i < head.size() ? head[head.size() - 1 - i] : tail[i - head.size()]; }
    const JoinerLink &operator[](size_t i) const
    {
        return i < head.size() ? head[head.size() - 1 - i] : tail[i - head.size()];
    }
    JoinerLink &front() { return (*this)[0]; }
    const JoinerLink &front() const { return (*this)[0]; }
    void push_front(const JoinerLink &l) { head.push_back(l); }
    void push_back(const JoinerLink &l) { tail.push_back(l); }
    void clear()
    {
        head = {};
        tail = {};
    }
    void swap(JoinerLinks &o)
    {
        head.swap(o.head);
        tail.swap(o.tail);
    }

private:
    std::vector<JoinerLink> head, tail;
};

// A run of pieces joined end to end, kept as a list until the pass ends so that each join
// costs only the shorter side; flipped reads the list backwards.
struct JoinerChain
{
    JoinerLinks links;
    bool flipped = false;
    bool closed = false;
    bool alive = true;
    bool valid = true;
    int slot = 0;

    int size() const { return int(links.size()); }
    JoinerLink at(int t) const
    {
        const int m = size();
        JoinerLink l = links[size_t(flipped ? m - 1 - t : t)];
        l.reversed = l.reversed != flipped;
        return l;
    }
    // Whether the vertex between pieces t - 1 and t in reading order keeps the left one's position.
    bool ownedByLeftAt(int t) const
    {
        return flipped ? !links[size_t(size() - t)].ownedByLeft : links[size_t(t)].ownedByLeft;
    }
    void pushBack(int piece, bool reversed, bool ownedByLeft)
    {
        if (!flipped) {
            links.push_back({piece, reversed, ownedByLeft});
        } else {
            links.front().ownedByLeft = !ownedByLeft;
            links.push_front({piece, !reversed, false});
        }
    }
    void pushFront(int piece, bool reversed, bool ownedByLeft)
    {
        if (!flipped) {
            links.front().ownedByLeft = ownedByLeft;
            links.push_front({piece, reversed, false});
        } else {
            links.push_back({piece, !reversed, !ownedByLeft});
        }
    }
};

const PathEnd &joinerEndOf(const std::vector<JoinerPiece> &pieces, JoinerLink l, int which)
{
    const JoinerPiece &p = pieces[size_t(l.piece)];
    return l.reversed ? p.backward[which] : p.forward[which];
}

// The ends of the chain in reading order, as the joined path would show them: a single line
// at an end takes its direction from the shared vertex, whichever piece gave its position.
void joinerChainEnds(const std::vector<JoinerPiece> &pieces, const JoinerChain &c, PathEnd ends[2])
{
    const int m = c.size();
    const JoinerLink last = c.at(m - 1), first = c.at(0);
    ends[0] = joinerEndOf(pieces, last, 0);
    ends[1] = joinerEndOf(pieces, first, 1);
    if (m < 2)
        return;
    if (pieces[size_t(last.piece)].singleLine && c.ownedByLeftAt(m - 1))
        ends[0].reference = joinerEndOf(pieces, c.at(m - 2), 0).point;
    if (pieces[size_t(first.piece)].singleLine && !c.ownedByLeftAt(1))
        ends[1].reference = joinerEndOf(pieces, c.at(1), 1).point;
}

// Joins b to a: a at its end when aEnd, else at its start; b likewise. a keeps the vertex.
void joinerJoin(JoinerChain &a, JoinerChain &b, bool aEnd, bool bEnd)
{
    if (!aEnd)
        a.flipped = !a.flipped;
    if (bEnd)
        b.flipped = !b.flipped;
    if (a.size() >= b.size()) {
        for (int t = 0; t < b.size(); ++t) {
            const JoinerLink l = b.at(t);
            a.pushBack(l.piece, l.reversed, t == 0 || b.ownedByLeftAt(t));
        }
    } else {
        const int m = a.size();
        for (int t = m - 1; t >= 0; --t) {
            const JoinerLink l = a.at(t);
            b.pushFront(l.piece, l.reversed, t == m - 1 || a.ownedByLeftAt(t + 1));
        }
        a.links.swap(b.links);
        a.flipped = b.flipped;
    }
    b.links.clear();
    b.alive = false;
}

// Primitives and vertices of a piece in world coordinates, starting after its break and
// reversed when asked.
void joinerOrientedPiece(const JoinerPiece &piece, bool reversed, QVector<PathVertex> &v,
                         QVector<PathPrim> &p)
{
    PathShape *path = piece.path;
    const Transform2 world = path->worldTransform();
    if (world.isIdentity()) {
        v = path->verts.items();
    } else {
        std::unique_ptr<PathShape> copy(static_cast<PathShape *>(path->clone()));
        copy->setTransform(world);
        copy->bakeTransform();
        v = copy->verts.items();
    }
    p = path->prims.items();
    if (piece.first > 0 && piece.first < p.size())
        std::rotate(p.begin(), p.begin() + piece.first, p.end());
    if (reversed) {
        for (PathVertex &x : v)
            std::swap(x.cp1, x.cp2);
        std::reverse(p.begin(), p.end());
        for (PathPrim &x : p)
            std::swap(x.start, x.end);
    }
}

// The prims of [from, to) that use vertex old use vertex now instead.
void joinerRedirect(QVector<PathPrim> &p, int from, int to, int old, int now)
{
    for (int k = from; k < to; ++k) {
        if (p[k].start == old)
            p[k].start = now;
        if (p[k].end == old)
            p[k].end = now;
    }
}

// One new path for a chain of several pieces, with the state of the piece it grew from.
PathShape *joinerBuild(const std::vector<JoinerPiece> &pieces, const JoinerChain &c, int base)
{
    QVector<PathVertex> v, pv;
    QVector<PathPrim> p, pp;
    int prevEnd = -1, prevFrom = 0, firstStart = -1, baseOffset = -1;
    for (int k = 0; k < c.size(); ++k) {
        const JoinerLink &l = c.links[size_t(k)];
        joinerOrientedPiece(pieces[size_t(l.piece)], l.reversed, pv, pp);
        const int offset = v.size(), from = p.size();
        if (l.piece == base)
            baseOffset = offset;
        v += pv;
        for (PathPrim q : qAsConst(pp)) {
            q.start += offset;
            q.end += offset;
            p.append(q);
        }
        const int start = p.at(from).start;
        if (k == 0) {
            firstStart = start;
        } else if (l.ownedByLeft) {
            v[prevEnd].cp1 = v.at(start).cp1;
            joinerRedirect(p, from, p.size(), start, prevEnd);
        } else {
            v[start].cp2 = v.at(prevEnd).cp2;
            joinerRedirect(p, prevFrom, from, prevEnd, start);
        }
        prevEnd = p.last().end;
        prevFrom = from;
    }
    if (c.closed) {
        const int lastFrom = prevFrom;
        if (c.links.front().ownedByLeft) {
            v[prevEnd].cp1 = v.at(firstStart).cp1;
            joinerRedirect(p, 0, pieces[size_t(c.links.front().piece)].path->prims.size(), firstStart,
                           prevEnd);
        } else {
            v[firstStart].cp2 = v.at(prevEnd).cp2;
            joinerRedirect(p, lastFrom, p.size(), prevEnd, firstStart);
        }
    }
    const PathShape *own = pieces[size_t(base)].path;
    auto *joined = static_cast<PathShape *>(own->clone());
    joined->setTransform(Transform2());
    joined->verts.edit() = v;
    joined->prims.edit() = p;
    if (own->startV >= 0 && own->startV < own->verts.size() && baseOffset >= 0)
        joined->startV = own->startV + baseOffset;
    if (c.flipped)
        joined->reverse();
    // Vertices that a joint or the closing replaced are dropped here, once for the whole chain.
    joined->mergeDuplicateVertices();
    joined->invalidate();
    joined->markChanged();
    return joined;
}

// End points of the chains by square cells of the join distance.
class JoinerEndIndex
{
public:
    explicit JoinerEndIndex(float tolerance)
        : radius(tolerance), cell(tolerance > 1e-4f && std::isfinite(tolerance) ? tolerance : 1e-4f) {}

    void insert(Point2 p, int chain)
    {
        if (finite(p))
            cells[keyOf(cellOf(p.x), cellOf(p.y))].push_back(chain);
    }
    void remove(Point2 p, int chain)
    {
        if (!finite(p))
            return;
        auto it = cells.find(keyOf(cellOf(p.x), cellOf(p.y)));
        if (it == cells.end())
            return;
        auto &list = it->second;
        auto at = std::find(list.begin(), list.end(), chain);
        if (at != list.end())
            list.erase(at);
        if (list.empty())
            cells.erase(it);
    }
    // Chains with an end in a cell within the radius of p, in ascending order.
    void query(Point2 p, std::vector<int> &out) const
    {
        out.clear();
        if (!finite(p))
            return;
        const qint64 x0 = cellOf(p.x - radius), x1 = cellOf(p.x + radius);
        const qint64 y0 = cellOf(p.y - radius), y1 = cellOf(p.y + radius);
        for (qint64 x = x0; x <= x1; ++x)
            for (qint64 y = y0; y <= y1; ++y) {
                auto it = cells.find(keyOf(x, y));
                if (it != cells.end())
                    out.insert(out.end(), it->second.begin(), it->second.end());
            }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    static bool finite(Point2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
    qint64 cellOf(float c) const
    {
        const double k = std::floor(double(c) / double(cell));
        return qint64(std::max(-1e15, std::min(1e15, k)));
    }
    static quint64 keyOf(qint64 x, qint64 y)
    {
        return (quint64(x) * 0x9E3779B97F4A7C15ull) ^ quint64(y);
    }

    float radius;
    float cell;
    std::unordered_map<quint64, std::vector<int>> cells;
};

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

bool ShapeJoiner::joinPassByPaths(QVector<Shape *> list, int progressBase, QVector<Shape *> *out)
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
                    if (closerEnd(e, q, bestDist, bestScore))
                        best = c;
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

bool ShapeJoiner::joinPass(QVector<Shape *> list, int progressBase, QVector<Shape *> *out)
{
    // Each open path is a piece; a chain per piece starts at its slot in the list.
    const int n = list.size();
    std::vector<JoinerPiece> pieces;
    std::vector<int> pieceOf(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        PathShape *path = list.at(i) ? list.at(i)->toPath() : nullptr;
        if (!path || path->prims.isEmpty())
            continue;
        int first, last;
        const bool open = path->findGap(first, last);
        if (!open)
            continue;
        // A path of several separate runs shows other free ends once its own are joined.
        if (path->isClosed() || joinerGapCount(path) > 1)
            return joinPassByPaths(list, progressBase, out);
        if (!path->primIsValid(path->prims.at(first)) || !path->primIsValid(path->prims.at(last)))
            continue;
        JoinerPiece piece;
        joinerReadPiece(path, first, last, piece);
        pieceOf[size_t(i)] = int(pieces.size());
        pieces.push_back(piece);
    }
    std::vector<JoinerChain> chains(pieces.size());
    JoinerEndIndex index(tolerance);
    for (int i = 0; i < n; ++i) {
        const int k = pieceOf[size_t(i)];
        if (k < 0)
            continue;
        JoinerChain &c = chains[size_t(k)];
        c.links.push_back({k, false, false});
        c.slot = i;
        c.valid = pieces[size_t(k)].valid;
        for (const PathEnd &e : pieces[size_t(k)].forward)
            index.insert(e.point, k);
    }
    *out = list;
    QElapsedTimer timer;
    timer.start();
    qint64 lastUpdate = 0;
    std::vector<int> near;
    for (int i = 0; i < n; ++i) {
        const int own = pieceOf[size_t(i)];
        if (own < 0)
            continue;
        JoinerChain &a = chains[size_t(own)];
        CutLayer *layer = pieces[size_t(own)].path->cutLayer();
        while (a.alive && !a.closed) {
            if (progress && timer.elapsed() - lastUpdate > 200) {
                lastUpdate = timer.elapsed();
                progress->setValue(progressBase + i);
                if (progress->wasCanceled())
                    return false;
            }
            PathEnd ends[2];
            joinerChainEnds(pieces, a, ends);
            float bestDist = tolerance;
            float bestScore = 1e23f;
            int best = -1;
            for (const PathEnd &e : ends) {
                index.query(e.point, near);
                for (int c : near) {
                    const JoinerChain &b = chains[size_t(c)];
                    if (c == own || !b.alive || pieces[size_t(c)].path->cutLayer() != layer)
                        continue;
                    PathEnd theirs[2];
                    joinerChainEnds(pieces, b, theirs);
                    for (const PathEnd &q : theirs) {
                        if (closerEnd(e, q, bestDist, bestScore))
                            best = c;
                    }
                }
            }
            if (best < 0)
                break;
            JoinerChain &b = chains[size_t(best)];
            if (!a.valid || !b.valid)
                break;
            // The closest pair of ends within that distance, in the order a start to b start,
            // a start to b end, a end to b start, a end to b end.
            PathEnd theirs[2];
            joinerChainEnds(pieces, b, theirs);
            const float pairs[4] = {(ends[1].point - theirs[1].point).length(),
                                    (ends[1].point - theirs[0].point).length(),
                                    (ends[0].point - theirs[1].point).length(),
                                    (ends[0].point - theirs[0].point).length()};
            int pick = -1;
            for (int k = 0; k < 4; ++k)
                if (pairs[k] <= bestDist && (pick < 0 || pairs[k] < pairs[pick]))
                    pick = k;
            if (pick < 0)
                break;
            for (const PathEnd &e : ends)
                index.remove(e.point, own);
            for (const PathEnd &e : theirs)
                index.remove(e.point, best);
            (*out)[b.slot] = nullptr;
            joinerJoin(a, b, pick >= 2, pick % 2 == 1);
            joinerChainEnds(pieces, a, ends);
            if ((ends[1].point - ends[0].point).length() <= 0.0025f) {
                a.closed = true;
                a.links.front().ownedByLeft = a.flipped;
            } else {
                for (const PathEnd &e : ends)
                    index.insert(e.point, own);
            }
        }
    }
    // Each chain of several pieces becomes one path; inputs made by an earlier pass go.
    std::vector<PathShape *> made;
    for (size_t k = 0; k < chains.size(); ++k) {
        const JoinerChain &c = chains[k];
        if (!c.alive || c.size() < 2)
            continue;
        PathShape *joined = joinerBuild(pieces, c, int(k));
        for (size_t t = 0; t < c.links.size(); ++t) {
            PathShape *used = pieces[size_t(c.links[t].piece)].path;
            auto it = created.find(used);
            if (it != created.end()) {
                created.erase(it);
                made.push_back(used);
            } else {
                consumed.insert(used);
            }
        }
        created.insert(joined);
        (*out)[c.slot] = joined;
    }
    for (PathShape *p : made)
        delete p;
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
