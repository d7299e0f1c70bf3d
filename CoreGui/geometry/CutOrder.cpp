#include "CutOrder.h"
#include "DebugLog.h"

#include "CutDependencyGraph.h"
#include "CutOrderRequest.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "PathTree.h"
#include "PlanFlags.h"
#include "Prefs.h"
#include "ProgressReporter.h"
#include "WorkArea.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <queue>
#include <set>
#include <unordered_map>

namespace {

float sign(float v)
{
    return v < 0.0f ? -1.0f : (v > 0.0f ? 1.0f : 0.0f);
}

Point2 signs(Point2 v)
{
    return {sign(v.x), sign(v.y)};
}

Point2 normalized(Point2 v)
{
    return v.normalized();
}

// Point2::length and normalized, inline for the inner loop of the entry search.
inline float lengthOf(Point2 v)
{
    const float sq = v.lengthSquared();
    return sq < 1e-11f ? 0.0f : std::sqrt(sq);
}

inline Point2 normalizedOf(Point2 v)
{
    const float len = lengthOf(v);
    return len > 1e-9f ? Point2(v.x / len, v.y / len) : v;
}

int axisMismatches(Point2 a, Point2 b)
{
    return (a.x != b.x ? 1 : 0) + (a.y != b.y ? 1 : 0);
}

float roundToBand(float c, float band)
{
    return band * std::round(c / band);
}

// Helpers over the request's current position and direction.
struct Metric
{
    explicit Metric(const CutOrderRequest &p) : p(p) {}

    float travel(Point2 q) const
    {
        return Point2((q.x - p.position.x) * p.travelWeightX,
                      (q.y - p.position.y) * p.travelWeightY).length();
    }
    float dirTerm(Point2 q) const
    {
        return (p.farPoint.x - q.x) * p.mirroredDirection.x
                + (p.farPoint.y - q.y) * p.mirroredDirection.y;
    }
    float dirTermQ(Point2 q) const
    {
        return dirTerm(Point2(roundToBand(q.x, p.bandSize), roundToBand(q.y, p.bandSize)));
    }
    // The least travel() over a box: the metric is monotone in each axis distance.
    double travelBound(const Rect2 &b) const
    {
        const double dx = std::max({double(b.x) - p.position.x, 0.0,
                                    double(p.position.x) - b.right()});
        const double dy = std::max({double(b.y) - p.position.y, 0.0,
                                    double(p.position.y) - b.top()});
        const double wx = dx * p.travelWeightX, wy = dy * p.travelWeightY;
        return std::sqrt(wx * wx + wy * wy);
    }
    // The least dirTermQ() over a box: rounding to the band is monotone, so the corner that
    // reaches furthest along the direction, rounded, gives it.
    double dirBound(const Rect2 &b) const
    {
        const Point2 d = p.mirroredDirection;
        const float band = p.bandSize;
        const float qx = roundToBand(d.x > 0 ? b.right() : b.x, band);
        const float qy = roundToBand(d.y > 0 ? b.top() : b.y, band);
        return double(dirTerm(Point2(qx, qy)));
    }

    const CutOrderRequest &p;
};

// Approach directions as sign pairs (sx, sy), one bit each: bit (sx + 1) * 3 + (sy + 1).
constexpr quint16 AnyApproach = 0x1FF;

quint16 approachBit(Point2 signsOf)
{
    return quint16(1u << ((int(signsOf.x) + 1) * 3 + int(signsOf.y) + 1));
}

// A value per approach sign pattern; unreachable patterns hold Unreachable.
using ApproachTerms = std::array<float, 9>;
constexpr float Unreachable = 1e30f;

ApproachTerms noPenalties()
{
    ApproachTerms t;
    t.fill(0.0f);
    return t;
}

// The least and largest vertex coordinates of a path.
struct VertexRange
{
    explicit VertexRange(const PathShape &path)
    {
        for (const PathVertex &v : path.verts) {
            lo.x = std::min(lo.x, v.pos.x);
            lo.y = std::min(lo.y, v.pos.y);
            hi.x = std::max(hi.x, v.pos.x);
            hi.y = std::max(hi.y, v.pos.y);
        }
    }
    Point2 lo{1e30f, 1e30f};
    Point2 hi{-1e30f, -1e30f};
};

// startDirectionSigns for a path whose primitives are known valid. Where no vertex lies 2 or
// more away from the start on some axis the walk can only run out, so it is not made.
void directionSigns(const PathShape &path, int a, const VertexRange *range, Point2 &forward,
                    Point2 &backward)
{
    const int n = path.prims.size();
    const Point2 c = path.verts.at(path.prims.at(a).start).pos;
    if (range && ((c.x - range->lo.x < 2.0f && range->hi.x - c.x < 2.0f)
                  || (c.y - range->lo.y < 2.0f && range->hi.y - c.y < 2.0f))) {
        forward = signs(path.verts.at(path.prims.at((a - 1 + n) % n).end).pos - c);
        backward = signs(c - c);
        return;
    }
    Point2 d;
    int k = a;
    do {
        d = path.verts.at(path.prims.at(k).end).pos - c;
        if (std::fabs(d.x) >= 2.0f && std::fabs(d.y) >= 2.0f)
            break;
        k = (k + 1) % n;
    } while (k != a);
    forward = signs(d);
    const int k0 = (a - 1 + n) % n;
    k = k0;
    do {
        d = c - path.verts.at(path.prims.at(k).start).pos;
        if (std::fabs(d.x) >= 2.0f && std::fabs(d.y) >= 2.0f)
            break;
        k = (k - 1 + n) % n;
    } while (k != k0);
    backward = signs(d);
}

// What the entry search needs of one primitive's start vertex; fixed until the path is taken.
struct VertexInfo
{
    Point2 start;
    Point2 edge;            // normalised, towards the primitive's end vertex
    Point2 forward;         // startDirectionSigns
    Point2 backward;
    float cornerPenalty = 0.0f;
    bool corner = false;
    bool edgeLong = false;  // the edge is longer than 0.1
};

// Which paths have a vertex on each coordinate, and how many such vertices are not yet
// taken: a flat table with open addressing, filled once, since a hash of nodes spends most of
// a large run allocating.
class CoordinateIndex
{
public:
    void reserve(int values)
    {
        size_t size = 16;
        while (size < size_t(values) * 2)
            size *= 2;
        keys.assign(size, Empty);
        counts.assign(size, 0);
        pairs.reserve(size_t(values));
    }
    void add(float v, int candidate)
    {
        quint32 key;
        if (!keyOf(v, key))
            return;
        const size_t i = slot(key);
        ++counts[i];
        if (pairs.empty() || pairs.back().first != i || pairs.back().second != candidate)
            pairs.emplace_back(i, candidate);
    }
    // Groups the paths by coordinate once every vertex is added.
    void finish()
    {
        offsets.assign(keys.size() + 1, 0);
        for (const auto &pr : pairs)
            ++offsets[pr.first + 1];
        for (size_t i = 1; i < offsets.size(); ++i)
            offsets[i] += offsets[i - 1];
        members.resize(pairs.size());
        ends.assign(offsets.begin(), offsets.end() - 1);
        for (const auto &pr : pairs)
            members[size_t(ends[pr.first]++)] = pr.second;
        pairs.clear();
        pairs.shrink_to_fit();
    }
    void remove(float v)
    {
        const int i = find(v);
        if (i >= 0 && counts[size_t(i)] > 0)
            --counts[size_t(i)];
    }
    // The paths with a vertex on v; those that gone reports are dropped on the way.
    template<typename Gone, typename Visit>
    void visit(float v, Gone gone, Visit visitor)
    {
        const int i = find(v);
        if (i < 0 || counts[size_t(i)] <= 0 || offsets.empty())
            return;
        int &end = ends[size_t(i)];
        for (int k = offsets[size_t(i)]; k < end;) {
            const int c = members[size_t(k)];
            if (gone(c)) {
                members[size_t(k)] = members[size_t(--end)];
                continue;
            }
            visitor(c);
            ++k;
        }
    }

private:
    // A NaN pattern, which no key has.
    static constexpr quint32 Empty = 0xFFFFFFFFu;

