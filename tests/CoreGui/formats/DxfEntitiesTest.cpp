// DXF geometric entities, blocks and inserts as snippets and the shapes they give.
#include "DxfTestSupport.h"

#include "CubicBezier.h"
#include "EllipseShape.h"
#include "PathShape.h"

#include <QtMath>

#include <cmath>

namespace {

// Gives only the vertices, mapped through the shape's world transform, so a curve's course between
// them goes unseen here; primPoint samples that. A shape that isn't a path gives an empty list, so
// callers that take first() or last() check the type beforehand.
QVector<Point2> worldPoints(Shape *s)
{
    QVector<Point2> out;
    if (s->type() != Shape::Kind_Path)
        return out;
    const Transform2 m = s->worldTransform();
    for (const PathVertex &v : static_cast<PathShape *>(s)->verts)
        out.append(m.map(v.pos));
    return out;
}


// Gives null both for a wrong number of leaves and for a single leaf of another kind, which keeps
// the cast valid. The tests assert the pointer before they use it, so an unexpected import ends
// the test there.
PathShape *onlyPath(const QVector<Shape *> &shapes)
{
    return shapes.size() == 1 && shapes.first()->type() == Shape::Kind_Path ? static_cast<PathShape *>(shapes.first())
                                                                            : nullptr;
}

// The point of the path's primitive at t, in world coordinates.
Point2 primPoint(PathShape *p, int prim, float t)
{
    const PathPrim &q = p->prims.at(prim);
    const Transform2 m = p->worldTransform();
    // A line is blended between its two local end points and mapped afterwards, which an affine
    // map allows. The cubic takes the matrix through cubicOf instead, so its result must not be
    // mapped a second time.
    if (q.kind == PathPrim::Line)
        return m.map(p->verts.at(q.start).pos * (1 - t) + p->verts.at(q.end).pos * t);
    const CubicBezier c = p->cubicOf(q, m);
    return CubicBezierPoint(c, t);
}

// Two line types, handed to dxfFile as its table text. A positive 49 is a drawn stretch and a
// negative one a gap, so DASHED repeats every 0.75 (0.5 drawn, 0.25 open) and FINE every 0.015.
const char DashType[] = "0 LTYPE\n2 DASHED\n73 2\n40 0.75\n49 0.5\n49 -0.25\n"
                        "0 LTYPE\n2 FINE\n73 2\n40 0.015\n49 0.01\n49 -0.005\n";

TEST_F(DxfTest, LineDashes)
{
    const struct
    {
        const char *name;
        const char *entity;
        // On the line from 0 to 2, DASHED starts a dash at 0, 0.75 and 1.5, and the last ends
        // exactly at 2. With an entity scale (48) of 2 the dash is 1 and the gap 0.5, so the
        // second dash runs from 1.5 and is cut at 2 instead of 2.5. The 200000 long line would
        // need about 266667 dashes and must stay one solid piece.
        QVector<float> dashes; // start and end x of each dash
    } rows[] = {
        {"pattern", "0 LINE\n6 DASHED\n10 0\n20 0\n11 2\n21 0\n", {0, 0.5f, 0.75f, 1.25f, 1.5f, 2.0f}},
        {"lower_case_name", "0 LINE\n6 dashed\n10 0\n20 0\n11 2\n21 0\n", {0, 0.5f, 0.75f, 1.25f, 1.5f, 2.0f}},
        {"scaled", "0 LINE\n6 DASHED\n48 2\n10 0\n20 0\n11 2\n21 0\n", {0, 1.0f, 1.5f, 2.0f}},
        {"fine_is_solid", "0 LINE\n6 FINE\n10 0\n20 0\n11 2\n21 0\n", {0, 2}},
        {"unknown_is_solid", "0 LINE\n6 NONE\n10 0\n20 0\n11 2\n21 0\n", {0, 2}},
        {"zero_scale_is_solid", "0 LINE\n6 DASHED\n48 0\n10 0\n20 0\n11 2\n21 0\n", {0, 2}},
        {"negative_scale_is_solid", "0 LINE\n6 DASHED\n48 -1\n10 0\n20 0\n11 2\n21 0\n", {0, 2}},
        {"too_many_dashes_is_solid", "0 LINE\n6 DASHED\n10 0\n20 0\n11 200000\n21 0\n", {0, 200000}},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(import(dxfFile(row.entity, nullptr, DashType))) << row.name;
        PathShape *p = onlyPath(leaves());
        ASSERT_TRUE(p) << row.name;
        // Two numbers per dash, hence the half. This has to be an assertion, as the loop below
        // indexes the expected values by the number of primitives found.
        ASSERT_EQ(p->prims.size(), row.dashes.size() / 2) << row.name;
        for (int i = 0; i < p->prims.size(); ++i) {
            EXPECT_NEAR(primPoint(p, i, 0).x, row.dashes.at(2 * i), 1e-4) << row.name << i;
            EXPECT_NEAR(primPoint(p, i, 1).x, row.dashes.at(2 * i + 1), 1e-4) << row.name << i;
        }
    }
}

// At 0.00005 long the line is dropped, and as it is the only entity, the import as a whole must
// report that nothing came in.
TEST_F(DxfTest, ShortLineIsSkipped)
{
    EXPECT_FALSE(import(dxfFile("0 LINE\n10 0\n20 0\n11 0.00005\n21 0\n")));
}

TEST_F(DxfTest, Circles)
{
    // The extrusion (0, 0, -1) looks at the drawing from behind, so the centre's x of 10 becomes
    // -10 while y and the radius stay. In the lost row the radius is given ahead of the centre,
    // and the expected outcome is no circle at all.
    const struct
    {
        const char *name;
        const char *entity;
        bool made;
        float x, y, r;
    } rows[] = {
        {"plain", "0 CIRCLE\n8 0\n10 10\n20 5\n40 2\n", true, 10, 5, 2},
        {"extrusion_mirrors_x", "0 CIRCLE\n10 10\n20 5\n40 2\n210 0\n220 0\n230 -1\n", true, -10, 5, 2},
        {"radius_before_centre_is_lost", "0 CIRCLE\n40 2\n10 10\n20 5\n", false, 0, 0, 0},
        {"tiny_radius", "0 CIRCLE\n10 10\n20 5\n40 0.000001\n", false, 0, 0, 0},
    };
    for (const auto &row : rows) {
        import(dxfFile(row.entity));
        // A row without a shape leaves an empty drawing, so the result is checked for null and the
        // leaves are not touched.
        if (!row.made) {
            EXPECT_EQ(result, nullptr) << row.name;
            continue;
        }
        ASSERT_EQ(leaves().size(), 1) << row.name;
        auto *e = static_cast<EllipseShape *>(leaves().first());
        ASSERT_EQ(e->type(), Shape::Kind_Ellipse);
        EXPECT_NEAR(centreOf(e).x, row.x, 1e-4) << row.name;
        EXPECT_NEAR(centreOf(e).y, row.y, 1e-4) << row.name;
        EXPECT_FLOAT_EQ(e->radiusX, row.r);
    }
}

TEST_F(DxfTest, ArcsSweepCounterClockwise)
{
    const struct
    {
        const char *name;
        const char *entity;
        // The first row gives -10 rather than the file's 350 so that the mean of both angles lies
        // inside the sweep: (-10 + 10) / 2 is 0, whereas (350 + 10) / 2 would be 180, the far side
        // of the circle. In the extrusion row 0 to 90 degrees is mirrored to 180 to 90, and the
        // ends are swapped to keep the arc counter-clockwise, so the path begins at 90.
        float from, to; // degrees about (0, 0), radius 10
        int segments;
    } rows[] = {
        {"through_zero", "0 ARC\n10 0\n20 0\n40 10\n50 350\n51 10\n", -10, 10, 1},
        {"half", "0 ARC\n10 0\n20 0\n40 10\n50 0\n51 180\n", 0, 180, 2},
        {"extrusion", "0 ARC\n10 0\n20 0\n40 10\n50 0\n51 90\n230 -1\n", 90, 180, 1},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(import(dxfFile(row.entity))) << row.name;
        PathShape *p = onlyPath(leaves());
        ASSERT_TRUE(p) << row.name;
        EXPECT_EQ(p->prims.size(), row.segments) << row.name;
        const QVector<Point2> pts = worldPoints(p);
        const float a = qDegreesToRadians(row.from), b = qDegreesToRadians(row.to);
        EXPECT_NEAR(pts.first().x, 10 * std::cos(a), 1e-3) << row.name;
        EXPECT_NEAR(pts.first().y, 10 * std::sin(a), 1e-3) << row.name;
        EXPECT_NEAR(pts.last().x, 10 * std::cos(b), 1e-3) << row.name;
        EXPECT_NEAR(pts.last().y, 10 * std::sin(b), 1e-3) << row.name;
        // The middle of the sweep lies on the circle, halfway between.
        const Point2 mid = primPoint(p, 0, row.segments == 1 ? 0.5f : 1.0f);
        // With one segment the middle of the sweep is that segment's t = 0.5; with two it is the
        // joint at the end of the first. For the half circle that is 90 degrees, the point (0,
        // 10).
        const float m = (a + b) / 2;
        EXPECT_NEAR(mid.x, 10 * std::cos(m), 1e-2) << row.name;
        EXPECT_NEAR(mid.y, 10 * std::sin(m), 1e-2) << row.name;
    }
}

TEST_F(DxfTest, Ellipses)
{
    // The major axis is a vector from the centre, (4, 0), and 40 is the ratio of minor to major,
    // so the radii are 4 and 4 * 0.5 = 2. Parameters from 0 to a full turn must give an ellipse
    // shape, not a path.
    ASSERT_TRUE(import(dxfFile("0 ELLIPSE\n10 5\n20 5\n11 4\n21 0\n40 0.5\n41 0\n42 6.2831855\n")));
    ASSERT_EQ(leaves().first()->type(), Shape::Kind_Ellipse);
    auto *e = static_cast<EllipseShape *>(leaves().first());
    EXPECT_FLOAT_EQ(e->radiusX, 4);
    EXPECT_FLOAT_EQ(e->radiusY, 2);
    EXPECT_NEAR(centreOf(e).x, 5, 1e-5);

    // A half ellipse turned 90 degrees: from (5, 9) over (3, 5) to (5, 1).
    ASSERT_TRUE(import(dxfFile("0 ELLIPSE\n10 5\n20 5\n11 0\n21 4\n40 0.5\n41 0\n42 3.14159265\n")));
    // An open range of parameters gives a path. Parameter 0 is the centre plus the major vector,
    // (5, 5) + (0, 4) = (5, 9). A quarter turn on, the minor half axis of 2 points to the left,
    // which gives (3, 5), the vertex where the two segments meet.
    PathShape *p = onlyPath(leaves());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->prims.size(), 2);
    const QVector<Point2> pts = worldPoints(p);
    EXPECT_NEAR(pts.first().x, 5, 1e-3);
    EXPECT_NEAR(pts.first().y, 9, 1e-3);
    EXPECT_NEAR(pts.at(1).x, 3, 1e-3);
    EXPECT_NEAR(pts.at(1).y, 5, 1e-3);
    EXPECT_NEAR(pts.last().x, 5, 1e-3);
    EXPECT_NEAR(pts.last().y, 1, 1e-3);
}

