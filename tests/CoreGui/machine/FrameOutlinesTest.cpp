/*
 * Builds small designs, passes them to setShapes() and compares the resulting outline lists point
 * by point. Paths are put in nearest-neighbour order from (0, 0), and the lists are stored without
 * the design's move offset. selectOutline() then picks one list for the given options, and
 * toContours() splits a list at its jumps and adds the offset back. Further cases cover groups,
 * paths in several pieces, temporary shapes, cylinders and bitmaps.
 */
#include "FrameOutlines.h"

#include "BitmapShape.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "RecordingGalvoProtocol.h"
#include "../model/PolylineFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where FrameOutlines lives. Inside the unnamed namespace it would not be found, and failures
// would print raw bytes.
void PrintTo(const FrameOutlines::Point &p, std::ostream *os)
{
    *os << (p.jump ? "jump " : "") << "(" << p.pos.x << ", " << p.pos.y << ")";
}

namespace {

using List = FrameOutlines::List;
using Contours = QVector<QVector<Point2>>;
// A traced point: the implicit conversion from Point2 leaves the jump flag off.
FrameOutlines::Point P(float x, float y)
{
    return Point2(x, y);
}
FrameOutlines::Point J(float x, float y)
{
    return FrameOutlines::jump(Point2(x, y));
}

// Shapes of a design the outlines read; cut layers of type 0 (line) or 5 (tool).
struct Design
{
    // The vector holds pointers, so a returned layer stays valid when later layers make the vector
    // grow.
    CutSetting *layer(int type)
    {
        layers.emplace_back(std::make_unique<CutSetting>());
        layers.back()->subLayers[0].type = type;
        return layers.back().get();
    }
    // Takes ownership and overwrites the shape's setting, with null when none is given. Members of
    // a group must therefore get their layer separately.
    Shape *own(Shape *s, CutSetting *setting = nullptr)
    {
        s->cutSetting = setting;
        owned.emplace_back(s);
        return s;
    }
    // Declared before the shapes, so the settings outlive the shapes that point to them.
    std::vector<std::unique_ptr<CutSetting>> layers;
    std::vector<std::unique_ptr<Shape>> owned;
};

// Square A (10, 10) side 10 with square C (12, 12) side 4 inside it, and square B (30, 10)
// side 10 on a tool layer. From (0, 0): A (distance² 200), then from A's end (10, 10): C (8),
// then B.
struct ThreeSquares : Design
{
    // The squares go in as B, C, A, the reverse of the expected framing order, so a list that
    // merely kept the input order would fail.
    ThreeSquares()
    {
        CutSetting *line = layer(0);
        shapes = {own(makeSquare(30, 10, 10), layer(5)), own(makeSquare(12, 12, 4), line),
                  own(makeSquare(10, 10, 10), line)};
        outlines.setShapes(shapes, {}, nullptr, nullptr, Point2());
    }
    QVector<Shape *> shapes;
    FrameOutlines outlines;
};

// A closed square takes five points: a jump to the lower left corner, three corners, and the first
// corner again as a traced point.
const List squareA = {J(10, 10), P(20, 10), P(20, 20), P(10, 20), P(10, 10)};
const List squareB = {J(30, 10), P(40, 10), P(40, 20), P(30, 20), P(30, 10)};
const List squareC = {J(12, 12), P(16, 12), P(16, 16), P(12, 16), P(12, 12)};

} // namespace