    // Equal coordinates give equal keys: both zeros one key, NaN none.
    static bool keyOf(float v, quint32 &key)
    {
        if (std::isnan(v))
            return false;
        v += 0.0f;
        std::memcpy(&key, &v, sizeof key);
        return true;
    }
    size_t first(quint32 key) const
    {
        key ^= key >> 16;
        key *= 0x85EBCA6Bu;
        key ^= key >> 13;
        key *= 0xC2B2AE35u;
        key ^= key >> 16;
        return size_t(key) & (keys.size() - 1);
    }
    int find(float v) const
    {
        quint32 key;
        if (!keyOf(v, key) || keys.empty())
            return -1;
        for (size_t i = first(key);; i = (i + 1) & (keys.size() - 1)) {
            if (keys[i] == key)
                return int(i);
            if (keys[i] == Empty)
                return -1;
        }
    }
    size_t slot(quint32 key)
    {
        for (size_t i = first(key);; i = (i + 1) & (keys.size() - 1)) {
            if (keys[i] == key)
                return i;
            if (keys[i] == Empty) {
                keys[i] = key;
                return i;
            }
        }
    }
    std::vector<quint32> keys;
    std::vector<int> counts;
    std::vector<std::pair<size_t, int>> pairs;
    std::vector<int> offsets;
    std::vector<int> ends;
    std::vector<int> members;
};

// One entry of a score-ordered run.
struct Candidate
{
    Shape *shape = nullptr;
    PathShape *path = nullptr;     // null unless the shape is a path
    PathTreeNode *node = nullptr;  // its node in the section's containment tree
    int listIndex = 0;
    bool ready = false;
    bool emitted = false;
    bool live = false;             // ready, not taken and not held back for inner outlines
    bool fill = false;
    Rect2 box;                     // of the stored vertex positions, which the scores use
    int leaf = -1;
    quint16 approaches = AnyApproach;   // sign patterns of approach that carry no backlash
    float cornerSlack = 0.0f;           // what the corner bonus can take off the score
    // For a path the entry search scores, the least corner penalty it adds at a vertex that
    // can be approached from each sign pattern, and the most by which the travels to the
    // path's vertices can differ; see chooseScored.
    ApproachTerms penalties = noPenalties();
    bool searched = false;
    float spread = -1e30f;
    float dirLow = 0.0f;                // least direction term of the box
    int slot = -1;                      // place in the search index's order
    // startDirectionSigns of every primitive, filled on first use; the path's primitives are
    // only rotated when it is taken.
    mutable std::vector<VertexInfo> vertexInfo;
    // The path's vertex coordinates, sorted, with backlash hiding.
    std::vector<float> xs;
    std::vector<float> ys;
};

struct Choice
{
    float e = 0.0f;
    int entry = 0;
    bool reversed = false;
};

// A static bounding-volume tree over the run's paths that counts, per node, the candidates
// that may be chosen now, so the best-first search visits only boxes whose bound can still
// beat the best score found.
class CandidateIndex
{
public:
    struct Node
    {
        Rect2 box;
        int left = -1;
        int right = -1;
        int parent = -1;
        int first = 0;     // range in order for a leaf
        int count = 0;
        int live = 0;
        quint16 approaches = 0;
        float cornerSlack = 0.0f;
        ApproachTerms floored{};       // the least of penalties − cornerSlack
        ApproachTerms gate{};          // the least penalties of searched paths
        float spread = -1e30f;         // the most spread of searched paths
        float dirLow = 0.0f;
    };

    // What the search reads of a candidate, kept in index order so a leaf is one stretch of
    // memory.
    struct Entry
    {
        Rect2 box;
        float cornerSlack = 0.0f;
        ApproachTerms floored{};
        ApproachTerms gate{};
        float spread = -1e30f;
        float dirLow = 0.0f;
        quint16 approaches = 0;
        bool live = false;
        int candidate = -1;
    };

    // One tree per set of penalty-free approach directions: a box then stands for paths that
    // all carry the same backlash penalty from a given side, so the bound stays exact. Paths
    // with no such direction at all (too small to hide backlash) form a tree of their own that
    // the search only enters when nothing cheaper is left.
    void build(std::vector<Candidate> &cands)
    {
        for (int i = 0; i < int(cands.size()); ++i)
            if (cands[i].path && !cands[i].path->prims.isEmpty())
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return cands[size_t(a)].approaches < cands[size_t(b)].approaches;
        });
        for (int first = 0; first < int(order.size());) {
            int last = first + 1;
            const quint16 mask = cands[size_t(order[size_t(first)])].approaches;
            while (last < int(order.size()) && cands[size_t(order[size_t(last)])].approaches == mask)
                ++last;
            roots.push_back(buildNode(cands, first, last, -1));
            first = last;
        }
        entries.resize(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            Candidate &c = cands[size_t(order[i])];
            c.slot = int(i);
            entries[i] = {c.box, c.cornerSlack, flooredOf(c), gateOf(c), c.spread, c.dirLow,
                          c.approaches, false, order[i]};
        }
    }

    // Counts the candidate in or out and shrinks or grows the boxes above it to what is still
    // live, so that bounds stay tight as the run empties.
    void setLive(std::vector<Candidate> &cands, int c, bool live)
    {
        entries[size_t(cands[size_t(c)].slot)].live = live;
        for (int n = cands[size_t(c)].leaf; n >= 0; n = nodes[size_t(n)].parent) {
            Node &node = nodes[size_t(n)];
            node.live += live ? 1 : -1;
            refit(node);
        }
    }

    std::vector<Node> nodes;
    std::vector<int> order;
    std::vector<Entry> entries;
    std::vector<int> roots;