TEST_F(DxfTest, LwPolylines)
{
    // The closed square whose last vertex repeats the first.
    ASSERT_TRUE(import(dxfFile("0 LWPOLYLINE\n90 5\n70 1\n10 0\n20 0\n10 1\n20 0\n10 1\n20 1\n10 0\n20 1\n10 0\n20 0\n")));
    PathShape *p = onlyPath(leaves());
    ASSERT_TRUE(p);
    // Five vertices are written but four remain: the repeated one is merged, as keeping it would
    // add a closing edge of no length.
    EXPECT_EQ(p->verts.size(), 4);
    ASSERT_EQ(p->prims.size(), 4);
    // The closing edge must refer back to vertex 0 by index. A separate vertex at the same
    // position would look the same but leave the path open.
    EXPECT_EQ(p->prims.at(3).start, 3);
    EXPECT_EQ(p->prims.at(3).end, 0);
    EXPECT_TRUE(p->isClosed());
}

TEST_F(DxfTest, BulgesGiveHalfCircles)
{
    const struct
    {
        const char *name;
        const char *entity;
        // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees, and a
        // positive one runs counter-clockwise. From (0, 0) to (2, 0) that way passes below the
        // chord, at (1, -1). The extrusion mirrors x = -2 to 2 and turns the direction round, so a
        // bulge of 1 then passes above it.
        float midY; // the half circle over (0,0)-(2,0) passes (1, midY)
    } rows[] = {
        {"plus_one", "0 LWPOLYLINE\n10 0\n20 0\n42 1\n10 2\n20 0\n", -1},
        {"minus_one", "0 LWPOLYLINE\n10 0\n20 0\n42 -1\n10 2\n20 0\n", 1},
        {"extrusion_swaps", "0 LWPOLYLINE\n230 -1\n10 0\n20 0\n42 1\n10 -2\n20 0\n", 1},
        {"polyline_vertex", "0 POLYLINE\n70 0\n0 VERTEX\n10 0\n20 0\n42 1\n0 VERTEX\n10 2\n20 0\n0 SEQEND\n", -1},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(import(dxfFile(row.entity))) << row.name;
        PathShape *p = onlyPath(leaves());
        ASSERT_TRUE(p) << row.name;
        // A half circle comes as two segments, so the end of the first is the top or bottom of the
        // arc.
        ASSERT_EQ(p->prims.size(), 2) << row.name;
        const Point2 mid = primPoint(p, 0, 1);
        EXPECT_NEAR(mid.x, 1, 1e-3) << row.name;
        EXPECT_NEAR(mid.y, row.midY, 1e-3) << row.name;
        const Point2 quarter = primPoint(p, 0, 0.5f);
        // The chord's middle, (1, 0), is the centre and the radius is 1. Testing the distance
        // halfway along the first segment catches a path that has the right joints but straight or
        // badly curved pieces between them.
        EXPECT_NEAR(std::hypot(quarter.x - 1, quarter.y), 1, 1e-3) << row.name;
    }
}