TEST(FrameOutlines, TheSevenListsOfThreeSquares)
{
    ThreeSquares d;
    ASSERT_EQ(d.outlines.framedPaths.size(), 3);
    // C lies inside A, so boxes and outer contours leave it out and only "all contours" has it,
    // between A and B. The tool list holds only B and, unlike the others, repeats the jump's
    // position as its first traced point, which gives six points instead of five.
    const struct
    {
        const char *name;
        const List &actual;
        List expected;
    } rows[] = {
        {"bounds", d.outlines.boundsOutline, {P(10, 10), P(40, 10), P(40, 20), P(10, 20)}},
        {"boxes", d.outlines.boxesOutline, squareA + squareB},
        {"outer contours", d.outlines.outerContours, squareA + squareB},
        {"all contours", d.outlines.allContours, squareA + squareC + squareB},
        {"tool contours", d.outlines.toolContours, {J(30, 10), P(30, 10), P(40, 10), P(40, 20), P(30, 20), P(30, 10)}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;

    // The job hull: the four outer corners, no jump; each own hull starts with a jump and ends
    // where it began.
    for (const FrameOutlines::Point &p : d.outlines.jobHullOutline) {
        EXPECT_FALSE(p.jump);
        EXPECT_TRUE(p == P(10, 10) || p == P(40, 10) || p == P(40, 20) || p == P(10, 20)) << p.pos.x << p.pos.y;
    }
    // A minimum rather than an exact count, as the hull may repeat a corner to close itself.
    EXPECT_GE(d.outlines.jobHullOutline.size(), 4);
    const List &hulls = d.outlines.hullsOutline;
    int jumps = 0;
    for (int i = 0; i < hulls.size(); ++i)
        if (hulls.at(i).jump) {
            ++jumps;
            // A hull's jump is followed by a traced point at the same place, so a jump is never
            // the last entry and i + 1 stays in range.
            EXPECT_EQ(hulls.at(i).pos, hulls.at(i + 1).pos);
            EXPECT_FALSE(hulls.at(i + 1).jump);
        }
    EXPECT_EQ(jumps, 2) << "one hull per outermost square";
    EXPECT_EQ(d.outlines.unionBounds, Rect2(10, 10, 30, 10));
    // Top level refers to grouping, not position: C counts although it lies inside A.
    EXPECT_EQ(d.outlines.topLevelShapes.size(), 3);
}

TEST(FrameOutlines, ListsAreStoredShiftedBackByTheMoveOffset)
{
    ThreeSquares d;
    // Recomputes the lists from the shapes already set. The offset is subtracted, so corner (10,
    // 10) is stored as (10 - 5, 10 - 2) = (5, 8).
    d.outlines.computeOutlines(Point2(5, 2));
    EXPECT_EQ(d.outlines.boundsOutline, (List{P(5, 8), P(35, 8), P(35, 18), P(5, 18)}));
    // A jump moves the same way: the jump to (10, 10) becomes one to (5, 8).
    EXPECT_EQ(d.outlines.boxesOutline.first(), J(5, 8));
    // Sent with the offset, the list lands where the shapes are.
    const auto contours = FrameOutlines::toContours(d.outlines.boxesOutline, Point2(5, 2));
    ASSERT_EQ(contours.size(), 2);
    EXPECT_EQ(contours.first(), (QVector<Point2>{{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}}));
}

// A jump is its flag, never the sign of its coordinates: a jump to x 0 stayed a traced line
// down to the negated y, and a traced point left of x 0 (a rotary wraps X) started a contour.
TEST(FrameOutlines, ShiftAndContoursOfAPointListAtAndAcrossZero)
{
    // Each row shifts a list in place and then splits it with a send offset. In the first row P(1,
    // 2) shifted by (10, 20) is (11, 22), and the send offset (1, 1) makes it (12, 23). That list
    // starts without a jump, yet its first point still opens a contour. An empty list gives no
    // contours, not one empty contour.
    const struct
    {
        const char *name;
        List list;
        Point2 shift;
        List shifted;
        Point2 sendOffset;
        Contours contours;
    } rows[] = {
        {"plain and jump points", {P(1, 2), J(3, 4), P(5, 6)}, {10, 20}, {P(11, 22), J(13, 24), P(15, 26)},
         {1, 1}, {{{12, 23}}, {{14, 25}, {16, 27}}}},
        {"a jump to x 0 and to the origin",
         {J(0, 0), P(20, 0), J(0, 30), P(20, 30)}, {}, {J(0, 0), P(20, 0), J(0, 30), P(20, 30)},
         {}, {{{0, 0}, {20, 0}}, {{0, 30}, {20, 30}}}},
        {"a shift onto x 0", {J(5, 10), P(5, 20), J(25, 10), P(25, 20)}, {-5, 0},
         {J(0, 10), P(0, 20), J(20, 10), P(20, 20)}, {}, {{{0, 10}, {0, 20}}, {{20, 10}, {20, 20}}}},
        {"a shift across x 0 and y 0", {J(2, 3), P(12, 3), P(12, 13), J(30, 3), P(40, 3)}, {-7, -5},
         {J(-5, -2), P(5, -2), P(5, 8), J(23, -2), P(33, -2)}, {7, 5},
         {{{2, 3}, {12, 3}, {12, 13}}, {{30, 3}, {40, 3}}}},
        {"traced points left of x 0", {J(-40, 10), P(-20, 10), P(-20, 20), J(-10, 10), P(-5, 10)}, {},
         {J(-40, 10), P(-20, 10), P(-20, 20), J(-10, 10), P(-5, 10)}, {},
         {{{-40, 10}, {-20, 10}, {-20, 20}}, {{-10, 10}, {-5, 10}}}},
        {"empty", {}, {3, 4}, {}, {}, {}},
    };
    for (const auto &row : rows) {
        // shiftOutline() changes its argument, so it works on a copy and the row stays const.
        List list = row.list;
        FrameOutlines::shiftOutline(list, row.shift);
        EXPECT_EQ(list, row.shifted) << row.name;
        EXPECT_EQ(FrameOutlines::toContours(list, row.sendOffset), row.contours) << row.name;
    }
}

// The outlines of designs that touch x 0 or, on a rotary that wraps X, lie left of it: each
// outline kind jumps to every path's real corner and traces no point of another sign.
TEST(FrameOutlines, DesignsAtAndLeftOfXZeroKeepTheirJumps)
{
    const struct
    {
        const char *name;
        Point2 a, b; // lower left corners of two 20 mm squares, a framed first
        Point2 moveOffset; // the offset the shapes carry: the lists are kept without it
    } rows[] = {
        {"at the origin and above it on x 0", {0, 0}, {0, 30}, {}},
        {"left of x 0 on a rotary", {-25, 5}, {-60, 5}, {}},
        {"moved 5 right from x 0", {5, 0}, {5, 30}, {5, 0}},
    };
    for (const auto &row : rows) {
        Design d;
        CutSetting *line = d.layer(0);
        Shape *a = d.own(makeSquare(row.a.x, row.a.y, 20), line);
        Shape *b = d.own(makeSquare(row.b.x, row.b.y, 20), line);
        FrameOutlines outlines;
        outlines.setShapes({a, b}, {}, nullptr, nullptr, row.moveOffset);
        // The corners as the lists hold them. In the third row a lies at x 5 with an offset of 5,
        // so its jump is stored at x 0 even though the shape itself does not touch it.
        const Point2 a0 = row.a - row.moveOffset, b0 = row.b - row.moveOffset;
        const auto box = [](Point2 c) {
            return List{FrameOutlines::jump(c), c + Point2(20, 0), c + Point2(20, 20), c + Point2(0, 20), c};
        };
        EXPECT_EQ(outlines.boxesOutline, box(a0) + box(b0)) << row.name;
        // Two squares of five points each.
        EXPECT_EQ(outlines.outerContours.size(), 10) << row.name;
        // Only the bounds of these contours are compared, so the test does not depend on the
        // corner a contour starts from or on repeated points.
        for (const List *list : {&outlines.hullsOutline, &outlines.outerContours, &outlines.allContours}) {
            const Contours contours = FrameOutlines::toContours(*list, row.moveOffset);
            // Protects the indexing below. ASSERT would leave the whole test, while this records
            // the failure and goes on with the next list.
            if (contours.size() != 2) {
                ADD_FAILURE() << row.name << ": " << contours.size() << " contours";
                continue;
            }
            for (int k = 0; k < 2; ++k) {
                const Point2 corner = k == 0 ? row.a : row.b;
                // Starts from the contour's own first point, so that (0, 0) is not drawn into the
                // bounds of a square elsewhere.
                Rect2 bounds(contours[k].first());
                for (Point2 p : contours[k])
                    bounds.include(p);
                EXPECT_EQ(bounds, Rect2(corner.x, corner.y, 20, 20)) << row.name << " contour " << k;
            }
        }
    }
}

TEST(FrameOutlines, NearestNeighbourOrderKeepsTiesInOrder)
{
    // Two lines whose starts both lie 10 mm from (0, 0), and one nearer to the end of either.
    const struct
    {
        const char *name;
        QVector<int> input;    // indices into the lines below
        QVector<int> expected; // framing order
    } rows[] = {
        {"tie keeps the first", {0, 1}, {0, 1}},
        {"tie keeps the first, reversed", {1, 0}, {1, 0}},
        {"nearest to the first line's end comes next", {0, 1, 2}, {0, 2, 1}},
        {"nearest start first", {2, 1, 0}, {1, 0, 2}},
    };
    for (const auto &row : rows) {
        Design d;
        CutSetting *line = d.layer(0);
        // 0: (0, 10) to (0, 30); 1: (10, 0) to (30, 0); 2: (1, 31) to (1, 40).
        Shape *lines[] = {d.own(makePolyline({{0, 10}, {0, 30}}), line),
                          d.own(makePolyline({{10, 0}, {30, 0}}), line),
                          d.own(makePolyline({{1, 31}, {1, 40}}), line)};
        QVector<Shape *> shapes;
        for (int i : row.input)
            shapes << lines[i];
        FrameOutlines outlines;
        outlines.setShapes(shapes, {}, nullptr, nullptr, Point2());
        QVector<int> order;
        for (PathShape *p : outlines.framedPaths) {
            // Framed paths need not be the input shapes themselves, since one shape can yield
            // several. They are recognised by their first vertex, which differs for each line.
            const Point2 s = p->verts.at(0).pos;
            order << (s == Point2(0, 10) ? 0 : s == Point2(10, 0) ? 1 : 2);
        }
        EXPECT_EQ(order, row.expected) << row.name;
    }
}

TEST(FrameOutlines, SelectedOutlineFollowsTheOptions)
{
    ThreeSquares d;
    const FrameOutlines &o = d.outlines;
    // With toolOnly set, modes 1 to 3 all give the tool contours, whatever the other flags say.
    // Modes 0 and 4 give null, so a caller has to check the result before using it.
    const struct
    {
        int mode;
        bool individually, outsideOnly, toolOnly;
        const List *expected;
    } rows[] = {
        {1, true, false, false, &o.boxesOutline},   {1, false, false, false, &o.boundsOutline},
        {2, true, false, false, &o.hullsOutline},   {2, false, false, false, &o.jobHullOutline},
        {3, false, true, false, &o.outerContours},  {3, true, false, false, &o.allContours},
        {1, true, true, true, &o.toolContours},     {2, false, false, true, &o.toolContours},
        {3, false, false, true, &o.toolContours},   {0, true, true, false, nullptr},
        {4, false, false, false, nullptr},
    };
    for (const auto &row : rows) {
        FrameOutlines::Options opt;
        opt.mode = row.mode;
        opt.individually = row.individually;
        opt.outsideOnly = row.outsideOnly;
        opt.toolLayersOnly = row.toolOnly;
        // Compares addresses, not contents: for these squares boxesOutline and outerContours hold
        // equal points, and a mix-up would otherwise go unnoticed.
        EXPECT_EQ(o.selectOutline(opt), row.expected) << row.mode << row.individually << row.outsideOnly << row.toolOnly;
    }
}

TEST(FrameOutlines, NestedSquaresInAGroupOutsideOnlyFramesTheOuter)
{
    Design d;
    CutSetting *line = d.layer(0);
    auto *group = static_cast<GroupShape *>(d.own(new GroupShape));
    group->addChild(makeSquare(10, 10, 20), false);
    group->addChild(makeSquare(15, 15, 5), false);
    // own() left the group without a setting, so the line layer is set on each member.
    for (Shape *m = group->firstChild(); m; m = m->nextShape())
        m->cutSetting = line;
    FrameOutlines outlines;
    outlines.setShapes({group}, {}, nullptr, nullptr, Point2());
    FrameOutlines::Options contour;
    contour.mode = FrameOutlines::Mode_Contour;
    contour.outsideOnly = true;
    EXPECT_EQ(*outlines.selectOutline(contour), (List{J(10, 10), P(30, 10), P(30, 30), P(10, 30), P(10, 10)}));
    contour.outsideOnly = false;
    EXPECT_EQ(outlines.selectOutline(contour)->size(), 10) << "both squares";
    // The group itself is listed, not its members, although framing works on the paths inside it.
    EXPECT_EQ(outlines.topLevelShapes, QVector<Shape *>{group});
}

TEST(FrameOutlines, APathOfSeparatePiecesIsFramedPieceByPiece)
{
    Design d;
    auto *path = new PathShape;
    QVector<PathVertex> &v = path->verts.edit();
    v << PathVertex(Point2(0, 0)) << PathVertex(Point2(10, 0)) << PathVertex(Point2(50, 0)) << PathVertex(Point2(60, 0));
    // The primitives join vertices 0-1 and 2-3. Nothing joins 1 to 2, so the stretch from x 10 to
    // x 50 is a gap to be jumped, not traced.
    path->prims.edit() << PathPrim{PathPrim::Line, 0, 1} << PathPrim{PathPrim::Line, 2, 3};
    path->invalidate();
    d.own(path, d.layer(0));
    FrameOutlines outlines;
    outlines.setShapes({path}, {}, nullptr, nullptr, Point2());
    EXPECT_EQ(outlines.framedPaths.size(), 2);
    // An open line is traced out and back to its start, so each piece takes three points.
    EXPECT_EQ(outlines.allContours, (List{J(0, 0), P(10, 0), P(0, 0), J(50, 0), P(60, 0), P(50, 0)}));
}

TEST(FrameOutlines, TemporaryShapesAreFramedButNotTransformed)
{
    Design d;
    Shape *kept = d.own(makeSquare(10, 10, 5), d.layer(0));
    Shape *generated = d.own(makeSquare(30, 10, 5), d.layer(0));
    FrameOutlines outlines;
    // The second argument names the temporary shapes. They must be in the first list too in order
    // to be framed, and are then left out of topLevelShapes.
    outlines.setShapes({kept, generated}, {generated}, nullptr, nullptr, Point2());
    EXPECT_EQ(outlines.framedPaths.size(), 2);
    EXPECT_EQ(outlines.topLevelShapes, QVector<Shape *>{kept});
}

TEST(FrameOutlines, AJobWiderThanTheCylinderIsClippedToTheValidSpanThenWarped)
{
    Design d;
    Shape *wide = d.own(makePolyline({{0, 50}, {100, 50}}), d.layer(0));
    RecordingGalvoProtocol device;
    FrameOutlines flat;
    // The control case: the same device with its cylinder still off leaves the line starting at x
    // 0.
    flat.setShapes({wide}, {}, &device, nullptr, Point2());
    ASSERT_EQ(flat.boundsOutline.first().pos.x, 0.0f);

    // A 20 mm cylinder is about 62.8 mm around, so a 100 mm line cannot fit on it. These values
    // are set before the second setShapes(), which reads them from the device.
    device.cylinderOn = true;
    device.cylinderDiameter = 20.0f;
    device.cylinderFocus = 100.0f;
    FrameOutlines curved;
    curved.setShapes({wide}, {}, &device, nullptr, Point2());
    ASSERT_TRUE(curved.cylinderWarp);
    // Without a remaining path the bounds checked below would say nothing about clipping.
    ASSERT_FALSE(curved.framedPaths.isEmpty());
    const Rect2 b = curved.unionBounds;
    // The beam reaches less than the 100 mm around a 20 mm cylinder: both ends are cut off.
    EXPECT_GT(b.x, 0.0f);
    EXPECT_LT(b.right(), 100.0f);
    EXPECT_GT(b.width, 0.0f);
}

TEST(FrameOutlines, ANegativeBitmapWithImageBoundsIsOutlinedRoundItsLightContent)
{
    // 100 x 60 px at 1 px per mm, placed over (0, 0)-(100, 60): black with a white block over
    // the pixel columns 20 to 59 and rows 10 to 29, which on the page is x 20-60, y 30-50.
    QImage img(100, 60, QImage::Format_Grayscale8);
    // Black everywhere first; the loops below then paint the white block. Image rows count
    // downwards, so row 10 has its upper edge at y 60 - 10 = 50 and row 29 its lower edge at y 60
    // - 30 = 30.
    img.fill(0);
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 60; ++x)
            img.scanLine(y)[x] = 255;
    img.setDotsPerMeterX(1000);
    img.setDotsPerMeterY(1000);
    const struct
    {
        const char *name;
        bool negative, imageBounds;
        Rect2 framed;
    } rows[] = {
        {"negative, image bounds: the light block", true, true, Rect2(20, 30, 40, 20)},
        {"image bounds off: the rectangle", true, false, Rect2(0, 0, 100, 60)},
        {"not negative: the dark surround spans the picture", false, true, Rect2(0, 0, 100, 60)},
    };
    for (const auto &row : rows) {
        Design d;
        CutSetting *layer = d.layer(4);
        layer->negative = row.negative;
        auto *bitmap = new BitmapShape;
        ASSERT_TRUE(bitmap->setImage(img, false, false, false));
        // The bitmap is placed by its centre: (50, 30) puts the 100 x 60 mm picture's lower left
        // corner at (0, 0).
        bitmap->transform = Transform2::fromTranslation(Point2(50, 30));
        bitmap->invalidate();
        d.own(bitmap, layer);
        FrameOutlines outlines;
        outlines.imageBounds = row.imageBounds;
        outlines.setShapes({bitmap}, {}, nullptr, nullptr, Point2());
        ASSERT_FALSE(outlines.framedPaths.isEmpty()) << row.name;
        const Rect2 b = outlines.unionBounds;
        // At 1 mm per pixel this allows an edge to be off by about half a pixel. Width and height
        // depend on two edges, so their tolerance is twice as large.
        EXPECT_NEAR(b.x, row.framed.x, 0.6f) << row.name;
        EXPECT_NEAR(b.y, row.framed.y, 0.6f) << row.name;
        EXPECT_NEAR(b.width, row.framed.width, 1.2f) << row.name;
        EXPECT_NEAR(b.height, row.framed.height, 1.2f) << row.name;
    }
}