private:
    static ApproachTerms flooredOf(const Candidate &c)
    {
        ApproachTerms t = c.penalties;
        for (size_t k = 0; k < 9; ++k)
            t[k] = (c.approaches >> k) & 1 ? t[k] - c.cornerSlack : Unreachable;
        return t;
    }

    static ApproachTerms gateOf(const Candidate &c)
    {
        ApproachTerms t = c.penalties;
        for (size_t k = 0; k < 9; ++k)
            if (!c.searched || !((c.approaches >> k) & 1))
                t[k] = Unreachable;
        return t;
    }

    void refit(Node &node)
    {
        bool any = false;
        auto take = [&](const auto &x) {
            if (!any) {
                node.box = x.box;
                node.approaches = x.approaches;
                node.cornerSlack = x.cornerSlack;
                node.floored = x.floored;
                node.gate = x.gate;
                node.spread = x.spread;
                node.dirLow = x.dirLow;
            } else {
                node.box.include(x.box);
                node.approaches |= x.approaches;
                node.cornerSlack = std::max(node.cornerSlack, x.cornerSlack);
                for (size_t k = 0; k < 9; ++k) {
                    node.floored[k] = std::min(node.floored[k], x.floored[k]);
                    node.gate[k] = std::min(node.gate[k], x.gate[k]);
                }
                node.spread = std::max(node.spread, x.spread);
                node.dirLow = std::min(node.dirLow, x.dirLow);
            }
            any = true;
        };
        if (node.left < 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const Entry &x = entries[size_t(i)];
                if (x.live)
                    take(x);
            }
            return;
        }
        for (int child : {node.left, node.right}) {
            const Node &cn = nodes[size_t(child)];
            if (cn.live > 0)
                take(cn);
        }
    }

    int buildNode(std::vector<Candidate> &cands, int first, int last, int parent)
    {
        const int id = int(nodes.size());
        nodes.push_back(Node());
        Rect2 box = cands[size_t(order[size_t(first)])].box;
        for (int i = first + 1; i < last; ++i)
            box.include(cands[size_t(order[size_t(i)])].box);
        quint16 approaches = 0;
        float cornerSlack = 0.0f;
        ApproachTerms floored, gate;
        floored.fill(Unreachable);
        gate.fill(Unreachable);
        float spread = -1e30f;
        float dirLow = cands[size_t(order[size_t(first)])].dirLow;
        for (int i = first; i < last; ++i) {
            const Candidate &c = cands[size_t(order[size_t(i)])];
            approaches |= c.approaches;
            cornerSlack = std::max(cornerSlack, c.cornerSlack);
            const ApproachTerms f = flooredOf(c), g = gateOf(c);
            for (size_t k = 0; k < 9; ++k) {
                floored[k] = std::min(floored[k], f[k]);
                gate[k] = std::min(gate[k], g[k]);
            }
            spread = std::max(spread, c.spread);
            dirLow = std::min(dirLow, c.dirLow);
        }
        nodes[size_t(id)].cornerSlack = cornerSlack;
        nodes[size_t(id)].floored = floored;
        nodes[size_t(id)].gate = gate;
        nodes[size_t(id)].spread = spread;
        nodes[size_t(id)].dirLow = dirLow;
        nodes[size_t(id)].box = box;
        nodes[size_t(id)].parent = parent;
        nodes[size_t(id)].approaches = approaches;
        if (last - first <= 8) {
            nodes[size_t(id)].first = first;
            nodes[size_t(id)].count = last - first;
            for (int i = first; i < last; ++i)
                cands[size_t(order[size_t(i)])].leaf = id;
            return id;
        }
        const bool alongX = box.width >= box.height;
        const int mid = (first + last) / 2;
        std::nth_element(order.begin() + first, order.begin() + mid, order.begin() + last,
                         [&](int a, int b) {
                             const Point2 ca = cands[size_t(a)].box.center();
                             const Point2 cb = cands[size_t(b)].box.center();
                             return alongX ? ca.x < cb.x : ca.y < cb.y;
                         });
        const int l = buildNode(cands, first, mid, id);
        const int r = buildNode(cands, mid, last, id);
        nodes[size_t(id)].left = l;
        nodes[size_t(id)].right = r;
        return id;
    }
};

class ScoreOrder
{
public:
    ScoreOrder(CutOrderRequest &p, int start, int end, bool exhaustive = false)
        : p(p), m(p), start(start), end(end), exhaustive(exhaustive) {}

    void run();

private:
    bool eligible(const Candidate &c) const;
    Choice evaluate(const Candidate &c, bool reference = false) const;
    float searchEntry(const Candidate &c, Choice &out, Point2 &v) const;
    float searchEntryDirect(const Candidate &c, Choice &out, Point2 &v) const;
    int chooseUnscored() const;
    // The least backlash penalty for the given approach signs (see approachSigns).
    double backlashBound(quint16 approaches, int xs, int ys) const;
    // The signs sign(v − head) can take on each axis for a vertex v of the box, one bit per
    // sign (bit 0 negative, bit 1 zero, bit 2 positive); zero only where a vertex may lie on
    // the head's coordinate (zx, zy).
    void approachSigns(const Rect2 &b, bool zx, bool zy, int &xs, int &ys) const;
    // The most that dot(exitDirection, unit vector from the head to a point of the box) can be.
    double exitAlignmentBound(const Rect2 &b) const;
    quint16 approachesOf(const Candidate &c) const;
    float cornerSlackOf(const Candidate &c) const;
    void setApproachPenalties(Candidate &c) const;
    void signsAt(const Candidate &c, int primitive, Point2 &forward, Point2 &backward) const;
    const std::vector<VertexInfo> &vertexInfoOf(const Candidate &c) const;
    int chooseScored();
    void takeCandidate(int c, const Choice &choice);
    void setReady(int c, bool ready);
    // Keeps the search index to the candidates that can be taken now.
    void refreshLive(int c);
    void refreshLiveOf(const PathTreeNode *node);
    void releaseInGraph(Shape *s);
    Candidate *candidateOf(const Shape *s);

    CutOrderRequest &p;
    Metric m;
    int start;
    int end;
    std::vector<Candidate> cands;
    std::unordered_map<const Shape *, int> indexOf;
    CandidateIndex index;
    std::set<int> readyWithPrims;      // by list position, for the unscored order
    std::set<int> readyWithoutPrims;
    std::unordered_map<PathTreeNode *, int> readyChildren;
    std::unordered_map<const PathTreeNode *, int> candidateOfNode;
    float w = 0.1f;
    CoordinateIndex vertexXs;           // coordinates of the vertices not yet taken
    CoordinateIndex vertexYs;
    bool useTree = false;
    bool ignoreGraph = false;
    // Scores every candidate in list order at every step, with the entry search read from the
    // paths themselves: the reference the indexed search must match.
    bool exhaustive = false;
    std::vector<std::pair<double, int>> queue;  // the search's heap, kept between steps
    // The least axis misses per approach set and pair of possible sign sets, filled on use.
    mutable std::vector<qint8> backlashMisses = std::vector<qint8>(512 * 64, qint8(-1));
};

Candidate *ScoreOrder::candidateOf(const Shape *s)
{
    auto it = indexOf.find(s);
    return it != indexOf.end() ? &cands[size_t(it->second)] : nullptr;
}