TEST_F(DxfTest, PolylinesAndPolyfaces)
{
    ASSERT_TRUE(import(dxfFile("0 POLYLINE\n66 1\n70 1\n0 VERTEX\n10 0\n20 0\n0 VERTEX\n10 4\n20 0\n0 VERTEX\n10 4\n20 3\n"
                               "0 SEQEND\n0 CIRCLE\n10 0\n20 0\n40 1\n")));
    ASSERT_EQ(leaves().size(), 2);
    auto *p = static_cast<PathShape *>(leaves().first());
    // Three vertices with the closed flag (70 1) give three edges, the last one from the third
    // vertex back to the first. The circle after SEQEND must arrive as a leaf of its own.
    EXPECT_EQ(p->verts.size(), 3);
    EXPECT_EQ(p->prims.size(), 3);

    // A POLYLINE whose SEQEND is missing leaves the next entity alone.
    ASSERT_TRUE(import(dxfFile("0 POLYLINE\n70 0\n0 VERTEX\n10 0\n20 0\n0 VERTEX\n10 4\n20 0\n"
                               "0 CIRCLE\n10 9\n20 0\n40 1\n")));
    ASSERT_EQ(leaves().size(), 2);
    EXPECT_EQ(leaves().at(1)->type(), Shape::Kind_Ellipse);

    // One triangle face, its third edge hidden.
    ASSERT_TRUE(import(dxfFile("0 POLYLINE\n70 64\n71 3\n72 1\n0 VERTEX\n70 192\n10 0\n20 0\n0 VERTEX\n70 192\n10 4\n20 0\n"
                               "0 VERTEX\n70 192\n10 4\n20 3\n0 VERTEX\n70 128\n10 0\n20 0\n71 1\n72 2\n73 -3\n0 SEQEND\n")));
    p = onlyPath(leaves());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->prims.size(), 2);
    // Vertices flagged 192 carry positions, and the one flagged 128 is the face, whose 71 to 73
    // are vertex numbers counted from 1. A negative number hides the edge that starts there, so 1,
    // 2, -3 draws 1 to 2 and 2 to 3, but not 3 back to 1.
    const Point2 ends[][2] = {{{0, 0}, {4, 0}}, {{4, 0}, {4, 3}}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p->verts.at(p->prims.at(i).start).pos, ends[i][0]);
        EXPECT_EQ(p->verts.at(p->prims.at(i).end).pos, ends[i][1]);
    }

    // A face naming vertices that do not exist draws nothing.
    EXPECT_FALSE(import(dxfFile("0 POLYLINE\n70 64\n0 VERTEX\n70 192\n10 0\n20 0\n0 VERTEX\n70 128\n71 7\n72 9\n73 -12\n"
                                "0 SEQEND\n")));
}

