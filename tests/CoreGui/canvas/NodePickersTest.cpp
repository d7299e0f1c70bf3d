/*
 * Checks the picking functions directly, with no tool involved: a scene test adds shapes, assigns
 * the selection that is searched, and asks what lies near a point given in millimetres. A pick
 * returns its distance and describes the find in the reference passed in, while 1e26 stands for no
 * find. The radius argument is in pixels; 0 takes the view's general pick radius and -1 its node
 * pick radius. The two tests outside the scene fixture cover plain functions that need neither
 * view nor document.
 */
#include "NodePickers.h"
#include "SceneFixture.h"

#include "PathShape.h"
#include "Rect2.h"

#include <cmath>

namespace {

// An open cubic from (0,0) to (10,0) whose first handle lies on its start vertex and whose
// second handle is at (10, 5).
PathShape *cubicWithHandleOnVertex()
{
    auto *path = new PathShape();
    // The arguments are the position, then the first and the second handle. The curve uses the
    // first handle of vertex 0 and the second of vertex 1.
    path->verts.edit() = {PathVertex(Point2(0, 0), Point2(0, 0), Point2(1, 0)),
                          PathVertex(Point2(10, 0), Point2(1, 0), Point2(10, 5))};
    path->prims.edit() = {cubic(0, 1)};
    path->invalidate();
    return path;
}

} // namespace

TEST(ConstrainDelta, HoldsToAxesAndDiagonals)
{
    struct Row { Point2 in; Point2 out; };
    // A delta near an axis loses its smaller component, so (10, 3) becomes (10, 0). One nearer a
    // diagonal keeps its length instead: (10, 5) is 11.18 long, and 11.18 / √2 gives 7.906 for
    // both components, each with its own sign.
    const Row rows[] = {
        {{10, 3}, {10, 0}},
        {{1, 10}, {0, 10}},
        {{10, 5}, {7.906f, 7.906f}},
        {{-10, 3}, {-10, 0}},
        {{-1, -10}, {0, -10}},
        {{-10, 5}, {-7.906f, 7.906f}},
        {{0, 0}, {0, 0}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.in.x << ", " << r.in.y);
        const Point2 out = ConstrainDelta(r.in);
        // The expected values are rounded to three decimals, so the tolerance has to allow for
        // that.
        EXPECT_NEAR(out.x, r.out.x, 1e-3f);
        EXPECT_NEAR(out.y, r.out.y, 1e-3f);
    }
}

TEST_F(SceneTest, NodePickFindsVerticesBeforeHandles)
{
    PathShape *path = cubicWithHandleOnVertex();
    path->cutSetting = &layer.setting;
    doc.addShape(path, false);
    selection.assign({path});
    struct Row { const char *name; Point2 at; int vertex; int mask; };
    // In the first row vertex and handle are both 0.1 mm away, so distance cannot decide and the
    // vertex must take precedence. In the others a single part is in reach: the handle at 0.3 mm,
    // then the end vertex at 0.2 mm.
    const Row rows[] = {
        {"handle on the vertex: the vertex wins", {0.1f, 0}, 0, NodeRef::Part_Node},
        {"second handle alone", {10, 4.7f}, 1, NodeRef::Part_SecondHandle},
        {"end vertex", {10, 0.2f}, 1, NodeRef::Part_Node},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        NodeRef ref;
        const float d = FindNodeNear(view, r.at, ref, 0, false);
        // Any find lies far below the 1e26 of a miss. The row stops here on a miss, since the
        // reference would then describe nothing.
        ASSERT_LT(d, 1e25f);
        EXPECT_EQ(ref.vertexIndex, r.vertex);
        EXPECT_EQ(ref.partMask, r.mask);
        EXPECT_EQ(ref.shape, path);
    }
    NodeRef ref;
    FindNodeNear(view, Point2(0.1f, 0), ref, 0, false);
    // The pick also records the vertex's coordinates and handles as they were at that moment.
    EXPECT_EQ(ref.savedPos, Point2(0, 0));
    EXPECT_EQ(ref.savedCp2, Point2(1, 0));
}

