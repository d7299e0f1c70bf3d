/*
 * Checks the order in which shapes are cut: by layer, group or priority, and by a score of travel,
 * direction and entry point, while a dependency graph holds shapes back until others are done. The
 * smaller cases fill the fixture's list, set up a request, call orderShapes and compare the
 * reordered list or look at where a path now starts. Ordering can turn paths round and uses up the
 * tree, so a tree serves one ordering. The random jobs are therefore built twice from one seed, to
 * compare the indexed search with a scan of every candidate.
 */
#include "CutDependencyGraph.h"
#include "CutOrder.h"
#include "CutOrderRequest.h"
#include "GeometryFixtures.h"
#include "PathTree.h"
#include "PlanFlags.h"
#include "ProgressReporter.h"
#include "WorkArea.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A message handler is a plain function without a context argument, so the log of the running test
// is reached through this pointer. It is null outside an OrderFixture test.
QStringList *capturedLog = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (capturedLog)
        capturedLog->append(text);
}

// Gives each test a bed of 100 by 100, an empty list of shapes on one layer, and a log that
// collects Qt messages instead of passing them on.
struct OrderFixture : testing::Test
{
    OrderFixture()
    {
        WorkArea::instance().bedWidth = 100;
        WorkArea::instance().bedHeight = 100;
        // Set before the handler goes in, so that the first message already has a log to go to.
        // The destructor works in the opposite order, and clears the pointer before the member log
        // is destroyed.
        capturedLog = &log;
        previous = qInstallMessageHandler(captureMessage);
    }
    ~OrderFixture() override
    {
        qInstallMessageHandler(previous);
        capturedLog = nullptr;
    }
    // Adds a square whose path starts at (x, y), on the fixture's layer unless a setting is given.
    // The order of the calls is the list order that the tests rely on.
    PathShape *square(float x, float y, float side = 2, CutSetting *s = nullptr)
    {
        PathShape *p = shapes.add(newSquare(x, y, side));
        p->cutSetting = s ? s : &layer.setting;
        return p;
    }
    // Orders a copy of the list, so shapes.list keeps the order of creation. Other settings of the
    // request must be made before the call, and its shapes are overwritten here.
    QVector<Shape *> ordered(CutOrderRequest &r)
    {
        r.shapes = shapes.list;
        orderShapes(r);
        return r.shapes;
    }
    bool logged(const QString &text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const QString &l) { return l.contains(text); });
    }

    TestLayer layer{0};
    OwnedShapes shapes;
    QStringList log;
    QtMessageHandler previous = nullptr;
};

// Without flags distance plays no part: b is the first ready shape in the list, and a must wait
// for c. The path without primitives comes last although it stands before c in the list.
TEST_F(OrderFixture, WithoutOptionsListOrderAndGraphDecide)
{
    PathShape *a = square(50, 0);
    PathShape *b = square(10, 0);
    PathShape *empty = shapes.add(new PathShape);
    empty->cutSetting = &layer.setting;
    PathShape *c = square(30, 0);
    CutDependencyGraph graph;
    graph.addEdge(a, 0, c, 0);      // a after c
    // The check matters: createNode on a key that already has a node would put a new one without
    // edges in its place, and a would no longer be tied to c.
    for (Shape *s : shapes.list)
        if (!graph.findNode(s))
            graph.createNode(s, 0);
    // Comes after the last edge and node, since it picks out the nodes that wait for nothing at
    // that moment.
    graph.collectReady();
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Score};
    r.graph = &graph;
    EXPECT_EQ(ordered(r), (QVector<Shape *>{b, c, a, empty}));
}

// With no criteria the planner key left from before, here 7, is still reset.
TEST_F(OrderFixture, FirstOrderingWithoutCriteriaOnlyZeroes)
{
    PathShape *a = square(50, 0);
    a->plannerKey = 7;
    CutOrderRequest r;
    ordered(r);
    EXPECT_EQ(a->plannerKey, 0);
}