TEST_F(DxfTest, Splines)
{
    // A single cubic Bezier written as a spline keeps its four points.
    ASSERT_TRUE(import(dxfFile("0 SPLINE\n70 8\n71 3\n72 8\n73 4\n40 0\n40 0\n40 0\n40 0\n40 1\n40 1\n40 1\n40 1\n"
                               "10 0\n20 0\n10 1\n20 3\n10 3\n20 3\n10 4\n20 0\n")));
    PathShape *p = onlyPath(leaves());
    ASSERT_TRUE(p);
    // Four control points of degree 3 with the knots 0 and 1 four times each are exactly one
    // Bezier segment. It must therefore come through as one cubic with its control points
    // unchanged, without sampling or fitting.
    ASSERT_EQ(p->prims.size(), 1);
    EXPECT_EQ(p->prims.at(0).kind, PathPrim::Cubic);
    const CubicBezier c = p->cubicOf(p->prims.at(0), p->worldTransform());
    EXPECT_EQ(c.p0, Point2(0, 0));
    EXPECT_EQ(c.p1, Point2(1, 3));
    EXPECT_EQ(c.p2, Point2(3, 3));
    EXPECT_EQ(c.p3, Point2(4, 0));

    // A rational quarter circle of radius 10 is sampled and fitted: every point on the circle.
    ASSERT_TRUE(import(dxfFile("0 SPLINE\n71 2\n40 0\n40 0\n40 0\n40 1\n40 1\n40 1\n10 10\n20 0\n41 1\n10 10\n20 10\n"
                               "41 0.70710678\n10 0\n20 10\n41 1\n")));
    p = onlyPath(leaves());
    ASSERT_TRUE(p);
    // The middle weight is the cosine of 45 degrees, which makes the degree 2 curve a true quarter
    // circle about the origin. If the weights were ignored, the curve would be a parabola that
    // leaves the circle between its ends.
    for (const Point2 &q : worldPoints(p))
        EXPECT_NEAR(std::hypot(q.x, q.y), 10, 0.01);
    // The vertices alone would not show a poor fit, so the middle of each segment is tested as
    // well, with twice the tolerance.
    for (int i = 0; i < p->prims.size(); ++i) {
        const Point2 q = primPoint(p, i, 0.5f);
        EXPECT_NEAR(std::hypot(q.x, q.y), 10, 0.02);
    }
}