void ScoreOrder::setReady(int c, bool ready)
{
    Candidate &x = cands[size_t(c)];
    if (x.ready == ready || x.emitted)
        return;
    x.ready = ready;
    if (!x.path)
        return;
    std::set<int> &list = x.path->prims.isEmpty() ? readyWithoutPrims : readyWithPrims;
    if (ready)
        list.insert(c);
    else
        list.erase(c);
    if (useTree && x.node && x.node->parent && x.node->path == x.shape) {
        readyChildren[x.node->parent] += ready ? 1 : -1;
        refreshLiveOf(x.node->parent);
    }
    refreshLive(c);
}

void ScoreOrder::refreshLive(int c)
{
    Candidate &x = cands[size_t(c)];
    const bool live = x.path && eligible(x);
    if (live == x.live)
        return;
    x.live = live;
    if (x.leaf >= 0)
        index.setLive(cands, c, live);
}

void ScoreOrder::refreshLiveOf(const PathTreeNode *node)
{
    auto it = candidateOfNode.find(node);
    if (it != candidateOfNode.end())
        refreshLive(it->second);
}

bool ScoreOrder::eligible(const Candidate &c) const
{
    if (!c.ready || c.emitted || !c.path)
        return false;
    if ((p.flags & CutOrderRequest::InnerToOuter) && c.node && !c.fill
        && !c.node->children.empty()) {
        auto it = readyChildren.find(c.node);
        if (it != readyChildren.end() && it->second > 0)
            return false;
    }
    return true;
}

Choice ScoreOrder::evaluate(const Candidate &c, bool reference) const
{
    const int f = p.flags;
    PathShape &s = *c.path;
    const PathTreeNode *t = c.node;
    Choice out;
    const int n = s.prims.size();
    if (n == 0)
        return out;
    auto vert = [&s](int i) { return s.verts.at(i).pos; };
    Point2 v = vert(s.prims.at(0).start);
    const int ev = s.startV;
    if (ev != -1 && ev < s.verts.size()) {
        for (int j = 0; j < n; ++j) {
            if (s.prims.at(j).start == ev) {
                v = vert(ev);
                out.entry = j;
                out.reversed = s.direction != 0;
                break;
            }
        }
        if (t && !t->isClosed && ev == s.prims.at(n - 1).end) {
            v = vert(ev);
            out.entry = 0;
            out.reversed = true;
        }
    }
    const Point2 pos = p.position;
    // With travel reduction and no preferred start the score is worked out afresh below.
    const bool rescored = (f & CutOrderRequest::ReduceTravel) && ev == -1;
    float e = (f & CutOrderRequest::ReduceTravel) && !rescored ? m.travel(v) : 0.0f;
    const bool backlash = (f & CutOrderRequest::HideBacklash) && !c.fill && t && t->isClosed
            && s.isClosed();
    Point2 fw, bw;
    if (backlash) {
        signsAt(c, out.entry, fw, bw);
        if (!rescored)
            e += 1500.0f * axisMismatches(signs(v - pos), out.reversed ? -fw : bw);
    }
    if (rescored) {
        if ((f & CutOrderRequest::OptimalEntryPoint) && !c.fill && t && t->isClosed
            && s.isClosed()) {
            e = reference ? searchEntryDirect(c, out, v) : searchEntry(c, out, v);
        } else {
            e = m.travel(v);
            if (backlash)
                e += 1500.0f * axisMismatches(signs(v - pos), bw);
            if (((f & CutOrderRequest::AllowReverse) || (f & CutOrderRequest::HideBacklash))
                && !c.fill) {
                const Point2 last = vert(s.prims.at(n - 1).end);
                float e2 = m.travel(last);
                if (backlash) {
                    Point2 f0, b0;
                    signsAt(c, 0, f0, b0);
                    e2 += 1500.0f * axisMismatches(signs(last - pos), -f0);
                }
                if (e > e2) {
                    e = e2;
                    out.entry = 0;
                    out.reversed = true;
                }
                v = last;
            }
        }
    }
    if ((f & CutOrderRequest::ReduceDirChanges) && !(f & CutOrderRequest::HideBacklash) && !c.fill
        && t && t->isClosed) {
        Point2 dir = v - pos;
        float r = 0.0f;
        if (dir.lengthSquared() > 0.01f) {
            dir = normalized(dir);
            if (p.exitDirection.lengthSquared() > 0.01f)
                r = -p.exitDirection.dot(dir) * w;
        } else {
            dir = p.exitDirection;
        }
        if (dir.lengthSquared() > 0.01f) {
            const Point2 b = vert(s.prims.at(out.entry).end);
            float rf = r;
            if ((b - v).lengthSquared() > 0.01f)
                rf -= normalized(b - v).dot(dir) * w;
            if ((f & CutOrderRequest::AllowReverse) && ev != -1) {
                const Point2 q = vert(s.prims.at((out.entry - 1 + n) % n).start);
                float rb = r;
                if ((q - v).lengthSquared() > 0.01f)
                    rb -= normalized(q - v).dot(dir) * w;
                if (rf > rb) {
                    out.reversed = true;
                    rf = rb;
                }
            }
            e += rf;
        } else {
            e += r;
        }
    }
    if (f & CutOrderRequest::ByDirection)
        e += m.dirTermQ(v);
    out.e = e;
    return out;
}

// The entry search as stated, from the path itself: the reference the cached one must match.
float ScoreOrder::searchEntryDirect(const Candidate &c, Choice &out, Point2 &v) const
{
    const int f = p.flags;
    const PathShape &s = *c.path;
    const int n = s.prims.size();
    const Point2 pos = p.position;
    auto vert = [&s](int i) { return s.verts.at(i).pos; };
    float best = 1e26f;
    bool corner = false;
    Point2 previous = vert(s.prims.at(n - 1).start);
    for (int j = 0; j < n; ++j) {
        const Point2 y = vert(s.prims.at(j).start);
        const Point2 z = vert(s.prims.at(j).end);
        float ej = m.travel(y);
        bool revj = false;
        if ((f & CutOrderRequest::ChooseCorners) && best > ej) {
            const Point2 i = normalized(y - previous);
            const Point2 o = normalized(z - y);
            if (i.dot(o) < 0.9f)
                corner = true;
            else
                ej += (sign(i.x) == sign(o.x) && sign(i.y) == sign(o.y)) ? 500.0f : 250.0f;
        }
        if (f & CutOrderRequest::ReduceDirChanges) {
            Point2 dir = y - pos;
            float r = 0.0f;
            if (dir.lengthSquared() > 0.01f) {
                dir = normalized(dir);
                if (p.exitDirection.lengthSquared() > 0.01f)
                    r -= p.exitDirection.dot(dir) * w;
            } else {
                dir = p.exitDirection;
            }
            if (dir.lengthSquared() > 0.01f && (z - y).lengthSquared() > 0.01f)
                r -= normalized(z - y).dot(dir) * w;
            ej += r;
        }
        if (f & CutOrderRequest::HideBacklash) {
            if (!(best > ej)) {
                previous = y;
                continue;
            }
            const Point2 a = signs(y - pos);
            if (std::fabs(y.x - pos.x) < 2.0f || std::fabs(y.y - pos.y) < 2.0f)
                ej += 50.0f;
            Point2 fj, bj;
            startDirectionSigns(s, j, fj, bj);
            const float forward = ej + 1500.0f * axisMismatches(a, bj);
            const float backward = ej + 1500.0f * axisMismatches(a, -fj);
            if (forward > backward) {
                ej = backward;
                revj = true;
            } else {
                ej = forward;
            }
        }
        if (best > ej) {
            best = ej;
            out.entry = j;
            out.reversed = revj;
            v = y;
        }
        previous = y;
    }
    if ((f & CutOrderRequest::ChooseCorners) && !corner)
        best -= 500.0f;
    return best;
}