// Layers form the outer blocks, so a1 on the late layer comes last although it is first in the
// list. Within the early layer the shapes of group A stay together ahead of group B, even though
// b1 is listed before a2.
TEST_F(OrderFixture, LayerBlocksThenGroupBlocksKeepListOrderInside)
{
    TestLayer late(1, 5), early(2, 1);
    PathShape *groupA = shapes.add(newSquare(0, 0, 1));    // stand-ins for two source groups
    PathShape *groupB = shapes.add(newSquare(80, 80, 1));
    // The two group shapes serve as sourceGroup values and must not be ordered themselves.
    shapes.list.clear();
    PathShape *a1 = square(0, 0, 2, &late.setting);
    PathShape *b1 = square(80, 80, 2, &early.setting);
    PathShape *a2 = square(1, 1, 2, &early.setting);
    PathShape *b2 = square(81, 81, 2, &early.setting);
    PathShape *a3 = square(2, 2, 2, &early.setting);
    for (PathShape *s : {a1, a2, a3})
        s->sourceGroup = groupA;
    for (PathShape *s : {b1, b2})
        s->sourceGroup = groupB;
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Layer, CutOrderRequest::Criterion_Group};
    r.flags = CutOrderRequest::ReduceTravel;
    EXPECT_EQ(ordered(r), (QVector<Shape *>{a2, a3, b1, b2, a1}));
}

TEST_F(OrderFixture, PriorityOrderIsAscending)
{
    PathShape *a = square(0, 0);
    PathShape *b = square(5, 0);
    a->cutOrder = 3;
    b->cutOrder = -1;
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Priority};
    EXPECT_EQ(ordered(r), (QVector<Shape *>{b, a}));
    // After ordering, plannerKey holds the position in the order, counted from 0.
    EXPECT_EQ(b->plannerKey, 0);
    EXPECT_EQ(a->plannerKey, 1);
}

// The head starts at the origin: 10 is nearest, and from there 20 is 10 away and 50 is 40 away.
TEST_F(OrderFixture, ReduceTravelTakesTheNearestStartEachTime)
{
    PathShape *at10 = square(10, 0);
    PathShape *at50 = square(50, 0);
    PathShape *at20 = square(20, 0);
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Score};
    r.flags = CutOrderRequest::ReduceTravel;
    EXPECT_EQ(ordered(r), (QVector<Shape *>{at10, at20, at50}));
    // Timings are written only while debug logging is on.
    EXPECT_FALSE(logged("Optimize by score:"));
}

// The head starts beyond the bed on the side of the direction instead of at the origin, from where
// the left square would be nearest. No direction is set here, so the request's default applies.
TEST_F(OrderFixture, ByDirectionStartsFarAndTakesLargerXFirst)
{
    PathShape *left = square(10, 50);
    PathShape *right = square(90, 50);
    PathShape *middle = square(50, 50);
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Score};
    r.flags = CutOrderRequest::ByDirection | CutOrderRequest::ReduceTravel;
    EXPECT_EQ(ordered(r), (QVector<Shape *>{right, middle, left}));
}

TEST_F(OrderFixture, EntrySearchPicksTheNearestCornerInsideTheTree)
{
    PathShape *rect = square(20, 20, 10);
    PathTree tree;
    tree.logTiming = false;
    // Built once the shapes are in the list, since the entry search works on the paths the tree
    // holds.
    tree.build(shapes.list, false, false, true);
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Score};
    r.flags = CutOrderRequest::ReduceTravel | CutOrderRequest::OptimalEntryPoint
            | CutOrderRequest::ChooseCorners;
    r.tree = &tree;
    r.position = Point2(40, 40);
    ordered(r);
    // From (40, 40) the nearest corner of the square is (30, 30), and the path is turned so that
    // its first primitive starts there. Being closed, it also ends there, which is where the head
    // is left.
    EXPECT_EQ(rect->verts.at(rect->prims.at(0).start).pos, Point2(30, 30));
    EXPECT_EQ(r.position, Point2(30, 30));
}

// Same square, flags and head position as in the entry search above, but without a tree, so the
// path keeps its start at (20, 20).
TEST_F(OrderFixture, OutsideTheTreeTheFirstVertexStays)
{
    PathShape *rect = square(20, 20, 10);
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Score};
    r.flags = CutOrderRequest::ReduceTravel | CutOrderRequest::OptimalEntryPoint
            | CutOrderRequest::ChooseCorners;
    r.position = Point2(40, 40);
    ordered(r);
    EXPECT_EQ(rect->verts.at(rect->prims.at(0).start).pos, Point2(20, 20));
}