// A spline that cannot be drawn is left out and named, never cut as whatever its numbers give.
TEST_F(DxfTest, UnusableSplinesAreLeftOutAndNamed)
{
    // A usable spline has exactly control points + degree + 1 knots. Four points of degree 3 need
    // 8, and the first two rows give 3 and 9; the uneven row gives 12 where 6 + 3 + 1 = 10 are
    // due. The degree 0 row has the matching 2 + 0 + 1 = 3 knots, so the count alone would let it
    // pass. In the small weights row, 2e-45 and 1.4142e-45 both round to the smallest float above
    // zero, about 1.4e-45, which turns their ratio of 0.707 into 1.
    const struct
    {
        const char *name;
        const char *entity;
    } rows[] = {
        {"fewer knots than control points + degree + 1",
         "0 SPLINE\n71 3\n40 0\n40 0\n40 1\n10 0\n20 0\n10 1\n20 3\n10 3\n20 3\n10 4\n20 0\n"},
        // The curve's range ran to the last knot, past the spans the points cover.
        {"one knot more than control points + degree + 1",
         "0 SPLINE\n71 3\n40 0\n40 1\n40 2\n40 3\n40 4\n40 5\n40 6\n40 7\n40 8\n"
         "10 0\n20 0\n10 1\n20 3\n10 3\n20 3\n10 4\n20 0\n"},
        {"uneven knots, two too many",
         "0 SPLINE\n71 3\n40 0\n40 0\n40 0\n40 0\n40 14.14\n40 24.14\n40 44.14\n40 56.5\n40 66.5\n40 66.5\n"
         "40 66.5\n40 66.5\n10 0\n20 0\n10 10\n20 0\n10 20\n20 10\n10 40\n20 10\n10 60\n20 20\n10 70\n20 20\n"},
        {"degree 0", "0 SPLINE\n71 0\n40 0\n40 1\n40 2\n10 0\n20 0\n10 1\n20 3\n"},
        {"no control points", "0 SPLINE\n71 3\n40 0\n40 0\n40 0\n40 0\n40 1\n40 1\n40 1\n40 1\n"},
        {"a huge degree", "0 SPLINE\n71 2000000000\n40 0\n40 1\n10 0\n20 0\n10 1\n20 3\n"},
        {"a weight of 0",
         "0 SPLINE\n71 2\n40 0\n40 0\n40 0\n40 1\n40 1\n40 1\n10 10\n20 0\n41 1\n10 10\n20 10\n41 0\n10 0\n"
         "20 10\n41 1\n"},
        // The quarter circle of Splines with its weights scaled down: the same curve, but
        // weights this small lose their ratio in the evaluation (points off the circle, or no
        // number at all), which would be cut far from the points the file gives.
        {"weights too small to weigh",
         "0 SPLINE\n71 2\n40 0\n40 0\n40 0\n40 1\n40 1\n40 1\n10 10\n20 0\n41 2e-45\n10 10\n20 10\n"
         "41 1.4142e-45\n10 0\n20 10\n41 2e-45\n"},
        {"weights that vanish",
         "0 SPLINE\n71 2\n40 0\n40 0\n40 0\n40 1\n40 1\n40 1\n10 10\n20 0\n41 1e-300\n10 10\n20 10\n"
         "41 0.7e-300\n10 0\n20 10\n41 1e-300\n"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(import(dxfFile(r.entity)));
        // The spline is the only entity, so the reason has to appear in the message for an empty
        // import. Each row expects a count of 1, which also means that the count must not carry
        // over from the import before.
        EXPECT_EQ(translator->nullMessage, QStringLiteral("The drawing holds nothing that can be imported. Entities "
                                                          "that could not be drawn were left out: SPLINE (1)."));
    }

    // Beside a line, the spline is named in the notes of a drawing imported in part.
    ASSERT_TRUE(import(dxfFile("0 LINE\n10 0\n20 0\n11 10\n21 0\n0 SPLINE\n71 3\n40 0\n40 1\n40 2\n40 3\n40 4\n"
                               "40 5\n40 6\n40 7\n40 8\n10 0\n20 0\n10 1\n20 3\n10 3\n20 3\n10 4\n20 0\n")));
    // The line survives, so the import succeeds and the same sentence moves from nullMessage to
    // importNotes.
    EXPECT_EQ(leaves().size(), 1);
    EXPECT_EQ(translator->importNotes,
              QStringList{QStringLiteral("Entities that could not be drawn were left out: SPLINE (1).")});
}

TEST_F(DxfTest, DimensionsKeepTheirLayerForTheNextEntity)
{
    // The circle has no colour of its own. The dimension draws nothing, yet its colour 1 (red)
    // must carry over to the entity after it.
    ASSERT_TRUE(import(dxfFile("0 DIMENSION\n62 1\n10 0\n20 0\n1 12.5\n0 CIRCLE\n10 0\n20 0\n40 1\n")));
    ASSERT_EQ(leaves().size(), 1);
    EXPECT_EQ(colourOf(leaves().first()), QColor(255, 0, 0));
}

TEST_F(DxfTest, BlockInsertPlacesTheBaseOnTheInsertionPoint)
{
    // The circle sits at (12, 10) and the base at (10, 10), so only the offset (2, 0) matters.
    // Turned by 90 degrees it becomes (0, 2), giving (100, 2); mirrored it is (-2, 0), giving (98,
    // 0); scaled by 3 it is (6, 0). Leaving out the base, or subtracting it after the turn or
    // scale, would miss these points.
    const char blocks[] = "0 BLOCK\n2 B\n10 10\n20 10\n0 CIRCLE\n10 12\n20 10\n40 1\n0 ENDBLK\n";
    const struct
    {
        const char *name;
        const char *insert;
        float x, y;
    } rows[] = {
        {"turned", "0 INSERT\n2 B\n10 100\n20 0\n50 90\n", 100, 2},
        {"mirrored", "0 INSERT\n2 B\n10 100\n20 0\n41 -1\n42 1\n", 98, 0},
        {"scaled", "0 INSERT\n2 B\n10 0\n20 0\n41 3\n42 3\n", 6, 0},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(import(dxfFile(row.insert, nullptr, nullptr, blocks))) << row.name;
        ASSERT_EQ(leaves().size(), 1) << row.name;
        EXPECT_NEAR(centreOf(leaves().first()).x, row.x, 1e-4) << row.name;
        EXPECT_NEAR(centreOf(leaves().first()).y, row.y, 1e-4) << row.name;
    }
}

TEST_F(DxfTest, BlocksInsertBlocksDefinedLater)
{
    // A inserts B before B is defined, so the insert can't be resolved while A is being read and
    // has to wait until the blocks are known.
    const char blocks[] = "0 BLOCK\n2 A\n0 LINE\n62 1\n10 0\n20 0\n11 1\n21 0\n0 INSERT\n2 B\n10 10\n20 0\n0 ENDBLK\n"
                          "0 BLOCK\n2 B\n0 CIRCLE\n62 5\n10 0\n20 0\n40 1\n0 ENDBLK\n";
    ASSERT_TRUE(import(dxfFile("0 INSERT\n2 A\n10 0\n20 100\n0 INSERT\n2 A\n10 0\n20 200\n", nullptr, nullptr, blocks)));
    const QVector<Shape *> shapes = leaves();
    // Each insert of A gives its line and then B's circle, so the circles are at 1 and 3. Their
    // centres add both offsets: (10, 0) from the insert inside A and the (0, 100) or (0, 200) of
    // the outer one.
    ASSERT_EQ(shapes.size(), 4);
    EXPECT_EQ(shapes.at(1)->type(), Shape::Kind_Ellipse);
    EXPECT_NEAR(centreOf(shapes.at(1)).x, 10, 1e-4);
    EXPECT_NEAR(centreOf(shapes.at(3)).y, 200, 1e-4);
    // The copies keep the colours of the block's shapes.
    EXPECT_EQ(colourOf(shapes.at(0)), QColor(255, 0, 0));
    EXPECT_EQ(colourOf(shapes.at(3)), QColor(0, 0, 255));
    // A forward reference is normal and must not be reported as a circular one.
    EXPECT_TRUE(translator->messages.isEmpty());
}

TEST_F(DxfTest, CircularInsertsAreDroppedWithAMessage)
{
    const char blocks[] = "0 BLOCK\n2 A\n0 CIRCLE\n10 0\n20 0\n40 1\n0 INSERT\n2 A\n10 5\n20 0\n0 ENDBLK\n";
    ASSERT_TRUE(import(dxfFile("0 INSERT\n2 A\n10 0\n20 0\n", nullptr, nullptr, blocks)));
    // Only the insert of A within itself is dropped. The block's own circle stays usable, so the
    // outer insert still draws it.
    EXPECT_EQ(leaves().size(), 1);
    EXPECT_TRUE(translator->messages.contains("Not all block insert references could be fixed - possible circular?"));
    EXPECT_TRUE(translator->messages.contains("=> A"));
}

TEST_F(DxfTest, UnresolvableInsertsSpreadToWhatNeedsThem)
{
    // C is not defined anywhere, so A keeps an insert that can't be resolved, and D in turn
    // depends on A.
    const char blocks[] = "0 BLOCK\n2 A\n0 CIRCLE\n10 0\n20 0\n40 1\n0 INSERT\n2 C\n0 ENDBLK\n"
                          "0 BLOCK\n2 D\n0 LINE\n10 0\n20 0\n11 1\n21 0\n0 INSERT\n2 A\n0 ENDBLK\n";
    ASSERT_TRUE(import(dxfFile("0 INSERT\n2 D\n10 0\n20 0\n0 INSERT\n2 A\n10 0\n20 0\n", nullptr, nullptr, blocks)));
    const QVector<Shape *> shapes = leaves();
    // D gives only its line, because its insert of the unresolved A is dropped too; A inserted
    // directly still gives its circle. Had D received A's content, there would be three shapes.
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_EQ(shapes.at(0)->type(), Shape::Kind_Path);
    EXPECT_EQ(shapes.at(1)->type(), Shape::Kind_Ellipse);
}

TEST_F(DxfTest, BadBlocksAreDropped)
{
    const char blocks[] = "0 CIRCLE\n10 50\n20 0\n40 1\n"           // outside any block
                          "0 BLOCK\n10 0\n20 0\n0 CIRCLE\n10 60\n20 0\n40 1\n0 ENDBLK\n" // no name
                          "0 BLOCK\n2 EMPTY\n0 ENDBLK\n"
                          "0 BLOCK\n2 OPEN\n0 CIRCLE\n10 0\n20 0\n40 1\n";
    ASSERT_TRUE(import(dxfFile("0 INSERT\n2 EMPTY\n0 INSERT\n2 OPEN\n0 INSERT\n2 NONE\n0 CIRCLE\n10 1\n20 1\n40 1\n",
                               nullptr, nullptr, blocks)));
    EXPECT_EQ(leaves().size(), 1);
    // Not one of these may be kept as a block: shapes outside any block, a block without a name,
    // one without shapes and one that is never ended. Inserts naming them draw nothing, which
    // leaves the circle among the entities.
    EXPECT_TRUE(translator->blocks.isEmpty());
}

} // namespace
