/*
 * Probes snapping, alignment guides and nearest-shape queries with small scenes whose distances
 * can be worked out by hand, at a zoom where 10 px make 1 mm. Tests put shapes into the fixture's
 * document, and snap() hands a copy of the probe point to SnapPointToScene, which moves it and
 * fills a SnapResult. Guides are queried directly or through GuideTool, which adds the state kept
 * between pointer moves. Document, prefs and held modifier keys are shared by the calls within a
 * test, so the order of changes and probes matters. One randomised test holds the indexed queries
 * to the answers of a plain walk over the shapes.
 */
#include "SceneFixture.h"
#include "Snapping.h"
#include "SnapResult.h"
#include "UIToolWithGuides.h"
#include "UndoMoveShapes.h"

#include <QPainter>

#include <cmath>
#include <random>

namespace {

// The probe point as snapping left it, together with the record of what it snapped to.
struct Snapped
{
    Point2 point;
    SnapResult result;
};

// Takes p by value because SnapPointToScene moves its point in place. The defaults switch objects
// and grid on and exclude nothing: the indices vertex and segment count only for the excluded
// shape. Selected shapes are not skipped.
Snapped snap(const CanvasViewState &view, Prefs &prefs, Point2 p, bool objects = true,
             bool grid = true, int flags = 0, Shape *excluded = nullptr, int vertex = -1,
             int segment = -1)
{
    Snapped s;
    s.point = p;
    SnapPointToScene(view, s.point, objects, grid, excluded, vertex, segment, &s.result, flags,
                     false, prefs);
    return s;
}

// Tools derive from the guide tool; this one only exists to reach its guide state.
class GuideTool : public UIToolWithGuides
{
public:
    GuideTool() : UIToolWithGuides(nullptr) {}
    void mouseDown(Point2) override {}
    void refresh() override {}
    void mouseMove(Point2) override {}
    void mouseUp(Point2) override {}
    void paint(QPainter *) override {}
    const char *name() const override { return "Guides"; }
};

} // namespace

TEST_F(SceneTest, GridSnap)
{
    Snapped s = snap(view, prefs, Point2(10.3f, -4.6f));
    EXPECT_EQ(s.point, Point2(10, -5));
    // A grid hit belongs to no shape, hence the null shape and the index -1.
    EXPECT_EQ(s.result.kind, int(SnapKind_Grid));
    EXPECT_EQ(s.result.shape, nullptr);
    EXPECT_EQ(s.result.index, -1);
    // 0.5 mm plus the 4 px penalty.
    EXPECT_NEAR(s.result.distance, std::hypot(0.3f, 0.4f) + 0.4f, 1e-5f);
    // Halves round away from zero.
    EXPECT_EQ(snap(view, prefs, Point2(-2.5f, 2.5f)).point, Point2(-3, 3));
}