TEST_F(OrderFixture, PreferredStartAtTheEndOfAnOpenPathRunsReversed)
{
    PathShape *open = shapes.add(newPolyline({{0, 0}, {10, 0}, {10, 10}}));
    open->cutSetting = &layer.setting;
    // Vertex 2 is (10, 10), the far end. An open path can start there only by running backwards,
    // which happens even though AllowReverse is not among the flags.
    open->startV = 2;
    PathTree tree;
    tree.logTiming = false;
    tree.build(shapes.list, false, false, true);
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Score};
    r.flags = CutOrderRequest::ReduceTravel;
    r.tree = &tree;
    ordered(r);
    EXPECT_EQ(open->verts.at(open->prims.at(0).start).pos, Point2(10, 10));
}

// The outer square starts at the origin, where the head is, so travel alone would take it first;
// the inner one wins because it lies inside.
TEST_F(OrderFixture, InnerToOuterTakesTheInnerRingFirst)
{
    PathShape *outer = square(0, 0, 40);
    PathShape *inner = square(15, 15, 10);
    PathTree tree;
    tree.logTiming = false;
    tree.build(shapes.list, false, false, true);
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Score};
    r.flags = CutOrderRequest::ReduceTravel | CutOrderRequest::InnerToOuter;
    r.tree = &tree;
    EXPECT_EQ(ordered(r), (QVector<Shape *>{inner, outer}));
    // Ordering takes the paths out of the tree, so it has to be built again before another
    // ordering.
    EXPECT_TRUE(tree.nodes.empty());
}

// p2near at x = 1 is nearest to the head, yet it must wait until both shapes of the first pass are
// cut.
TEST_F(OrderFixture, NoShapeOfTheSecondPassBeforeTheFirstIsDone)
{
    TestLayer pass1(0), pass2(0);
    PathShape *p1far = square(90, 0, 2, &pass1.setting);
    PathShape *p2near = square(1, 0, 2, &pass2.setting);
    PathShape *p1near = square(5, 0, 2, &pass1.setting);
    CutDependencyGraph graph;
    // The address of the setting stands for the pass, as a node of kind 1. It waits for the shapes
    // of its pass, and p2near waits for it, so no edge between single shapes is needed.
    for (PathShape *s : {p1far, p1near})
        graph.addEdge(&pass1.setting, 1, s, 0);
    graph.addEdge(p2near, 0, &pass1.setting, 1);
    graph.collectReady();
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Score};
    r.flags = CutOrderRequest::ReduceTravel;
    r.graph = &graph;
    EXPECT_EQ(ordered(r), (QVector<Shape *>{p1near, p1far, p2near}));
}

TEST_F(OrderFixture, CycleIsLoggedAndItsShapesFollowInScoreOrder)
{
    PathShape *free1 = square(60, 0);
    PathShape *cycleFar = square(40, 0);
    PathShape *cycleNear = square(20, 0);
    PathShape *free2 = square(80, 0);
    CutDependencyGraph graph;
    graph.addEdge(cycleFar, 0, cycleNear, 0);
    graph.addEdge(cycleNear, 0, cycleFar, 0);
    graph.createNode(free1, 0);
    graph.createNode(free2, 0);
    graph.collectReady();
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Score};
    r.flags = CutOrderRequest::ReduceTravel;
    r.graph = &graph;
    // The two free shapes go first. From x = 80 the cycle's shapes are 40 and 60 away, so
    // cycleFar, named for its distance from the origin, comes before cycleNear.
    EXPECT_EQ(ordered(r), (QVector<Shape *>{free1, free2, cycleFar, cycleNear}));
    EXPECT_TRUE(logged("Nothing removed - this is bad (broken dependency graph)"));
}

TEST_F(OrderFixture, PathWithADanglingPrimitiveIsCutLastAsGiven)
{
    PathShape *broken = square(0, 0);
    // Points one primitive at a vertex the square does not have. The shape must stay in the
    // result, but behind the valid one, although it lies at the head's starting point.
    broken->prims.edit()[2].end = 9;
    PathShape *far = square(80, 0);
    CutOrderRequest r;
    r.criteria = {CutOrderRequest::Criterion_Score};
    r.flags = 0x1FD;
    EXPECT_EQ(ordered(r), (QVector<Shape *>{far, broken}));
}