// The same search over the primitives' cached start data; every float operation is the one
// the direct search makes, so the scores are identical.
float ScoreOrder::searchEntry(const Candidate &c, Choice &out, Point2 &v) const
{
    const int f = p.flags;
    const std::vector<VertexInfo> &infos = vertexInfoOf(c);
    const Point2 pos = p.position;
    const Point2 exit = p.exitDirection;
    const bool exitLong = exit.lengthSquared() > 0.01f;
    const bool corners = f & CutOrderRequest::ChooseCorners;
    const bool dirChanges = f & CutOrderRequest::ReduceDirChanges;
    const bool backlash = f & CutOrderRequest::HideBacklash;
    const float wx = p.travelWeightX, wy = p.travelWeightY;
    float best = 1e26f;
    bool corner = false;
    const int n = int(infos.size());
    for (int j = 0; j < n; ++j) {
        const VertexInfo &info = infos[size_t(j)];
        const Point2 y = info.start;
        const Point2 d = y - pos;
        float ej = lengthOf(Point2(d.x * wx, d.y * wy));
        bool revj = false;
        if (corners && best > ej) {
            if (info.corner)
                corner = true;
            else
                ej += info.cornerPenalty;
        }
        if (dirChanges) {
            Point2 dir = d;
            float r = 0.0f;
            if (dir.lengthSquared() > 0.01f) {
                dir = normalizedOf(dir);
                if (exitLong)
                    r -= exit.dot(dir) * w;
            } else {
                dir = exit;
            }
            if (dir.lengthSquared() > 0.01f && info.edgeLong)
                r -= info.edge.dot(dir) * w;
            ej += r;
        }
        if (backlash) {
            if (!(best > ej))
                continue;
            const Point2 a = signs(d);
            if (std::fabs(d.x) < 2.0f || std::fabs(d.y) < 2.0f)
                ej += 50.0f;
            const float forward = ej + 1500.0f * axisMismatches(a, info.backward);
            const float backward = ej + 1500.0f * axisMismatches(a, -info.forward);
            if (forward > backward) {
                ej = backward;
                revj = true;
            } else {
                ej = forward;
            }
        }
        if (best > ej) {
            best = ej;
            out.entry = j;
            out.reversed = revj;
            v = y;
        }
    }
    if (corners && !corner)
        best -= 500.0f;
    return best;
}

double ScoreOrder::exitAlignmentBound(const Rect2 &b) const
{
    const Point2 e = p.exitDirection;
    // Without an exit direction the term is zero.
    if (!(e.lengthSquared() > 0.01f))
        return 0.0;
    const double px = p.position.x, py = p.position.y;
    const double dx = std::max({double(b.x) - px, 0.0, px - double(b.right())});
    const double dy = std::max({double(b.y) - py, 0.0, py - double(b.top())});
    const double nearest = std::sqrt(dx * dx + dy * dy);
    // Vertices this close to the head take the exit direction itself as the approach.
    if (nearest < 0.2)
        return 1.0;
    const double ex = e.x, ey = e.y;
    const double reach = ex * ((ex > 0 ? double(b.right()) : double(b.x)) - px)
            + ey * ((ey > 0 ? double(b.top()) : double(b.y)) - py);
    double a;
    if (reach > 0) {
        a = reach / nearest;
    } else {
        const double fx = std::max(std::fabs(double(b.x) - px), std::fabs(double(b.right()) - px));
        const double fy = std::max(std::fabs(double(b.y) - py), std::fabs(double(b.top()) - py));
        a = reach / std::sqrt(fx * fx + fy * fy);
    }
    // The exit direction is a unit vector only to float precision.
    return std::min(1.0, a) + 1e-4;
}

void ScoreOrder::approachSigns(const Rect2 &b, bool zx, bool zy, int &xs, int &ys) const
{
    const Point2 pos = p.position;
    // A box's right and top edges are sums that can round below the largest vertex
    // coordinate, so its edges are widened by a few units in the last place.
    auto signsFor = [](float lo, float hi, float at, bool zeroPossible) {
        const float slack = 4e-7f * (std::fabs(lo) + std::fabs(hi)) + 1e-30f;
        lo -= slack;
        hi += slack;
        int set = 0;
        if (lo < at)
            set |= 1;
        if (lo <= at && at <= hi && zeroPossible)
            set |= 2;
        if (hi > at)
            set |= 4;
        return set;
    };
    xs = signsFor(b.x, b.right(), pos.x, zx);
    ys = signsFor(b.y, b.top(), pos.y, zy);
}

double ScoreOrder::backlashBound(quint16 approaches, int xs, int ys) const
{
    qint8 &known = backlashMisses[size_t(approaches & AnyApproach) * 64 + size_t(xs | ys << 3)];
    if (known >= 0)
        return 1500.0 * known;
    int best = 2;
    for (int sx = -1; sx <= 1; ++sx)
        for (int sy = -1; sy <= 1; ++sy) {
            if (!(approaches & approachBit(Point2(float(sx), float(sy)))))
                continue;
            // The target (sx, sy) is missed on an axis unless the approach can have that sign.
            const int misses = ((xs >> (sx + 1)) & 1 ? 0 : 1) + ((ys >> (sy + 1)) & 1 ? 0 : 1);
            best = std::min(best, misses);
        }
    known = qint8(best);
    return 1500.0 * best;
}

quint16 ScoreOrder::approachesOf(const Candidate &c) const
{
    if (!(p.flags & CutOrderRequest::HideBacklash) || c.fill || !c.node || !c.node->isClosed
        || !c.path->isClosed() || c.path->prims.isEmpty())
        return AnyApproach;
    quint16 mask = 0;
    for (const VertexInfo &info : vertexInfoOf(c))
        mask |= approachBit(info.backward) | approachBit(-info.forward);
    return mask;
}

float ScoreOrder::cornerSlackOf(const Candidate &c) const
{
    const int f = p.flags;
    const PathShape &s = *c.path;
    const int n = s.prims.size();
    if (!(f & CutOrderRequest::ChooseCorners) || !(f & CutOrderRequest::OptimalEntryPoint)
        || !(f & CutOrderRequest::ReduceTravel) || n == 0 || s.startV != -1)
        return 0.0f;
    const Point2 previous = s.verts.at(s.prims.at(n - 1).start).pos;
    const Point2 y = s.verts.at(s.prims.at(0).start).pos;
    const Point2 z = s.verts.at(s.prims.at(0).end).pos;
    return normalized(y - previous).dot(normalized(z - y)) < 0.9f ? 0.0f : 500.0f;
}