TEST_F(SceneTest, SnapRules)
{
    struct Row { const char *name; Point2 at; bool grid; int kind; Point2 to; };
    // Layout: a vertical line whose bottom vertex is (10.5, 10); a horizontal line
    // (0, 30)-(20, 30) with vertices just above it at (3, 30.35) and (13, 30.45).
    addLine(Point2(10.5f, 10), Point2(10.5f, 20));
    addLine(Point2(0, 30), Point2(20, 30));
    addLine(Point2(3, 30.35f), Point2(3, 40));
    addLine(Point2(13, 30.45f), Point2(13, 40));
    // In pixels: the first probe is 2.5 from both the vertex and grid point (10, 10), and the
    // grid's 4 px penalty decides. The second is 1 from the line and 2.5 from the vertex, the
    // third 1 and 3.5. The handicap of a nearest point therefore lies between 1.5 and 2.5 px.
    const Row rows[] = {
        {"a vertex beats the grid at equal distance", {10.25f, 10}, true, SnapKind_Vertex, {10.5f, 10}},
        {"a nearest point loses to a vertex 1.5 px farther", {3, 30.1f}, false, SnapKind_Vertex, {3, 30.35f}},
        {"a nearest point beats a vertex 2.5 px farther", {13, 30.1f}, false, SnapKind_Nearest, {13, 30}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const Snapped s = snap(view, prefs, r.at, true, r.grid);
        EXPECT_EQ(s.result.kind, r.kind);
        EXPECT_NEAR(s.point.x, r.to.x, 1e-5f);
        EXPECT_NEAR(s.point.y, r.to.y, 1e-5f);
    }
}

TEST_F(SceneTest, CrossingBeatsANearerVertex)
{
    PathShape *a = addLine(Point2(0, 0), Point2(10, 10));
    addLine(Point2(0, 8), Point2(8, 0));   // crosses a at (4, 4)
    // This line also crosses a, at (4.4, 4.4), but that is 0.41 mm from the first probe against
    // 0.3 mm for (4, 4), so the expected crossing is the nearer of the two.
    addLine(Point2(4.4f, 4), Point2(4.4f, 14));
    // The vertex (4.4, 4) is 1 px away, the crossing 3 px.
    const Snapped s = snap(view, prefs, Point2(4.3f, 4), true, false);
    EXPECT_EQ(s.result.kind, int(SnapKind_Intersection));
    EXPECT_NEAR(s.point.x, 4, 1e-4f);
    EXPECT_NEAR(s.point.y, 4, 1e-4f);
    // The plain distance from (4.3, 4) to (4, 4): a crossing carries no penalty in the reported
    // value.
    EXPECT_NEAR(s.result.distance, 0.3f, 1e-4f);
    // Two shapes meet here, and the result names a, the one added first.
    EXPECT_EQ(s.result.shape, a);
    // Beyond 8 px the vertex stays.
    const Snapped far = snap(view, prefs, Point2(4.3f, 3.1f), true, false);
    EXPECT_NE(far.result.kind, int(SnapKind_Intersection));
}

// With 29 candidate segments their crossings are still searched; from 30 on the search is skipped
// and the nearest point on a line wins.
TEST_F(SceneTest, ThirtySegmentsGiveNoCrossingSearch)
{
    // Lines through (50.5, 50), each offering only its nearest point to (50, 50).
    for (int lines : {29, 30}) {
        SCOPED_TRACE(lines);
        // Empties the scene for the next count. removeShape only takes the shape out of the
        // document, so it is deleted here, and firstShape() is asked again because the list has
        // changed.
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, false);
            delete s;
        }
        const Point2 through(50.5f, 50);
        for (int i = 0; i < lines; ++i) {
            // The angles run from 0.3 to below 2.8 radians, less than half a turn, so no two lines
            // coincide and every pair crosses at the common point.
            const float a = 0.3f + 2.5f * float(i) / float(lines);
            const Point2 dir(std::cos(a), std::sin(a));
            // The uneven lengths keep ends and midpoint away from the probe: the ends are 10 and
            // 90 mm from the common point and the midpoint 40 mm. The common point itself is 5 px
            // from the probe, inside the crossing radius.
            addLine(through - dir * 10, through + dir * 90);
        }
        const Snapped s = snap(view, prefs, Point2(50, 50), true, false);
        EXPECT_EQ(s.result.kind, lines == 29 ? int(SnapKind_Intersection) : int(SnapKind_Nearest));
    }
}

TEST_F(SceneTest, AltTriplesTheRadii)
{
    addLine(Point2(11.2f, 10), Point2(11.2f, 30));
    struct Row { const char *name; Qt::KeyboardModifiers held; int flags; int kind; };
    // The vertex is 1 mm from the probe and grid point (10, 10) 0.2 mm. Plainly the grid scores
    // 0.2 + 0.4 = 0.6 and wins; with Alt its penalty of 1.6 makes 1.8, so the vertex wins at 1.0.
    const Row rows[] = {
        {"plain: the vertex is out of reach", Qt::NoModifier, 0, SnapKind_Grid},
        {"Alt: radius 3 mm and a grid penalty of 16 px", Qt::AltModifier, 0, SnapKind_Vertex},
        {"Alt without widening", Qt::AltModifier, SnapFlag_NoAltWiden, SnapKind_Grid},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        KeyboardModifiers::hold(r.held);
        EXPECT_EQ(snap(view, prefs, Point2(10.2f, 10), true, true, r.flags).result.kind, r.kind);
    }
    // The crossing radius grows to 24 px with Alt.
    KeyboardModifiers::release();
    while (Shape *s = doc.firstShape()) {
        doc.removeShape(s, false);
        delete s;
    }
    addLine(Point2(0, 0), Point2(10, 10));
    addLine(Point2(0, 8), Point2(8, 0));
    // The crossing at (4, 4) is 1.2 mm or 12 px away: beyond the plain 8 px, within the 24 px that
    // Alt gives.
    EXPECT_NE(snap(view, prefs, Point2(4, 5.2f), true, false).result.kind,
              int(SnapKind_Intersection));
    KeyboardModifiers::hold(Qt::AltModifier);
    EXPECT_EQ(snap(view, prefs, Point2(4, 5.2f), true, false).result.kind,
              int(SnapKind_Intersection));
}