TEST_F(SceneTest, NodePickRadiusIsInPixelsAndDistanceInMillimetres)
{
    PathShape *path = addLine(Point2(0, 0), Point2(10, 0));
    selection.assign({path});
    NodeRef ref;
    // The default radius is the view's pick radius: 6 px = 0.6 mm.
    EXPECT_NEAR(FindNodeNear(view, Point2(0, 0.5f), ref, 0, false), 0.5f, 1e-5f);
    // At 0.1 mm per pixel, 0.7 mm is 7 px and just outside the default 6 px. The explicit 10 px
    // below reaches 1 mm and finds the vertex, with the distance still reported in millimetres.
    EXPECT_EQ(FindNodeNear(view, Point2(0, 0.7f), ref, 0, false), 1e26f);
    EXPECT_NEAR(FindNodeNear(view, Point2(0, 0.7f), ref, 10, false), 0.7f, 1e-5f);
    view.nodePickRadius = 14;
    // The -1 selects the radius set on the line above: 14 px, or 1.4 mm.
    EXPECT_NEAR(FindNodeNear(view, Point2(0, 0.7f), ref, -1, false), 0.7f, 1e-5f);
}

TEST_F(SceneTest, NodePickSkipsWhatIsNotEditable)
{
    TestLayer hidden(1);
    hidden.setting.hide = true;
    PathShape *onHidden = addPolyline({{0, 0}, {5, 0}}, false, &hidden);
    PathShape *locked = addLine(Point2(20, 0), Point2(25, 0));
    locked->setUser(Shape::locked, true);
    PathShape *unselected = addLine(Point2(40, 0), Point2(45, 0));
    RectShape *rect = rectOn(&layer, 60, 0, 10, 10);
    doc.addShape(rect, false);
    selection.assign({onHidden, locked, rect});
    NodeRef ref;
    // These four probes sit exactly on a node, so each miss is due to the shape being excluded and
    // not to the radius.
    EXPECT_EQ(FindNodeNear(view, Point2(0, 0), ref, 0, false), 1e26f);
    EXPECT_EQ(FindNodeNear(view, Point2(20, 0), ref, 0, false), 1e26f);
    EXPECT_EQ(FindNodeNear(view, Point2(40, 0), ref, 0, false), 1e26f);
    EXPECT_EQ(FindNodeNear(view, Point2(60, 0), ref, 0, false), 1e26f);
    // The last argument admits shapes that are not paths: the same corner of the selected
    // rectangle was refused with false.
    EXPECT_LT(FindNodeNear(view, Point2(60, 0), ref, 0, true), 1e-4f);
    EXPECT_EQ(ref.shape, rect);
    (void)unselected;
}

TEST_F(SceneTest, EarlierSelectedShapeWinsATie)
{
    PathShape *a = addLine(Point2(0, 0), Point2(10, 0));
    PathShape *b = addLine(Point2(0, 0), Point2(0, 10));
    // Selected in the reverse of the order in which they were added, so the result shows that
    // selection order decides. Both lines have a vertex at (0, 0), 0.28 mm from the probe.
    selection.assign({b, a});
    NodeRef ref;
    FindNodeNear(view, Point2(0.2f, 0.2f), ref, 0, false);
    EXPECT_EQ(ref.shape, b);
}