void ScoreOrder::setApproachPenalties(Candidate &c) const
{
    const int f = p.flags;
    const int need = CutOrderRequest::ChooseCorners | CutOrderRequest::OptimalEntryPoint
            | CutOrderRequest::ReduceTravel;
    // Only where the entry search certainly scores the path.
    if ((f & need) != need || c.path->prims.isEmpty() || c.path->startV != -1 || c.fill
        || !c.node || !c.node->isClosed || !c.path->isClosed())
        return;
    ApproachTerms penalties;
    penalties.fill(Unreachable);
    float floor = Unreachable;
    for (const VertexInfo &info : vertexInfoOf(c)) {
        const float penalty = info.corner ? 0.0f : info.cornerPenalty;
        floor = std::min(floor, penalty);
        // The entry search reaches a vertex forwards against its backward signs or backwards
        // against its negated forward signs.
        for (quint16 bit : {approachBit(info.backward), approachBit(-info.forward)})
            for (size_t k = 0; k < 9; ++k)
                if (bit >> k & 1)
                    penalties[k] = std::min(penalties[k], penalty);
    }
    if (!(f & CutOrderRequest::HideBacklash))
        penalties.fill(floor);
    c.penalties = penalties;
    c.searched = true;
    // The travels to the path's vertices differ by at most the weighted diagonal of its box.
    c.spread = float(std::hypot(double(c.box.width) * p.travelWeightX,
                                double(c.box.height) * p.travelWeightY));
}

void ScoreOrder::signsAt(const Candidate &c, int primitive, Point2 &forward,
                         Point2 &backward) const
{
    const VertexInfo &info = vertexInfoOf(c)[size_t(primitive)];
    forward = info.forward;
    backward = info.backward;
}

const std::vector<VertexInfo> &ScoreOrder::vertexInfoOf(const Candidate &c) const
{
    if (!c.vertexInfo.empty())
        return c.vertexInfo;
    const PathShape &s = *c.path;
    const int n = s.prims.size();
    c.vertexInfo.resize(size_t(n));
    const VertexRange range(s);
    Point2 previous = s.verts.at(s.prims.at(n - 1).start).pos;
    for (int j = 0; j < n; ++j) {
        VertexInfo &info = c.vertexInfo[size_t(j)];
        const Point2 y = s.verts.at(s.prims.at(j).start).pos;
        const Point2 z = s.verts.at(s.prims.at(j).end).pos;
        info.start = y;
        info.edge = normalized(z - y);
        info.edgeLong = (z - y).lengthSquared() > 0.01f;
        const Point2 i = normalized(y - previous);
        info.corner = i.dot(info.edge) < 0.9f;
        if (!info.corner)
            info.cornerPenalty = (sign(i.x) == sign(info.edge.x) && sign(i.y) == sign(info.edge.y))
                    ? 500.0f : 250.0f;
        directionSigns(s, j, &range, info.forward, info.backward);
        previous = y;
    }
    return c.vertexInfo;
}

// Without scoring options the first ready path in list order is taken, a path without
// primitives only when no ready path has any.
int ScoreOrder::chooseUnscored() const
{
    for (int c : readyWithPrims)
        if (eligible(cands[size_t(c)]))
            return c;
    for (int c : readyWithoutPrims)
        if (eligible(cands[size_t(c)]))
            return c;
    return -1;
}

int ScoreOrder::chooseScored()
{
    const int f = p.flags;
    float best = 1e23f;
    int chosen = -1;
    Choice chosenChoice;
    // Index entries are live only while eligible, so only the others are checked.
    auto offer = [&](int c, bool live = false) {
        const Candidate &x = cands[size_t(c)];
        if (!live && !eligible(x))
            return;
        const Choice ch = evaluate(x, exhaustive);
        // Equal scores go to the earlier list entry, as a scan in list order would.
        if (ch.e < best || (ch.e == best && chosen >= 0 && x.listIndex < cands[size_t(chosen)].listIndex)) {
            best = ch.e;
            chosen = c;
            chosenChoice = ch;
        }
    };
    if (exhaustive) {
        for (size_t c = 0; c < cands.size(); ++c)
            offer(int(c));
        if (chosen >= 0)
            takeCandidate(chosen, chosenChoice);
        return chosen;
    }
    for (int c : readyWithoutPrims)
        offer(c);

    // Negative terms can lower a score below the box bounds: direction rewards and the corner
    // bonus; they are taken off the bound so that no candidate that could win is skipped.
    // The bonus only applies to paths whose first vertex is no corner (the entry search always
    // examines that vertex first), so it is counted per path.
    const bool dirChanges = f & CutOrderRequest::ReduceDirChanges;
    // Without backlash hiding the entry gets the direction reward a second time, after the
    // entry search has counted it per vertex.
    const double dirChangeTerms = (f & CutOrderRequest::HideBacklash) ? 1.0 : 2.0;
    auto pruned = [&](double lb) {
        return lb - (1e-3 + 1e-5 * std::fabs(double(best))) > double(best);
    };
    // The entry search adds a vertex's corner penalty, and with backlash hiding its backlash
    // term, unless the score so far is already no more than the vertex's travel. While every
    // penalised score of a path stays above its largest travel that never happens, and the
    // least penalty plus backlash term over the approaches the box allows can join the bound.
    // A direction reward can take up to 2w off a penalised score.
    const double spreadMargin = (dirChanges ? 2.01 * double(w) : 0.0) + 1.0;
    const bool backlash = f & CutOrderRequest::HideBacklash;
    // The exit-direction part is dearest, so it is only worked out for boxes the rest of the
    // bound does not already rule out. zx and zy: a vertex may lie on the head's x or y.
    auto bound = [&](const auto &x, bool zx, bool zy) {
        const Rect2 &b = x.box;
        double lb = double(x.dirLow);
        int xs = 7, ys = 7;
        if (backlash)
            approachSigns(b, zx, zy, xs, ys);
        auto least = [&](const ApproachTerms &terms) {
            double low = 1e300;
            for (int k = 0; k < 9; ++k) {
                if (terms[size_t(k)] >= Unreachable)
                    continue;
                const int misses = ((xs >> (k / 3)) & 1 ? 0 : 1) + ((ys >> (k % 3)) & 1 ? 0 : 1);
                low = std::min(low, double(terms[size_t(k)]) + 1500.0 * misses);
            }
            return low;
        };
        if (double(x.spread) + spreadMargin < least(x.gate)) {
            lb += least(x.floored);
        } else {
            lb -= double(x.cornerSlack);
            if (backlash)
                lb += backlashBound(x.approaches, xs, ys);
        }
        if (f & CutOrderRequest::ReduceTravel)
            lb += m.travelBound(b);
        if (dirChanges) {
            const double reward = dirChangeTerms * double(w);
            lb -= 2.0 * reward;
            if (!pruned(lb))
                lb += reward * (1.0 - exitAlignmentBound(b));
        }
        return lb;
    };
    // The index bounds every path as if no vertex lay on the head's lines; the few paths that
    // have one there are offered first with their own bound.
    auto offerOnHeadLine = [&](int c) {
        const Candidate &x = cands[size_t(c)];
        if (!x.live || x.slot < 0)
            return;
        const bool zx = std::binary_search(x.xs.begin(), x.xs.end(), p.position.x);
        const bool zy = std::binary_search(x.ys.begin(), x.ys.end(), p.position.y);
        if (!pruned(bound(index.entries[size_t(x.slot)], zx, zy)))
            offer(c, true);
    };
    if (backlash) {
        auto gone = [&](int c) { return cands[size_t(c)].emitted; };
        vertexXs.visit(p.position.x, gone, offerOnHeadLine);
        vertexYs.visit(p.position.y, gone, offerOnHeadLine);
    }
    {
        using Item = std::pair<double, int>;
        const auto later = std::greater<Item>();
        queue.clear();
        for (int r : index.roots) {
            const CandidateIndex::Node &root = index.nodes[size_t(r)];
            if (root.live > 0)
                queue.push_back({bound(root, false, false), r});
        }
        std::make_heap(queue.begin(), queue.end(), later);
        while (!queue.empty()) {
            std::pop_heap(queue.begin(), queue.end(), later);
            const Item top = queue.back();
            queue.pop_back();
            if (pruned(top.first))
                break;
            const CandidateIndex::Node &node = index.nodes[size_t(top.second)];
            if (node.left < 0) {
                for (int i = node.first; i < node.first + node.count; ++i) {
                    const CandidateIndex::Entry &x = index.entries[size_t(i)];
                    if (x.live && !pruned(bound(x, false, false)))
                        offer(x.candidate, true);
                }
                continue;
            }
            for (int child : {node.left, node.right}) {
                const CandidateIndex::Node &cn = index.nodes[size_t(child)];
                if (cn.live <= 0)
                    continue;
                const double lb = bound(cn, false, false);
                if (!pruned(lb)) {
                    queue.push_back({lb, child});
                    std::push_heap(queue.begin(), queue.end(), later);
                }
            }
        }
    }
    if (chosen >= 0)
        takeCandidate(chosen, chosenChoice);
    return chosen;
}