TEST(StartDirectionSigns, LeavesAndReachesTheStartVertex)
{
    std::unique_ptr<PathShape> sq(newSquare(0, 0, 10));
    Point2 forward, backward;
    startDirectionSigns(*sq, 0, forward, backward);
    EXPECT_EQ(forward, Point2(1, 1));     // first stretch with both axes ≥ 2 ends at (10, 10)
    EXPECT_EQ(backward, Point2(-1, -1));  // arrives from (10, 10) through (0, 10)
}

// The indexed search must give the order that scoring every ready candidate at every step
// gives: the nearest start vertex by weighted travel plus the banded direction term.
TEST_F(OrderFixture, IndexedSearchMatchesTheExhaustiveScan)
{
    QRandomGenerator rng(7);
    // Positions run from 0 to 99.9 in steps of a tenth.
    for (int i = 0; i < 400; ++i)
        square(float(rng.bounded(1000)) / 10.0f, float(rng.bounded(1000)) / 10.0f, 1.5f);
    // Kept apart because orderShapes reorders the request's own list, while both rounds and the
    // scan must start from the same one.
    const QVector<Shape *> input = shapes.list;
    for (int flags : {int(CutOrderRequest::ReduceTravel),
                      int(CutOrderRequest::ReduceTravel | CutOrderRequest::ByDirection)}) {
        CutOrderRequest r;
        r.criteria = {CutOrderRequest::Criterion_Score};
        r.flags = flags;
        r.direction = Point2(0, 1);
        r.shapes = input;
        orderShapes(r);

        CutOrderRequest ref;
        ref.flags = flags;
        ref.direction = Point2(0, 1);
        // The centre of the bed, (50, 50), moved by 100 along the direction (0, 1).
        const Point2 far(50, 150);
        Point2 pos = (flags & CutOrderRequest::ByDirection) ? far : Point2();
        QVector<Shape *> left = input, expected;
        // Rounds to the nearest multiple of 25, so 30 becomes 25 and 40 becomes 50. Shapes within
        // one band get the same direction term, and travel decides between them.
        auto band = [](float c) { return 25.0f * std::round(c / 25.0f); };
        while (!left.isEmpty()) {
            int best = 0;
            float bestScore = 1e23f;
            for (int i = 0; i < left.size(); ++i) {
                auto *p = static_cast<PathShape *>(left[i]);
                const Point2 v = p->verts.at(p->prims.at(0).start).pos;
                // Travel in y weighs half as much again as in x: 10 in both axes counts as about
                // 18.
                float e = Point2((v.x - pos.x) * 1.0f, (v.y - pos.y) * 1.5f).length();
                // The direction term shrinks towards the far point: y = 90 gives 150 - 100 = 50, y
                // = 10 gives 150 - 0 = 150. The factor 0 for x comes from direction.x.
                if (flags & CutOrderRequest::ByDirection)
                    e += (far.y - band(v.y)) * 1.0f + (far.x - band(v.x)) * 0.0f;
                // Strictly smaller, so on a tie the earlier shape wins. takeAt below keeps the
                // rest in list order, which makes this hold at every step.
                if (e < bestScore) {
                    bestScore = e;
                    best = i;
                }
            }
            auto *p = static_cast<PathShape *>(left[best]);
            pos = p->verts.at(p->prims.at(p->prims.size() - 1).end).pos;
            expected.append(left.takeAt(best));
        }
        EXPECT_EQ(r.shapes, expected) << "flags " << flags;
    }
}

// A random job that reaches every term of the score: paths too small to hide backlash, larger
// ones, rings inside outlines, fill outlines, preferred starts, open paths, many-sided paths,
// and a dependency graph with a pass and chains. Two calls with one seed give equal jobs.
// Holes: a perforated sheet instead, 24-sided circles of 1–5 mm (no corners) and some far
// larger, and letter-like outlines with a hole, centred on a 0.5 mm grid so that many vertices share the head's x or y.
struct RandomJob
{
    enum Style { Mixed, Holes };