TEST_F(SceneTest, ZeroSettingsSwitchSnappingOff)
{
    addLine(Point2(10.3f, 10), Point2(10.3f, 30));
    EXPECT_EQ(snap(view, prefs, Point2(10.2f, 10.1f)).result.kind, int(SnapKind_Vertex));
    // A zero setting overrides the call's arguments: objects are still asked for here, yet the
    // vertex 0.14 mm away is passed over for the grid.
    prefs.objSnapValue = 0;
    EXPECT_EQ(snap(view, prefs, Point2(10.2f, 10.1f)).result.kind, int(SnapKind_Grid));
    prefs.gridSnapValue = 0;
    const Snapped none = snap(view, prefs, Point2(10.2f, 10.1f));
    EXPECT_EQ(none.result.kind, int(SnapKind_None));
    // With nothing to snap to, the point comes back unchanged.
    EXPECT_EQ(none.point, Point2(10.2f, 10.1f));
    prefs.objSnapValue = 10;
    prefs.gridSnapValue = 1;
    // The settings are back on, so this time the arguments alone switch both kinds off.
    EXPECT_EQ(snap(view, prefs, Point2(10.2f, 10.1f), false, false).point, Point2(10.2f, 10.1f));
    // With vertices and grid masked by flags, the line still offers its nearest point, (10.3,
    // 10.1).
    EXPECT_EQ(snap(view, prefs, Point2(10.2f, 10.1f), true, true,
                   SnapFlag_NoGrid | SnapFlag_NoVertices)
                      .result.kind,
              int(SnapKind_Nearest));
}

TEST_F(SceneTest, ExcludedVertexAndSegmentNeverSnap)
{
    PathShape *square = addPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    const Snapped own = snap(view, prefs, Point2(0.05f, 0.05f), true, false, 0, square, 0, -1);
    // Other parts of the square may still catch the point, such as the edges beside the corner;
    // only vertex 0 itself is ruled out.
    EXPECT_FALSE(own.result.kind == SnapKind_Vertex && own.result.index == 0);
    // At (3, 0.1) only edge 0 is in reach: the corners and the left edge are 3 mm or more away and
    // the edge's midpoint 2 mm. Excluding that edge must therefore leave nothing.
    EXPECT_EQ(snap(view, prefs, Point2(3, 0.1f), true, false).result.kind, int(SnapKind_Nearest));
    EXPECT_EQ(snap(view, prefs, Point2(3, 0.1f), true, false, 0, square, -1, 0).result.kind,
              int(SnapKind_None));
    // Both indices -1: nothing of the shape snaps.
    EXPECT_EQ(snap(view, prefs, Point2(0.05f, 0.05f), true, false, 0, square, -1, -1).result.kind,
              int(SnapKind_None));
}

TEST_F(SceneTest, HiddenLayersGiveNothing)
{
    TestLayer hidden(2);
    hidden.setting.hide = true;
    addPolyline({{10.3f, 10}, {10.3f, 30}}, false, &hidden);
    // The same line on a visible layer would give a vertex at this probe; hidden, it leaves the
    // grid.
    EXPECT_EQ(snap(view, prefs, Point2(10.2f, 10.1f)).result.kind, int(SnapKind_Grid));
    SnapResult guide;
    // The probe's x equals the line's exactly, so only the hidden layer can keep the guide away.
    FindAlignmentGuide(view, false, Point2(10.3f, 50), &guide, prefs);
    EXPECT_EQ(guide.kind, int(SnapKind_None));
}