void ScoreOrder::takeCandidate(int c, const Choice &choice)
{
    Candidate &x = cands[size_t(c)];
    PathShape *s = x.path;
    if (choice.entry > 0)
        s->setStartPrimitive(choice.entry);
    if (choice.reversed)
        s->reverse();
    if ((p.flags & CutOrderRequest::ReduceDirChanges) && x.node && x.node->path) {
        const Rect2 b = x.node->path->boundingBox();
        w = std::min(200.0f, 2.0f * std::max(b.width, b.height));
    }
    if (p.flags & CutOrderRequest::HideBacklash) {
        for (const PathVertex &v : s->verts) {
            vertexXs.remove(v.pos.x);
            vertexYs.remove(v.pos.y);
        }
    }
    setReady(c, false);
    x.emitted = true;
    if ((p.flags & CutOrderRequest::InnerToOuter) && p.tree && x.node) {
        // Children that were waiting move up to the parent, and so does their ready count.
        PathTreeNode *node = x.node;
        auto it = readyChildren.find(node);
        PathTreeNode *parent = node->parent;
        if (it != readyChildren.end()) {
            if (parent)
                readyChildren[parent] += it->second;
            readyChildren.erase(it);
        }
        candidateOfNode.erase(node);
        p.tree->removeShape(x.shape);
        x.node = nullptr;
        if (parent)
            refreshLiveOf(parent);
    }
    if (!s->prims.isEmpty()) {
        const PathPrim &last = s->prims.at(s->prims.size() - 1);
        if (s->primIsValid(last)) {
            const Point2 endPoint = s->verts.at(last.end).pos;
            p.position = endPoint;
            p.exitDirection = normalized(endPoint - s->verts.at(last.start).pos);
        }
    }
}

void ScoreOrder::releaseInGraph(Shape *shape)
{
    if (!p.graph)
        return;
    CutDependencyGraph::NodeSet fresh;
    p.graph->release(shape, fresh);
    while (!fresh.empty()) {
        CutDependencyNode *node = *fresh.begin();
        fresh.erase(fresh.begin());
        const void *key = node->key;
        if (node->kind == CutDependencyNode::Kind_Pass) {
            p.graph->release(key, fresh);
        } else if (Candidate *c = candidateOf(static_cast<const Shape *>(key))) {
            setReady(int(c - cands.data()), true);
        }
    }
}

void ScoreOrder::run()
{
    QElapsedTimer timer;
    timer.start();
    useTree = (p.flags & CutOrderRequest::InnerToOuter) && p.tree;
    cands.resize(size_t(end - start));
    if (p.flags & CutOrderRequest::HideBacklash) {
        int vertices = 0;
        for (int i = start; i < end; ++i)
            if (p.shapes.at(i) && p.shapes.at(i)->type() == Shape::Kind_Path)
                vertices += static_cast<PathShape *>(p.shapes.at(i))->verts.size();
        vertexXs.reserve(vertices);
        vertexYs.reserve(vertices);
    }
    for (int i = start; i < end; ++i) {
        Candidate &c = cands[size_t(i - start)];
        c.shape = p.shapes.at(i);
        c.listIndex = i;
        if (!c.shape)
            continue;
        indexOf.emplace(c.shape, i - start);
        if (c.shape->type() != Shape::Kind_Path)
            continue;
        auto *path = static_cast<PathShape *>(c.shape);
        // A primitive naming a missing vertex cannot be scored; such a path is cut last, as
        // given.
        bool valid = true;
        for (const PathPrim &prim : path->prims)
            valid = valid && path->primIsValid(prim);
        if (!valid)
            continue;
        c.path = path;
        c.fill = c.path->planFlags & (PlanFlag_Filled | PlanFlag_FillGenerated);
        if (p.tree) {
            auto it = p.tree->nodeOfShape.find(c.shape);
            if (it != p.tree->nodeOfShape.end()) {
                c.node = it->second;
                candidateOfNode[c.node] = i - start;
            }
        }
        if (!c.path->verts.isEmpty()) {
            c.box = Rect2(c.path->verts.at(0).pos);
            for (const PathVertex &v : c.path->verts) {
                c.box.include(v.pos);
                if (p.flags & CutOrderRequest::HideBacklash) {
                    vertexXs.add(v.pos.x, i - start);
                    vertexYs.add(v.pos.y, i - start);
                    if (!std::isnan(v.pos.x))
                        c.xs.push_back(v.pos.x);
                    if (!std::isnan(v.pos.y))
                        c.ys.push_back(v.pos.y);
                }
            }
        }
        std::sort(c.xs.begin(), c.xs.end());
        std::sort(c.ys.begin(), c.ys.end());
        c.approaches = approachesOf(c);
        c.cornerSlack = cornerSlackOf(c);
        setApproachPenalties(c);
        if (p.flags & CutOrderRequest::ByDirection)
            c.dirLow = float(m.dirBound(c.box));
    }
    index.build(cands);
    vertexXs.finish();
    vertexYs.finish();
    for (size_t i = 0; i < cands.size(); ++i) {
        Shape *s = cands[i].shape;
        // A shape the graph does not know waits for nothing.
        const CutDependencyNode *node = p.graph ? p.graph->findNode(s) : nullptr;
        const bool ready = !node || (node->kind == CutDependencyNode::Kind_Shape
                                     && p.graph->ready.count(const_cast<CutDependencyNode *>(node)));
        if (s && ready)
            setReady(int(i), true);
    }

    int remaining = end - start;
    int next = start;
    qint64 lastReport = timer.elapsed();
    const bool unscored = p.flags == 0;
    while (remaining > 0) {
        if (p.progress && timer.elapsed() - lastReport >= p.progressIntervalMs) {
            p.progress->setValue(p.progressFrom
                                 + int(float(end - remaining) / float(p.shapes.size())
                                       * float(p.progressSpan)));
            if (p.progress->wasCanceled())
                return;
            lastReport = timer.elapsed();
        }
        int chosen;
        if (unscored) {
            chosen = chooseUnscored();
            if (chosen >= 0)
                takeCandidate(chosen, evaluate(cands[size_t(chosen)]));
        } else {
            chosen = chooseScored();
        }
        if (chosen < 0) {
            if (ignoreGraph)
                break;
            // Shapes that wait for each other in a cycle are still cut, in score order after
            // the others, rather than left at the front of the list.
            qWarning() << "Nothing removed - this is bad (broken dependency graph)";
            ignoreGraph = true;
            for (size_t i = 0; i < cands.size(); ++i)
                if (cands[i].shape && !cands[i].emitted)
                    setReady(int(i), true);
            continue;
        }
        cands[size_t(chosen)].shape->plannerKey = next++;
        releaseInGraph(cands[size_t(chosen)].shape);
        --remaining;
    }
    // Entries that can never be chosen (not paths) follow in list order.
    for (Candidate &c : cands)
        if (c.shape && !c.emitted && remaining > 0) {
            c.emitted = true;
            c.shape->plannerKey = next++;
            --remaining;
        }
    if (DebugLogging())
        qDebug().noquote() << "Optimize by score:" << int(timer.elapsed()) << "ms";
}