    // The job follows from the sequence of random draws, so adding or moving a draw changes
    // everything after it.
    RandomJob(quint32 seed, int count, Style style = Mixed)
    {
        QRandomGenerator rng(seed);
        auto coord = [&](int range) { return float(rng.bounded(range * 10)) / 10.0f; };
        if (style == Holes) {
            addHoles(rng, count);
            finish();
            return;
        }
        for (int i = 0; i < count; ++i) {
            const Point2 c(coord(100), coord(100));
            // Kind 0 is an open path of three points, kind 1 a large outline with a ring inside,
            // kind 2 a polygon of 11 to 20 corners; the others have 3 to 10 corners.
            const int kind = int(rng.bounded(10));
            PathShape *path;
            if (kind == 0) {
                path = newPolyline({c, c + Point2(coord(8), coord(8)), c + Point2(coord(8), 0)});
            } else {
                // Radius 8 to 13.9 for kind 1, otherwise 0.5 to 5.4. Even a triangle of radius 8
                // leaves 4 from its centre to its sides, so the ring's corners, about 1.4 out,
                // always fit.
                const float radius = kind == 1 ? 8.0f + coord(6) : 0.5f + coord(5);
                const int corners = kind == 2 ? 11 + int(rng.bounded(10)) : 3 + int(rng.bounded(8));
                std::vector<Point2> points;
                for (int k = 0; k < corners; ++k) {
                    const float a = 6.2831853f * float(k) / float(corners);
                    points.push_back(c + Point2(std::cos(a), std::sin(a)) * radius);
                }
                path = polygon(points);
                if (kind == 1) {
                    // a ring inside, so the outline waits for it
                    PathShape *inner = polygon({c + Point2(-1, -1), c + Point2(1, -1),
                                                c + Point2(1, 1), c + Point2(-1, 1)});
                    add(inner);
                }
            }
            if (rng.bounded(12) == 0)
                path->planFlags |= PlanFlag_Filled;
            if (rng.bounded(10) == 0) {
                path->startV = int(rng.bounded(quint32(path->verts.size())));
                path->direction = int(rng.bounded(2));
            }
            add(path);
        }
        finish();
    }
    void addHoles(QRandomGenerator &rng, int count)
    {
        // Points on an ellipse from the angle from over span. The end angle itself is left out, so
        // a full turn does not repeat its first point.
        auto ring = [](Point2 c, float rx, float ry, int corners, float from, float span) {
            std::vector<Point2> points;
            for (int k = 0; k < corners; ++k) {
                const float a = from + span * float(k) / float(corners);
                points.push_back(c + Point2(std::cos(a) * rx, std::sin(a) * ry));
            }
            return points;
        };
        for (int i = 0; i < count; ++i) {
            const Point2 c(float(rng.bounded(200)) / 2.0f, float(rng.bounded(200)) / 2.0f);
            const int kind = int(rng.bounded(8));
            if (kind == 0) {
                // a letter: a stem with square corners and a round bowl, and a hole in the bowl
                std::vector<Point2> outer = ring(c, 2.5f, 3.0f, 20, -1.5707963f, 3.1415927f);
                outer.push_back(c + Point2(-2.0f, 3.0f));
                outer.push_back(c + Point2(-2.0f, -3.0f));
                add(polygon(outer));
                add(polygon(ring(c, 1.5f, 1.8f, 12, 0.0f, 6.2831853f)));
                continue;
            }
            // now and then a sheet-sized ring, whose travels differ by more than a penalty
            const float r = kind == 2 ? 60.0f + float(rng.bounded(120))
                                      : 0.5f + float(rng.bounded(5)) / 2.0f;
            PathShape *path = polygon(ring(c, r, r, 24, 0.0f, 6.2831853f));
            add(path);
            // Set after add, but still before finish builds the tree.
            if (kind == 1) {
                path->startV = int(rng.bounded(24));
                path->direction = int(rng.bounded(2));
            }
        }
    }
    // Runs once, after the last path is added, since tree and graph are built from the complete
    // list. Nodes come before edges because createNode would replace a node that already has some,
    // and collectReady comes last.
    void finish()
    {
        tree.logTiming = false;
        tree.build(shapes.list, false, false, true);
        for (Shape *s : shapes.list)
            graph.createNode(s, 0);
        // The first tenth makes one pass that the next tenth waits for; every ninth shape
        // waits for the one seven before it.
        const int n = shapes.list.size();
        for (int i = 0; i < n / 10; ++i) {
            graph.addEdge(&passKey, 1, shapes.list[i], 0);
            graph.addEdge(shapes.list[i + n / 10], 0, &passKey, 1);
        }
        // Shape 7 waits for 0, 16 for 9, 25 for 18. As each waits for an earlier shape, and the
        // pass for none later than those it holds back, no cycle can arise.
        for (int i = 7; i < n; i += 9)
            graph.addEdge(shapes.list[i], 0, shapes.list[i - 7], 0);
        graph.collectReady();
    }
    PathShape *polygon(const std::vector<Point2> &points)
    {
        auto *path = new PathShape;
        QVector<PathVertex> &v = path->verts.edit();
        QVector<PathPrim> &prims = path->prims.edit();
        for (int k = 0; k < int(points.size()); ++k) {
            v.append(PathVertex(points[size_t(k)]));
            prims.append({PathPrim::Line, k, (k + 1) % int(points.size())});
        }
        path->invalidate();
        return path;
    }
    void add(PathShape *path)
    {
        path->cutSetting = &layer.setting;
        shapes.add(path);
    }
    // Where each path ended up in the order, and how it now runs.
    struct Outcome
    {
        int key;
        Point2 first;
        Point2 second;
        bool operator==(const Outcome &o) const
        {
            return key == o.key && first == o.first && second == o.second;
        }
    };
    // Listed in order of creation, which ordering leaves alone, so equal positions in the results
    // of two equal jobs mean the same shape.
    std::vector<Outcome> outcomes() const
    {
        std::vector<Outcome> out;
        for (Shape *s : shapes.list) {
            auto *p = static_cast<PathShape *>(s);
            out.push_back({s->plannerKey, p->verts.at(p->prims.at(0).start).pos,
                           p->verts.at(p->prims.at(0).end).pos});
        }
        return out;
    }