TEST_F(SceneTest, GroupMembersSnapForTheirGroup)
{
    auto member = makeSquare();
    member->cutSetting = &layer.setting;
    // The raw pointer is taken before release() empties the owner, for the comparison below.
    PathShape *inner = member.get();
    GroupShape *group = groupOf({member.release()});
    doc.addShape(group, false);
    const Snapped s = snap(view, prefs, Point2(10.1f, 10.1f), true, false);
    EXPECT_EQ(s.result.kind, int(SnapKind_Vertex));
    // The result names the group, the shape that stands in the document, while candidateShape
    // keeps the member whose vertex was hit; index counts within that member.
    EXPECT_EQ(s.result.shape, group);
    EXPECT_EQ(s.result.candidateShape, inner);
    EXPECT_EQ(s.result.index, 2);
}

TEST_F(SceneTest, AlignmentGuides)
{
    doc.addShape(rectOn(&layer, 100, 100, 10, 10), false);
    struct Row { const char *name; Point2 at; int kind; Point2 to; int bits; };
    // The guide reach is 10 px × 1.5 = 1.5 mm.
    const Row rows[] = {
        {"x alone, left edge", {100.5f, 50}, SnapKind_VerticalGuide, {100, 50}, 1},
        {"y alone, centre", {20, 104.2f}, SnapKind_HorizontalGuide, {20, 105}, 8},
        {"both, right and top", {109, 111}, SnapKind_BothGuides, {110, 110}, 3 + 12},
        {"nothing", {50, 50}, SnapKind_None, {0, 0}, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SnapResult g;
        FindAlignmentGuide(view, false, r.at, &g, prefs);
        EXPECT_EQ(g.kind, r.kind);
        if (r.kind == SnapKind_None)
            continue;
        EXPECT_EQ(g.point, r.to);
        // The low two bits tell the x match (1 left, 3 right) and the next two the y match (8
        // centre, 12 top), added to 0xa0. Right and top give 3 + 12 + 0xa0 = 0xaf.
        EXPECT_EQ(g.secondIndex, r.bits + 0xa0);
    }
}

TEST_F(SceneTest, GuideOnXMovesOnlyX)
{
    doc.addShape(rectOn(&layer, 100, 100, 10, 10), false);
    GuideTool tool;
    SnapResult current;
    Point2 p(100.5f, 50.3f);
    current.kind = SnapKind_Grid;
    current.point = Point2(100, 50);
    tool.updateGuides(true, false, &current, p);
    EXPECT_TRUE(tool.guidesVisible);
    EXPECT_TRUE(tool.verticalGuide);
    EXPECT_FALSE(tool.horizontalGuide);
    // x goes to the guide, while y stays at the pointer's 50.3 and is not pulled to the grid's 50.
    // The snap record passed in is left alone.
    EXPECT_EQ(p, Point2(100, 50.3f));
    EXPECT_EQ(current.point, Point2(100, 50));
    EXPECT_TRUE(tool.repaintRequested);
    // Cleared so that the next check proves a second request: the guide must be painted over when
    // it vanishes, too.
    tool.repaintRequested = false;
    tool.updateGuides(false, false, &current, p);
    EXPECT_FALSE(tool.guidesVisible);
    EXPECT_TRUE(tool.repaintRequested);
    // An object snap nearer than the guide keeps the point.
    current.kind = SnapKind_Vertex;
    // The vertex is 0.05 mm from the pointer and the guide 0.5 mm. The call then leaves q as it is
    // and does not move it to the vertex either.
    current.point = Point2(100.45f, 50.3f);
    Point2 q(100.5f, 50.3f);
    tool.updateGuides(true, false, &current, q);
    EXPECT_FALSE(tool.guidesVisible);
    EXPECT_EQ(q, Point2(100.5f, 50.3f));
}

TEST_F(SceneTest, SnappingFollowsMovesUndoAndRedo)
{
    PathShape *line = addLine(Point2(0, 0), Point2(0, 10));
    // The grid is off and the shape is compared, so a hit can only come from a vertex of this line
    // at its current place.
    auto vertexAt = [&](Point2 p) {
        const Snapped s = snap(view, prefs, p, true, false);
        return s.result.kind == SnapKind_Vertex && s.result.shape == line;
    };
    EXPECT_TRUE(vertexAt(Point2(0.1f, 0)));
    // The line has already moved once this statement is done; no redo is needed first.
    GlobalUndoManager.addUndo(new UndoMoveShapes(line, Point2(50, 0)));
    EXPECT_FALSE(vertexAt(Point2(0.1f, 0)));
    EXPECT_TRUE(vertexAt(Point2(50.1f, 0)));
    GlobalUndoManager.undo();
    EXPECT_TRUE(vertexAt(Point2(0.1f, 0)));
    EXPECT_FALSE(vertexAt(Point2(50.1f, 0)));
    GlobalUndoManager.redo();
    EXPECT_TRUE(vertexAt(Point2(50.1f, 0)));
    QVector<Shape *> hit;
    EXPECT_TRUE(doc.shapesNear(Point2(50.1f, 5), 0.2f, hit, false, true));
    // Removal does not delete the line; adding it again below returns it to the document.
    doc.removeShape(line, false);
    EXPECT_FALSE(vertexAt(Point2(50.1f, 0)));
    doc.addShape(line, false);
}

namespace {

// Compares floats exactly, so both searches must pick the same candidate even among equals. Fields
// are compared for a miss as well, so both must leave the same values when nothing is found.
void expectSameResult(const SnapResult &a, const SnapResult &b)
{
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.shape, b.shape);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.secondIndex, b.secondIndex);
    EXPECT_EQ(a.candidateShape, b.candidateShape);
    EXPECT_EQ(a.point, b.point);
    EXPECT_EQ(a.distance, b.distance);
}

} // namespace