Shape *outermostGroupOf(Shape *s)
{
    Shape *key = s->sourceGroup;
    if (!key)
        return nullptr;
    while (key->parent)
        key = key->parent;
    return key;
}

} // namespace

void startDirectionSigns(const PathShape &path, int a, Point2 &forward, Point2 &backward)
{
    const int n = path.prims.size();
    if (n == 0 || a < 0 || a >= n)
        return;
    for (const PathPrim &prim : path.prims)
        if (!path.primIsValid(prim))
            return;
    directionSigns(path, a, nullptr, forward, backward);
}

void orderByGroup(CutOrderRequest &p, int start, int end)
{
    const Metric m(p);
    const WorkArea &area = WorkArea::instance();
    const Point2 bedCentre(area.bedWidth / 2, area.bedHeight / 2);
    QVector<Shape *> keys;
    QSet<Shape *> seen;
    for (int i = start; i < end; ++i) {
        Shape *key = outermostGroupOf(p.shapes.at(i));
        if (!seen.contains(key)) {
            seen.insert(key);
            keys.append(key);
        }
    }
    std::map<Shape *, int> number;
    Point2 c = p.position;
    int n = start;
    while (!keys.isEmpty()) {
        float best = 1e23f;
        int pick = -1;
        Point2 pickCentre;
        const Point2 saved = p.position;
        p.position = c;
        for (int k = 0; k < keys.size(); ++k) {
            const Point2 centre = keys.at(k) ? keys.at(k)->boundingBox().center() : bedCentre;
            float cost = (p.flags & CutOrderRequest::ReduceTravel) ? m.travel(centre) : 0.0f;
            if (p.flags & CutOrderRequest::ByDirection)
                cost += m.dirTermQ(centre);
            if (cost < best || pick < 0) {
                best = cost;
                pick = k;
                pickCentre = centre;
            }
        }
        p.position = saved;
        number[keys.at(pick)] = n++;
        c = pickCentre;
        keys.remove(pick);
    }
    for (int i = start; i < end; ++i) {
        Shape *s = p.shapes.at(i);
        auto it = number.find(outermostGroupOf(s));
        if (it != number.end())
            s->plannerKey = it->second;
        else if (DebugLogging())
            qDebug() << "Couldn't assign shape order in group - this shouldn't be possible";
    }
    p.position = c;
}

namespace {

template<typename KeyOf>
void orderByValue(CutOrderRequest &p, int start, int end, KeyOf keyOf, const char *missing)
{
    std::set<int> values;
    for (int i = start; i < end; ++i)
        values.insert(keyOf(p.shapes.at(i)));
    std::map<int, int> number;
    int n = start;
    for (int v : values)
        number[v] = n++;
    for (int i = start; i < end; ++i) {
        const int v = keyOf(p.shapes.at(i));
        auto it = number.find(v);
        if (it == number.end()) {
            if (missing && DebugLogging())
                qDebug() << missing;
            it = number.emplace(v, n++).first;
        }
        p.shapes.at(i)->plannerKey = it->second;
    }
}

} // namespace

void OrderByLayer(CutOrderRequest &p, int start, int end)
{
    orderByValue(p, start, end,
                 [](const Shape *s) { return s->cutSetting ? s->cutSetting->priority : 0; },
                 "OrderByLayer: found a layer that hasn't been ordered yet - possible?");
}

void orderByPriority(CutOrderRequest &p, int start, int end)
{
    orderByValue(p, start, end, [](const Shape *s) { return s->cutOrder; }, nullptr);
}

void orderByScore(CutOrderRequest &p, int start, int end)
{
    ScoreOrder(p, start, end).run();
}

void orderByScoreScanningAll(CutOrderRequest &p, int start, int end)
{
    ScoreOrder(p, start, end, true).run();
}

void orderShapes(CutOrderRequest &p)
{
    const WorkArea &area = WorkArea::instance();
    const float w = area.bedWidth, h = area.bedHeight;
    p.mirroredDirection = GlobalPrefs ? GlobalPrefs->applyMirror(p.direction) : p.direction;
    p.farPoint = Point2(w / 2 + p.mirroredDirection.x * w, h / 2 + p.mirroredDirection.y * h);
    if (p.flags & CutOrderRequest::ByDirection)
        p.position = p.farPoint;
    p.shapes.removeAll(nullptr);
    for (Shape *s : qAsConst(p.shapes))
        s->plannerKey = 0;
    for (int criterion : qAsConst(p.criteria)) {
        int i = 0;
        while (i < p.shapes.size()) {
            int j = i + 1;
            while (j < p.shapes.size() && p.shapes.at(j)->plannerKey == p.shapes.at(i)->plannerKey)
                ++j;
            switch (criterion) {
            case CutOrderRequest::Criterion_Group: orderByGroup(p, i, j); break;
            case CutOrderRequest::Criterion_Layer: OrderByLayer(p, i, j); break;
            case CutOrderRequest::Criterion_Priority: orderByPriority(p, i, j); break;
            case CutOrderRequest::Criterion_Score: orderByScore(p, i, j); break;
            default: break;
            }
            i = j;
        }
        std::stable_sort(p.shapes.begin(), p.shapes.end(), [](const Shape *a, const Shape *b) {
            return a->plannerKey < b->plannerKey;
        });
        if (p.progress && p.progress->wasCanceled())
            break;
    }
}