    // Members are destroyed in reverse, so graph and tree go before the shapes they refer to, and
    // the layer goes last.
    TestLayer layer{0};
    OwnedShapes shapes;
    PathTree tree;
    CutDependencyGraph graph;
    // Only its address counts, as the graph's key for the pass.
    int passKey = 0;
};

// The indexed search prunes only on true lower bounds and reads cached vertex data, so it must
// give exactly what scoring every candidate from the paths themselves at every step gives.
TEST_F(OrderFixture, IndexedSearchMatchesTheExhaustiveScanWithEveryOption)
{
    struct Case
    {
        const char *name;
        int flags;
        Point2 direction;
        Point2 start;
        RandomJob::Style style = RandomJob::Mixed;
    };
    // The value with every option set; the cases below clear single flags from it.
    const int all = 0x1FD;
    const int careful = all & ~CutOrderRequest::HideBacklash;
    const int standard = CutOrderRequest::InnerToOuter | CutOrderRequest::ReduceTravel
            | CutOrderRequest::AllowReverse;
    const Case cases[] = {
        {"every option", all, Point2(0, 1), Point2()},
        {"every option, diagonal direction", all, Point2(1, 1).normalized(), Point2()},
        {"every option but direction", all & ~CutOrderRequest::ByDirection, Point2(1, 0),
         Point2(50, 50)},
        {"backlash without direction changes", all & ~CutOrderRequest::ReduceDirChanges,
         Point2(1, 0), Point2()},
        {"direction changes without backlash", all & ~CutOrderRequest::HideBacklash,
         Point2(-1, 0), Point2(20, 80)},
        {"travel, entry search and reversal",
         CutOrderRequest::ReduceTravel | CutOrderRequest::OptimalEntryPoint
                 | CutOrderRequest::AllowReverse, Point2(1, 0), Point2(100, 0)},
        // Perforations: corner penalties on every vertex, vertices on the head's lines.
        {"holes, the default options", standard, Point2(0, 1), Point2(), RandomJob::Holes},
        {"holes, every option but backlash", careful, Point2(0, 1), Point2(), RandomJob::Holes},
        {"holes, every option", all, Point2(0, 1), Point2(), RandomJob::Holes},
        {"holes, every option from a grid point", all & ~CutOrderRequest::ByDirection,
         Point2(1, 0), Point2(50, 50), RandomJob::Holes},
        {"holes, backlash without direction changes", all & ~CutOrderRequest::ReduceDirChanges,
         Point2(1, 0), Point2(), RandomJob::Holes},
        {"holes, corners and travel only",
         CutOrderRequest::ReduceTravel | CutOrderRequest::OptimalEntryPoint
                 | CutOrderRequest::ChooseCorners, Point2(1, 0), Point2(100, 0),
         RandomJob::Holes},
    };
    for (const Case &c : cases) {
        for (quint32 seed : {1u, 2u, 3u}) {
            const int count = c.style == RandomJob::Holes ? 160 : 250;
            // Each search gets its own job, since ordering alters the paths and uses up tree and
            // graph.
            RandomJob fast(seed, count, c.style), slow(seed, count, c.style);
            // orderByScore is called directly here, without orderShapes, so far point, mirrored
            // direction and starting position are filled in by hand. With ByDirection the head
            // starts at the far point and the case's own start is ignored.
            auto request = [&](RandomJob &job) {
                CutOrderRequest r;
                r.shapes = job.shapes.list;
                r.flags = c.flags;
                r.direction = c.direction;
                r.mirroredDirection = c.direction;
                r.farPoint = Point2(50 + c.direction.x * 100, 50 + c.direction.y * 100);
                r.position = (c.flags & CutOrderRequest::ByDirection) ? r.farPoint : c.start;
                r.graph = &job.graph;
                r.tree = &job.tree;
                return r;
            };
            CutOrderRequest a = request(fast), b = request(slow);
            orderByScore(a, 0, a.shapes.size());
            orderByScoreScanningAll(b, 0, b.shapes.size());
            // Outcomes must be equal to the last bit. Position and exit direction are compared as
            // well, so the state left after the last path has to agree too.
            EXPECT_TRUE(fast.outcomes() == slow.outcomes()) << c.name << ", seed " << seed;
            EXPECT_EQ(a.position, b.position) << c.name << ", seed " << seed;
            EXPECT_EQ(a.exitDirection, b.exitDirection) << c.name << ", seed " << seed;
        }
    }
}