TEST_F(SceneTest, IndexAnswersAsThePlainWalk)
{
    // A fixed seed lets a failing probe be repeated in the same build.
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<float> pos(0, 100), size(0.2f, 8), unit(0, 1);
    TestLayer hidden(3);
    hidden.setting.hide = true;
    for (int i = 0; i < 400; ++i) {
        const Point2 p(pos(rng), pos(rng));
        // A hundred each of lines, rectangles, arches and closed triangles; every second rectangle
        // lies on the hidden layer.
        switch (i % 4) {
        case 0:
            addLine(p, p + Point2(size(rng), size(rng) - 4));
            break;
        case 1:
            doc.addShape(rectOn(i % 8 == 1 ? &hidden : &layer, p.x, p.y, size(rng), size(rng)), false);
            break;
        case 2: {
            auto arch = makeArch();
            arch->cutSetting = &layer.setting;
            arch->translate(p);
            doc.addShape(arch.release(), false);
            break;
        }
        default:
            addPolyline({p, p + Point2(size(rng), 0), p + Point2(0, size(rng))}, true);
            break;
        }
        // About one shape in ten is selected, so that skipping the selection makes a difference.
        // lastShape() is the one just added.
        if (unit(rng) < 0.1f)
            doc.lastShape()->setUser(Shape::selected, true);
    }
    // A huge shape that spans every cell.
    addLine(Point2(-500, -500), Point2(600, 600));
    for (int i = 0; i < 300; ++i) {
        const Point2 p(pos(rng), pos(rng));
        // The divisors 3 and 2 run through all four pairings of skipping the selection and using
        // the grid.
        const bool skipSelected = i % 3 == 0;
        SCOPED_TRACE(testing::Message() << "probe " << i << " at " << p.x << ", " << p.y);
        // Each search moves its own copy, so the second does not start from a snapped point.
        Point2 a = p, b = p;
        SnapResult ra, rb;
        SnapPointToScene(view, a, true, i % 2 == 0, nullptr, -1, -1, &ra, 0, skipSelected, prefs);
        SnapPointToSceneByWalk(view, b, true, i % 2 == 0, nullptr, -1, -1, &rb, 0, skipSelected,
                               prefs);
        EXPECT_EQ(a, b);
        expectSameResult(ra, rb);
        SnapResult ga, gb;
        FindAlignmentGuide(view, skipSelected, p, &ga, prefs);
        FindAlignmentGuideByWalk(view, skipSelected, p, &gb, prefs);
        expectSameResult(ga, gb);
        QVector<Shape *> na, nb;
        doc.shapesNear(p, 0.5f, na, i % 2 == 0, i % 4 == 0);
        doc.shapesNearByWalk(p, 0.5f, nb, i % 2 == 0, i % 4 == 0);
        // Compares the order as well: the index must list the shapes as the walk meets them.
        EXPECT_EQ(na, nb);
    }
}