TEST_F(SceneTest, SegmentPick)
{
    PathShape *line = addLine(Point2(0, 0), Point2(10, 0));
    auto arch = makeArch();
    arch->cutSetting = &layer.setting;
    arch->translate(Point2(0, 20));
    // Ownership is given up here because the document takes the raw pointer.
    PathShape *curve = arch.release();
    doc.addShape(curve, false);
    selection.assign({line, curve});
    SegmentHit hit;
    EXPECT_NEAR(FindSegmentNear(view, Point2(4, 0.3f), hit, 0, false, false), 0.3f, 1e-5f);
    EXPECT_EQ(hit.shape, line);
    EXPECT_EQ(hit.primitive, 0);
    // The parameter is the fraction along the segment: 4 mm of 10 gives 0.4. The next probe would
    // fall at 1.03, which is a miss although the end is only 0.3 mm away.
    EXPECT_NEAR(hit.t, 0.4f, 1e-5f);
    // Beyond the end of a straight segment, even on its line.
    EXPECT_EQ(FindSegmentNear(view, Point2(10.3f, 0), hit, 0, false, false), 1e26f);
    // The arch's top is (5, 7.5), moved up by 20.
    hit = SegmentHit();
    EXPECT_NEAR(FindSegmentNear(view, Point2(5, 27.8f), hit, 0, false, false), 0.3f, 1e-3f);
    EXPECT_EQ(hit.shape, curve);
    EXPECT_NEAR(hit.t, 0.5f, 1e-3f);
}

TEST_F(SceneTest, SegmentPickOfGroupMembers)
{
    auto member = makeSquare();
    member->cutSetting = &layer.setting;
    // Taken before release(), which leaves the smart pointer null.
    PathShape *inner = member.get();
    GroupShape *group = groupOf({member.release()});
    doc.addShape(group, false);
    RectShape *rect = rectOn(&layer, 30, 0);
    doc.addShape(rect, false);
    selection.assign({group, rect});
    SegmentHit hit;
    EXPECT_EQ(FindSegmentNear(view, Point2(5, 0.2f), hit, 0, false, false), 1e26f);
    // The last argument opens groups, and the hit then names the member rather than the selected
    // group.
    EXPECT_LT(FindSegmentNear(view, Point2(5, 0.2f), hit, 0, false, true), 0.3f);
    EXPECT_EQ(hit.shape, inner);
    EXPECT_LT(FindSegmentNear(view, Point2(35, 0.2f), hit, 0, false, false), 0.3f);
    // The fifth argument leaves out the rectangle that the previous line found at the same point.
    EXPECT_EQ(FindSegmentNear(view, Point2(35, 0.2f), hit, 0, true, false), 1e26f);
}

TEST_F(SceneTest, NodesInRectIncludeTheEdges)
{
    PathShape *square = addPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    selection.assign({square});
    QVector<NodeRef> nodes;
    // Vertices 0 and 1 lie exactly on the rectangle's lower edge and count as inside; the other
    // two, at y = 10, are beyond its top at 5.
    CollectNodesInRect(Rect2(0, 0, 10, 5), nodes);
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0].vertexIndex, 0);
    EXPECT_EQ(nodes[1].vertexIndex, 1);
    EXPECT_EQ(nodes[1].partMask, int(NodeRef::Part_Node));
}

TEST(NodeRefOrder, BackToFront)
{
    // Made-up addresses that are only compared and must never be dereferenced.
    Shape *low = reinterpret_cast<Shape *>(0x1000);
    Shape *high = reinterpret_cast<Shape *>(0x2000);
    NodeRef a{3, 7, low, {}, {}, {}};
    NodeRef b{1, 7, high, {}, {}, {}};
    NodeRef c{5, 7, low, {}, {}, {}};
    // The shape's address is compared before the index: b precedes a despite 1 < 3. Within one
    // shape the higher index comes first, so nodes removed in this order do not shift the ones
    // still to come.
    EXPECT_TRUE(NodeRefGreater(b, a));
    EXPECT_TRUE(NodeRefGreater(c, a));
    EXPECT_FALSE(NodeRefGreater(a, c));
    NodeRef handle = a;
    // Equality includes the part, so a handle differs from its own vertex.
    handle.partMask = NodeRef::Part_FirstHandle;
    EXPECT_NE(handle, a);
}