// Reports each step to a reporter that cancels at the third report.
struct CancelAfterThreeReporter : ProgressReporter
{
    void setValue(int value) override { values.push_back(value); }
    void setMaximum(int) override {}
    // Stays true from the third report on, since values only grows.
    bool wasCanceled() const override { return values.size() >= 3; }
    std::vector<int> values;
};

TEST_F(OrderFixture, LongOrderReportsProgressInItsSpanAndStopsWhenCancelled)
{
    RandomJob job(5, 200, RandomJob::Holes);
    CancelAfterThreeReporter reporter;
    CutOrderRequest r;
    r.shapes = job.shapes.list;
    r.criteria = {CutOrderRequest::Criterion_Score};
    r.flags = 0x1FD;
    r.graph = &job.graph;
    r.tree = &job.tree;
    r.progress = &reporter;
    r.progressFrom = 4000;
    r.progressSpan = 1000;
    // No waiting time between reports, so their number does not depend on how fast the machine is.
    r.progressIntervalMs = 0;
    orderShapes(r);
    // The order must stop after the report that cancels, so no fourth follows. ASSERT ends the
    // test on a mismatch, before front and back are called on a possibly empty list.
    ASSERT_EQ(reporter.values.size(), 3u);
    EXPECT_TRUE(std::is_sorted(reporter.values.begin(), reporter.values.end()));
    EXPECT_GE(reporter.values.front(), 4000);
    // The span runs from 4000 to 5000, and a cancelled order must not report its end.
    EXPECT_LT(reporter.values.back(), 5000);
    // Cancelling loses no shape.
    QVector<Shape *> left = r.shapes, all = job.shapes.list;
    // Sorted by address because the sequence after a cancel is not laid down here, just that each
    // shape is still there once.
    std::sort(left.begin(), left.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(left, all);
}

} // namespace