TEST_F(SceneTest, NearestSegmentAtVertex)
{
    PathShape *square = addPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    int primitive = -1;
    // Only the edges that meet at the given vertex are considered, here 0 and 3 at vertex 0, and
    // the one nearer the point is returned.
    EXPECT_TRUE(NearestSegmentAtVertex(square, 0, Point2(3, 0.2f), 1, primitive));
    EXPECT_EQ(primitive, 0);
    EXPECT_TRUE(NearestSegmentAtVertex(square, 0, Point2(0.2f, 3), 1, primitive));
    EXPECT_EQ(primitive, 3);
    // Edge 0 is only 0.2 mm away but does not touch vertex 2; the two edges that do are 7 and 9.8
    // mm away, beyond the limit of 1.
    EXPECT_FALSE(NearestSegmentAtVertex(square, 2, Point2(3, 0.2f), 1, primitive));
    EXPECT_FALSE(NearestSegmentAtVertex(nullptr, 0, Point2(), 1, primitive));
}

TEST_F(SceneTest, GuidesPaintOnlyWhenVisible)
{
    GuideTool tool;
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // updateGuides has not run on this tool, so no guide is visible and the image must stay white.
    tool.paintGuides(&p);
    p.end();
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(SceneTest, HoveringChangesNoShape)
{
    // A pointer move must not make the bounds index stale, or every move rebuilds it.
    doc.addShape(rectOn(&layer, 10, 10, 5, 3), false);
    auto arch = makeArch();
    arch->cutSetting = &layer.setting;
    doc.addShape(arch.release(), false);
    addLine(Point2(0, 0), Point2(20, 20));
    // Runs the three queries of a pointer move: snapping, alignment guide and shapes near the
    // point.
    auto hover = [&](Point2 p) {
        snap(view, prefs, p);
        SnapResult guide;
        FindAlignmentGuide(view, false, p, &guide, prefs);
        QVector<Shape *> hits;
        doc.shapesNear(p, 0.3f, hits, false, false);
    };
    // In turn near the rectangle's corner, just under the arch's top, on the diagonal line inside
    // the rectangle, and at the rectangle's centre.
    const Point2 probes[] = {{10.2f, 10.1f}, {5, 7.4f}, {12, 12}, {12.5f, 11.5f}};
    // The first visit may build cached outlines.
    for (Point2 p : probes)
        hover(p);
    const quint64 before = shapeGeometryRevision;
    for (Point2 p : probes)
        hover(p);
    // The counter must stand still on the second round, once any cached outlines exist.
    EXPECT_EQ(shapeGeometryRevision, before);
}

TEST_F(SceneTest, ACurveIsNoCrossingWithItself)
{
    // Near the arch's top its midpoint and its nearest point both name the one cubic.
    auto arch = makeArch();
    arch->cutSetting = &layer.setting;
    doc.addShape(arch.release(), false);
    const Snapped s = snap(view, prefs, Point2(5.05f, 7.4f), true, false);
    // A crossing outranks nearer candidates, so pairing the cubic with itself would displace this
    // midpoint, which is about 0.11 mm from the probe.
    EXPECT_EQ(s.result.kind, int(SnapKind_Midpoint));
    EXPECT_NEAR(s.point.x, 5, 1e-4f);
    EXPECT_NEAR(s.point.y, 7.5f, 1e-4f);
}
