// SVG drawings read into shapes: sizes, viewports, path data, colours, groups and bad input.
#include "SVGTranslator.h"

#include "BitmapShape.h"
#include "EllipseShape.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "DialogScript.h"
#include "MessageBoxes.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"
#include "RectShape.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <memory>

namespace {

// Collects the message boxes in place of the user.
class CollectMessages
{
public:
    // The last box shown since the last clear, through the program's dialog seam.
    void clear() { from = script ? script->questions().size() : 0; }
    const DialogScript::Question *last() const
    {
        return script && script->questions().size() > from ? &script->questions().last() : nullptr;
    }
    QString shownTitle() const { return last() ? last()->title : QString(); }
    QString shownText() const { return last() ? last()->text : QString(); }
    int shownPicture() const { return last() ? last()->picture : MessagePicture_None; }
    std::unique_ptr<DialogScript> script;
    int from = 0;
};

class SvgImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        prefs->looseColorMatch = false;
        prefs->matchToolLayerColors = false;
        GlobalPrefs = prefs.get();
        buildLayerLists();
        messages.script = std::make_unique<DialogScript>();
    }
    void TearDown() override
    {
        messages.script.reset();
        freeLayerLists();
        GlobalPrefs = nullptr;
    }

    // Imports the text; errors are collected instead of shown.
    std::unique_ptr<Shape> import(const QByteArray &svg)
    {
        translator = std::make_unique<SVGTranslator>();
        translator->setPrefs(prefs.get());
        return std::unique_ptr<Shape>(translator->importShapes(svg.constData(), svg.size()));
    }
    static QVector<Shape *> leaves(Shape *s)
    {
        if (!s)
            return {};
        if (s->type() == Shape::Kind_Group)
            return static_cast<GroupShape *>(s)->leafShapes();
        return {s};
    }
    static QVector<Point2> points(Shape *s)
    {
        QVector<Point2> out;
        for (Shape *leaf : leaves(s)) {
            if (leaf->type() == Shape::Kind_Path) {
                for (const PathVertex &v : static_cast<PathShape *>(leaf)->verts)
                    out.append(v.pos);
            } else if (std::unique_ptr<PathShape> flat{leaf->makePath(0.001f, Transform2())}) {
                for (const PathVertex &v : flat->verts)
                    out.append(v.pos);
            }
        }
        return out;
    }
    // Width and height of every vertex of the tree.
    static Point2 extent(Shape *s)
    {
        const QVector<Point2> pts = points(s);
        if (pts.isEmpty())
            return Point2(-1, -1);
        float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
        for (Point2 p : pts) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        return Point2(x1 - x0, y1 - y0);
    }
    // The one shape of an import.
    static PathShape *single(Shape *tree)
    {
        auto *g = static_cast<GroupShape *>(tree);
        return g && g->childCount() == 1 && g->firstChild()->type() == Shape::Kind_Path
                   ? static_cast<PathShape *>(g->firstChild())
                   : nullptr;
    }
    // A document; without attributes a page of one millimetre per user unit.
    static QByteArray doc(const QByteArray &attributes, const QByteArray &body)
    {
        return bareDoc(attributes.isEmpty() ? QByteArray("width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\"")
                                            : attributes,
                       body);
    }
    static QByteArray bareDoc(const QByteArray &attributes, const QByteArray &body)
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes + ">" + body + "</svg>";
    }

    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<SVGTranslator> translator;
    CollectMessages messages;
};

} // namespace

TEST_F(SvgImport, TwoByOneInchRectangleInTheUnitsEditorsWrite)
{
    struct Case { const char *root; const char *rect; float w96, h96, w72, h72; };
    const Case cases[] = {
        {"width=\"793.7008\" height=\"1122.5197\" viewBox=\"0 0 793.7008 1122.5197\"",
         "width=\"192\" height=\"96\"", 50.8f, 25.4f, 67.733f, 33.867f},
        {"width=\"744.09448\" height=\"1052.3622\"", "width=\"180\" height=\"90\"", 47.625f, 23.8125f, 63.5f, 31.75f},
        {"width=\"595.28px\" height=\"841.89px\" viewBox=\"0 0 595.28 841.89\"", "width=\"144\" height=\"72\"", 38.1f,
         19.05f, 50.8f, 25.4f},
        {"width=\"210mm\" height=\"297mm\" viewBox=\"0 0 793.7008 1122.5197\"", "width=\"192\" height=\"96\"", 50.8f,
         25.4f, 50.8f, 25.4f},
        {"width=\"210mm\" height=\"297mm\" viewBox=\"0 0 744.09448 1052.3622\"", "width=\"180\" height=\"90\"", 50.8f,
         25.4f, 50.8f, 25.4f},
        {"width=\"210mm\" height=\"297mm\" viewBox=\"0 0 595.28 841.89\"", "width=\"144\" height=\"72\"", 50.8f,
         25.4f, 50.8f, 25.4f},
    };
    for (const Case &c : cases) {
        for (bool at96 : {true, false}) {
            SCOPED_TRACE(std::string(c.root) + (at96 ? " at 96" : " at 72"));
            prefs->svg96dpi = at96;
            auto tree = import(doc(c.root, QByteArray("<rect x=\"10\" y=\"10\" ") + c.rect + " fill=\"red\"/>"));
            ASSERT_TRUE(tree);
            const Point2 size = extent(tree.get());
            EXPECT_NEAR(size.x, at96 ? c.w96 : c.w72, 0.002);
            EXPECT_NEAR(size.y, at96 ? c.h96 : c.h72, 0.002);
        }
    }
}

TEST_F(SvgImport, ViewportScale)
{
    struct Case { const char *root; float unitMm; };
    const Case cases[] = {
        {"width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 100\"", 0.5f},
        {"width=\"100mm\" height=\"100mm\" viewBox=\"0 0 200 100\"", 0.5f}, // the width decides
        {"viewBox=\"0 0 300 150\"", 25.4f / 96},
        // Without a usable viewBox a user unit is a pixel, whatever the page size.
        {"", 25.4f / 96},
        {"width=\"8.5in\" height=\"11in\"", 25.4f / 96},
        {"width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200\"", 25.4f / 96},    // three numbers: ignored
        {"width=\"100mm\" height=\"50mm\" viewBox=\"0 0 0 100\"", 25.4f / 96},  // no area: ignored
        {"width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 -5\"", 25.4f / 96},
        {"viewBox=\"0 0 0 0\"", 25.4f / 96},
        // One side given: the other follows the box's aspect.
        {"width=\"100mm\" viewBox=\"0 0 200 100\"", 0.5f},
        {"height=\"25mm\" viewBox=\"0 0 200 100\"", 0.25f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.root);
        auto tree = import(bareDoc(c.root, "<path d=\"M0 0 H10 V10\" stroke=\"#000\"/>"));
        ASSERT_TRUE(tree);
        const Point2 size = extent(tree.get());
        EXPECT_NEAR(size.x, 10 * c.unitMm, 1e-4);
        EXPECT_NEAR(size.y, 10 * c.unitMm, 1e-4);
    }
}

// Small documents whose bounds are worked out by hand from SVG's own rules (y turned up):
// sizes and units, viewports and their aspect, and shapes that must not vanish.
struct BoundsCase
{
    const char *name;
    const char *root;
    const char *body;
    int leaves;
    float x0, y0, x1, y1;
};

class SvgBounds : public SvgImport, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(SvgBounds, ImportCoversTheHandWorkedBounds)
{
    const BoundsCase &c = GetParam();
    auto tree = import(bareDoc(QByteArray(c.root) + " fill=\"#000\"", c.body));
    ASSERT_TRUE(tree);
    EXPECT_EQ(leaves(tree.get()).size(), c.leaves);
    const Rect2 box = tree->boundingBox();
    EXPECT_NEAR(box.x, c.x0, 2e-3);
    EXPECT_NEAR(box.y, c.y0, 2e-3);
    EXPECT_NEAR(box.x + box.width, c.x1, 2e-3);
    EXPECT_NEAR(box.y + box.height, c.y1, 2e-3);
}

const char MmPage[] = "width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\"";

INSTANTIATE_TEST_SUITE_P(
    Table, SvgBounds,
    ::testing::Values(
        // No width, height or viewBox: 96 user units are an inch.
        BoundsCase{"no_size_is_pixels", "", "<rect width=\"96\" height=\"48\"/>", 1, 0, -12.7f, 25.4f, 0},
        BoundsCase{"millimetres_on_a_rect", "", "<rect width=\"44.4mm\" height=\"10mm\"/>", 1, 0, -10, 44.4f, 0},
        // 36 pt is half an inch.
        BoundsCase{"inches_and_points", "", "<circle cx=\"1in\" cy=\"1in\" r=\"36pt\"/>", 1, 12.7f, -38.1f, 38.1f,
                   -12.7f},
        BoundsCase{"centimetres_and_picas", "", "<rect x=\"1cm\" width=\"6pc\" height=\"2cm\"/>", 1, 10, -20, 35.4f,
                   0},
        // A font size of 10 user units: 2em is 20, 1ex is 5.
        BoundsCase{"em_and_ex", "", "<g font-size=\"10\"><rect width=\"2em\" height=\"1ex\"/></g>", 1, 0,
                   -5 * 25.4f / 96, 20 * 25.4f / 96, 0},
        // Percentages of the 200 × 100 viewBox, a user unit 0.5 mm.
        BoundsCase{"percent_of_the_viewport", "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 100\"",
                   "<rect x=\"10%\" y=\"10%\" width=\"50%\" height=\"50%\"/><line x1=\"0\" y1=\"0\" x2=\"100%\" "
                   "y2=\"0\" stroke=\"#000\"/>",
                   2, 0, -30, 100, 0},
        // A 2:1 box in a square page: scaled by 0.5 and centred, 25 mm down.
        BoundsCase{"aspect_meet_centres", "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 200 100\"",
                   "<rect width=\"200\" height=\"100\"/>", 1, 0, -75, 100, -25},
        BoundsCase{"aspect_meet_at_the_bottom",
                   "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 200 100\" preserveAspectRatio=\"xMinYMax meet\"",
                   "<rect width=\"200\" height=\"100\"/>", 1, 0, -100, 100, -50},
        BoundsCase{"aspect_slice",
                   "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMidYMid slice\"",
                   "<rect width=\"100\" height=\"100\"/>", 1, 0, -75, 100, 25},
        BoundsCase{"aspect_none",
                   "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"none\"",
                   "<rect width=\"100\" height=\"100\"/>", 1, 0, -50, 100, 0},
        // Scale min(5, 2) = 2, centred across: 15 to the right.
        BoundsCase{"nested_viewport_aspect", MmPage,
                   "<svg x=\"10\" y=\"10\" width=\"50\" height=\"20\" viewBox=\"0 0 10 10\"><rect width=\"10\" "
                   "height=\"10\"/></svg>",
                   1, 25, -30, 45, -10},
        // The use's 40 × 20 viewport shows the 10 × 10 symbol at scale 2, centred across.
        BoundsCase{"symbol_in_the_use_viewport", MmPage,
                   "<symbol id=\"s\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></symbol>"
                   "<use href=\"#s\" width=\"40\" height=\"20\"/><use href=\"#s\" y=\"30\" width=\"40\" "
                   "height=\"20\"/>",
                   2, 10, -50, 30, 0},
        BoundsCase{"use_of_a_drawn_shape", MmPage,
                   "<rect id=\"r\" width=\"10\" height=\"10\"/><use href=\"#r\" x=\"20\"/>", 2, 0, -10, 30, 0},
        BoundsCase{"use_of_a_drawn_group", MmPage,
                   "<g id=\"g\"><rect width=\"10\" height=\"10\"/><circle cx=\"15\" cy=\"5\" r=\"5\"/></g>"
                   "<use href=\"#g\" y=\"20\"/>",
                   4, 0, -30, 20, 0},
        BoundsCase{"use_inside_what_it_uses", MmPage,
                   "<g id=\"loop\"><rect width=\"10\" height=\"10\"/><use href=\"#loop\" x=\"50\"/></g>", 1, 0, -10,
                   10, 0},
        BoundsCase{"shapes_inside_a_link", MmPage,
                   "<a href=\"https://example.org/\"><rect width=\"5\" height=\"5\"/><rect x=\"10\" width=\"5\" "
                   "height=\"5\"/></a>",
                   2, 0, -5, 15, 0},
        BoundsCase{"gradient_paint", MmPage,
                   "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ff0000\"/></linearGradient>"
                   "<linearGradient id=\"h\" xlink:href=\"#g\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"/>"
                   "</defs><rect width=\"10\" height=\"10\" fill=\"url(#h)\"/><circle cx=\"30\" cy=\"5\" r=\"5\" "
                   "style=\"fill:none;stroke:url(#g)\"/>",
                   2, 0, -10, 35, 0},
        BoundsCase{"clip_path_is_not_drawn", MmPage,
                   "<clipPath id=\"c\"><rect width=\"100\" height=\"100\"/></clipPath><circle cx=\"5\" cy=\"5\" "
                   "r=\"5\" clip-path=\"url(#c)\"/>",
                   1, 0, -10, 10, 0}),
    [](const ::testing::TestParamInfo<BoundsCase> &info) { return std::string(info.param.name); });

TEST_F(SvgImport, PaintServersGiveTheColourOfTheirFirstStop)
{
    auto tree = import(doc("", "<defs><radialGradient id=\"g\"><stop offset=\"0\" style=\"stop-color:#0000ff\"/>"
                               "<stop offset=\"1\" stop-color=\"#ff0000\"/></radialGradient></defs>"
                               "<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>"
                               "<rect x=\"20\" width=\"10\" height=\"10\" fill=\"url(#missing) #00ff00\"/>"));
    ASSERT_TRUE(tree);
    QVector<QRgb> colours;
    for (const ImportColorGroup &g : translator->colorMap.colorGroups())
        if (!g.shapes.isEmpty())
            colours.append(qRgb(g.red, g.green, g.blue));
    EXPECT_EQ(colours, (QVector<QRgb>{qRgb(0, 0, 255), qRgb(0, 255, 0)}));
}

TEST_F(SvgImport, ViewBoxOriginLandsOnThePageCorner)
{
    auto tree = import(doc("width=\"100mm\" height=\"50mm\" viewBox=\"10 20 200 100\"",
                           "<path d=\"M10 20 L210 120\" stroke=\"#000\"/>"));
    ASSERT_TRUE(tree);
    const QVector<Point2> pts = points(tree.get());
    ASSERT_EQ(pts.size(), 2);
    EXPECT_NEAR(pts[0].x, 0, 1e-4);
    EXPECT_NEAR(pts[0].y, 0, 1e-4);
    EXPECT_NEAR(pts[1].x, 100, 1e-4);
    EXPECT_NEAR(pts[1].y, -50, 1e-4);
}

TEST_F(SvgImport, MirrorFlagsNegateTheAxes)
{
    struct Case { bool mx, my; Point2 expected; };
    const Case cases[] = {
        {false, false, Point2(30, -20)}, {true, false, Point2(-30, -20)}, {false, true, Point2(30, 20)},
        {true, true, Point2(-30, 20)},
    };
    for (const Case &c : cases) {
        prefs->mirrorX = c.mx;
        prefs->mirrorY = c.my;
        auto tree = import(doc("", "<path d=\"M0 0 L30 20\" stroke=\"#000\"/>"));
        ASSERT_TRUE(tree);
        const QVector<Point2> pts = points(tree.get());
        ASSERT_EQ(pts.size(), 2);
        EXPECT_NEAR(pts[1].x, c.expected.x, 1e-4) << c.mx << c.my;
        EXPECT_NEAR(pts[1].y, c.expected.y, 1e-4) << c.mx << c.my;
    }
}

TEST_F(SvgImport, NestedViewportIsPlacedInTheEnclosingUnits)
{
    auto tree = import(doc("", "<g transform=\"translate(5 0)\"><svg x=\"10\" y=\"10\" width=\"50\" height=\"50\" "
                               "viewBox=\"0 0 100 100\"><path d=\"M0 0 L100 100\" stroke=\"#000\"/></svg></g>"));
    ASSERT_TRUE(tree);
    const QVector<Point2> pts = points(tree.get());
    ASSERT_EQ(pts.size(), 2);
    EXPECT_NEAR(pts[0].x, 15, 1e-4);
    EXPECT_NEAR(pts[0].y, -10, 1e-4);
    EXPECT_NEAR(pts[1].x, 65, 1e-4);
    EXPECT_NEAR(pts[1].y, -60, 1e-4);
}

TEST_F(SvgImport, QuarterArcsEndExactlyAtTheEndPoint)
{
    QVector<Point2> out;
    appendSvgArc(Point2(0, 0), 10, 10, 0, false, true, Point2(20, 0), out);
    ASSERT_EQ(out.size(), 6); // two cubics
    EXPECT_EQ(out[5], Point2(20, 0));
    // The middle of a half circle from (0,0) to (20,0) lies 10 away from the chord.
    EXPECT_NEAR(out[2].x, 10, 1e-4);
    EXPECT_NEAR(std::fabs(out[2].y), 10, 1e-4);
    // Quarter-circle handles are 0.5523 of the radius long.
    EXPECT_NEAR(std::hypot(out[0].x, out[0].y), 5.5228, 1e-3);

    out.clear();
    // Radii too small for the chord grow until they span it: a half circle of radius 10.
    appendSvgArc(Point2(0, 0), 1, 1, 0, false, false, Point2(20, 0), out);
    ASSERT_EQ(out.size(), 6);
    EXPECT_NEAR(std::fabs(out[2].y), 10, 1e-3);
    EXPECT_EQ(out[5], Point2(20, 0));
}

TEST_F(SvgImport, PathData)
{
    // points: the vertices the primitives join.
    struct Case { const char *d; int prims; int cubics; int points; Point2 last; };
    const Case cases[] = {
        {"M0 0 L10 0 L10 10 Z", 3, 0, 3, Point2(0, 0)},
        {"m0 0 l10 0 0 10 z", 3, 0, 3, Point2(0, 0)},  // implicit repeated line, closed back to the start
        {"M0 0 H10 V10 h-10 v-10", 4, 0, 4, Point2(0, 0)},
        {"M0,0C0,10,10,10,10,0S20,-10,20,0", 2, 2, 3, Point2(20, 0)},
        {"M0 0 Q5 10 10 0 T20 0", 2, 2, 3, Point2(20, 0)},
        {"M0 0 A 10 10 0 0 1 20 0", 2, 2, 3, Point2(20, 0)},
        {"M0 0 A 0 10 0 0 1 20 0", 1, 0, 2, Point2(20, 0)},          // zero radius: a line
        {"M0 0 a10 10 0 1020 0", 2, 2, 3, Point2(20, 0)},            // packed flags
        {"M0 0 L10 0 L", 1, 0, 2, Point2(10, 0)},                    // cut short: what was read stays
        {"M0 0 L10 0 L 5 x 7", 1, 0, 2, Point2(10, 0)},
        {"M0 0 L1e1 0 L.5.5", 2, 0, 3, Point2(0.5f, -0.5f)},
        {"M0 0 M5 5 L10 5", 1, 0, 2, Point2(10, -5)},                // a lone move leaves no vertex
        // A line to the current point adds nothing, however it is written.
        {"M 0 0 L 0 0 L 5 0", 1, 0, 2, Point2(5, 0)},
        {"M0 0 0 0 H0 V0 l0 0 h0 v0 L5 0", 1, 0, 2, Point2(5, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.d);
        auto tree = import(doc("", QByteArray("<path stroke=\"#000\" d=\"") + c.d + "\"/>"));
        ASSERT_TRUE(tree);
        PathShape *p = single(tree.get());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->prims.size(), c.prims);
        int cubics = 0;
        QSet<int> joined;
        for (const PathPrim &q : p->prims) {
            cubics += q.kind == PathPrim::Cubic;
            EXPECT_TRUE(q.start >= 0 && q.start < p->verts.size() && q.end >= 0 && q.end < p->verts.size());
            joined << q.start << q.end;
        }
        EXPECT_EQ(cubics, c.cubics);
        EXPECT_EQ(joined.size(), c.points);
        const Point2 last = p->verts.at(p->prims.at(p->prims.size() - 1).end).pos;
        EXPECT_NEAR(last.x, c.last.x, 1e-4);
        EXPECT_NEAR(last.y, c.last.y, 1e-4);
    }
}

// A segment after Z starts a new subpath at the start point, and every subpath is a shape.
TEST_F(SvgImport, ClosedSubpathsEndOnTheirFirstVertexAndLaterOnesStartAfresh)
{
    auto tree = import(doc("", "<path stroke=\"#000\" d=\"M0 0 L10 0 L10 10 Z L0 10\"/>"));
    ASSERT_TRUE(tree);
    auto *g = static_cast<GroupShape *>(tree.get());
    ASSERT_EQ(g->childCount(), 2);
    auto *closed = static_cast<PathShape *>(g->leafShapes().at(0));
    auto *after = static_cast<PathShape *>(g->leafShapes().at(1));
    ASSERT_EQ(closed->prims.size(), 3);
    EXPECT_EQ(closed->prims.at(2).end, closed->prims.at(0).start);
    ASSERT_EQ(after->prims.size(), 1);
    EXPECT_EQ(after->verts.at(after->prims.at(0).start).pos, Point2(0, 0));
    EXPECT_EQ(after->verts.at(after->prims.at(0).end).pos, Point2(0, -10));
}

TEST_F(SvgImport, NothingWithoutAStartOrAFiniteCoordinate)
{
    const char *bodies[] = {
        "<path stroke=\"#000\" d=\"L10 10 L20 0\"/>",
        "<path stroke=\"#000\" d=\"10 10\"/>",
        "<path stroke=\"#000\" d=\"M1e39 0 L0 0\"/>",
        "<path stroke=\"#000\" transform=\"scale(1e30)\" d=\"M1e30 0 L0 0\"/>",
        "<circle r=\"0\" fill=\"red\"/>",
        "<circle r=\"2\" cx=\"NaN\" fill=\"red\"/>",
        "<ellipse rx=\"5\" ry=\"-3\" fill=\"red\"/>",
        "<line x1=\"3\" y1=\"3\" x2=\"3\" stroke=\"red\"/>",
        "<polyline points=\"1 1 1 1 1,1\" stroke=\"red\"/>",
        "<rect width=\"0\" height=\"-2\" fill=\"red\"/>",
        "<rect width=\"10\" height=\"0\" fill=\"red\"/>", // a viewer draws no side of it
        "<circle r=\"-2\" fill=\"red\"/>",
        "<polygon points=\"1 2\" fill=\"red\"/>",
    };
    for (const char *b : bodies) {
        auto tree = import(doc("", b));
        EXPECT_FALSE(tree) << b;
        EXPECT_EQ(translator->nullReason, SVGTranslator::Null_Empty) << b;
    }
}

TEST_F(SvgImport, BasicShapes)
{
    // prims only for paths; the size is that of the placed outline.
    struct Case { const char *element; int kind; int prims; Point2 size; };
    const int Path = Shape::Kind_Path, Rect = Shape::Kind_Rect, Ellipse = Shape::Kind_Ellipse;
    const Case cases[] = {
        {"<rect x=\"1\" y=\"2\" width=\"30\" height=\"20\"/>", Rect, 0, Point2(30, 20)},
        {"<rect width=\"30\" height=\"20\" rx=\"5\"/>", Rect, 0, Point2(30, 20)},
        {"<circle cx=\"5\" cy=\"5\" r=\"5\"/>", Ellipse, 0, Point2(10, 10)},
        {"<ellipse cx=\"0\" cy=\"0\" rx=\"8\" ry=\"3\"/>", Ellipse, 0, Point2(16, 6)},
        {"<line x1=\"0\" y1=\"0\" x2=\"3\" y2=\"4\"/>", Path, 1, Point2(3, 4)},
        {"<line x1=\"3\" y1=\"3\" x2=\"3\" y2=\"3\"/>", Path, 1, Point2(0, 0)}, // coinciding ends still a line
        {"<polyline points=\"0,0 10,0 10,5\"/>", Path, 2, Point2(10, 5)},
        {"<polygon points=\"0,0 10,0 10,5 7\"/>", Path, 3, Point2(10, 5)},
        {"<polygon points=\"0,0 10,0 10\"/>", Path, 2, Point2(10, 0)},          // odd count: two points, closed
        {"<polyline points=\"0,0 10,0 10,10 0,0\"/>", Path, 3, Point2(10, 10)}, // ends on its start: closed
        {"<polyline points=\"0,0 0,0 10,0\"/>", Path, 1, Point2(10, 0)},        // a repeated point adds nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        auto tree = import(doc("", QByteArray("<g stroke=\"blue\">") + c.element + "</g>"));
        ASSERT_TRUE(tree);
        auto *g = static_cast<GroupShape *>(tree.get());
        ASSERT_EQ(g->childCount(), 1);
        Shape *s = g->firstChild();
        ASSERT_EQ(s->type(), c.kind);
        if (c.kind == Path) {
            auto *p = static_cast<PathShape *>(s);
            EXPECT_EQ(p->prims.size(), c.prims);
            for (const PathPrim &q : p->prims)
                EXPECT_TRUE(p->primIsValid(q));
        }
        // Curves are measured on their flattened outline.
        const Point2 size = extent(tree.get());
        EXPECT_NEAR(size.x, c.size.x, 5e-3);
        EXPECT_NEAR(size.y, c.size.y, 5e-3);
    }
}

TEST_F(SvgImport, RectanglesAndEllipsesKeepTheirKindAndPlacement)
{
    auto tree = import(doc("", "<g transform=\"translate(10 0)\" fill=\"red\"><rect width=\"10\" height=\"4\" rx=\"2\" "
                               "ry=\"4\"/><circle cx=\"10\" cy=\"20\" r=\"5\"/></g>"));
    ASSERT_TRUE(tree);
    auto *g = static_cast<GroupShape *>(static_cast<GroupShape *>(tree.get())->firstChild());
    ASSERT_EQ(g->type(), Shape::Kind_Group);
    auto *rect = static_cast<RectShape *>(g->firstChild());
    ASSERT_EQ(rect->type(), Shape::Kind_Rect);
    EXPECT_FLOAT_EQ(rect->halfWidth, 5);
    EXPECT_FLOAT_EQ(rect->halfHeight, 2);
    EXPECT_FLOAT_EQ(rect->cornerRadius, 2); // the mean 3, kept within the half height
    EXPECT_EQ(rect->transform.map(Point2(0, 0)), Point2(15, -2));
    auto *circle = static_cast<EllipseShape *>(g->lastChild());
    ASSERT_EQ(circle->type(), Shape::Kind_Ellipse);
    EXPECT_FLOAT_EQ(circle->radiusX, 5);
    EXPECT_FLOAT_EQ(circle->radiusY, 5);
    EXPECT_EQ(circle->transform.map(Point2(0, 0)), Point2(20, -20));
}

// Radii take their units as other lengths do: SVG's absolute units are CSS ones, 96 user units
// an inch whatever the viewBox (on this page of a millimetre a user unit, 1cm is 37.80 mm), and a
// percentage is one of the 1000 x 1000 viewport. An ellipse radius with a unit was read as 0 and
// the ellipse left out; a corner radius of 2mm came in as 2 user units.
TEST_F(SvgImport, RadiiTakeTheirUnits)
{
    const float cm = 96 / 2.54f;
    const int Rect = Shape::Kind_Rect, Ellipse = Shape::Kind_Ellipse;
    const struct
    {
        const char *element;
        int kind;
        float rx, ry; // the ellipse's radii, or the rectangle's corner radius in both
    } cases[] = {
        {"<ellipse rx=\"1cm\" ry=\"0.5in\"/>", Ellipse, cm, 48},
        {"<ellipse rx=\"36pt\" ry=\"3mm\"/>", Ellipse, 48, 0.3f * cm}, // 36 pt is half an inch
        {"<ellipse rx=\"1%\" ry=\"2%\"/>", Ellipse, 10, 20},
        {"<circle r=\"0.5cm\"/>", Ellipse, 0.5f * cm, 0.5f * cm},
        {"<rect width=\"100\" height=\"80\" rx=\"0.5cm\"/>", Rect, 0.5f * cm, 0.5f * cm}, // ry follows rx
        {"<rect width=\"100\" height=\"80\" rx=\"2mm\" ry=\"0.4cm\"/>", Rect, 0.3f * cm, 0.3f * cm}, // the mean
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element);
        auto tree = import(doc("", QByteArray("<g fill=\"red\">") + c.element + "</g>"));
        ASSERT_TRUE(tree);
        Shape *s = static_cast<GroupShape *>(tree.get())->firstChild();
        ASSERT_EQ(s->type(), c.kind);
        const Point2 radii = c.kind == Rect ? Point2(static_cast<RectShape *>(s)->cornerRadius,
                                                     static_cast<RectShape *>(s)->cornerRadius)
                                            : Point2(static_cast<EllipseShape *>(s)->radiusX,
                                                     static_cast<EllipseShape *>(s)->radiusY);
        EXPECT_NEAR(radii.x, c.rx, 1e-3);
        EXPECT_NEAR(radii.y, c.ry, 1e-3);
    }
}

TEST_F(SvgImport, PolylinesEndingOnTheirStartCloseOnVertexZero)
{
    struct Case { const char *element; int verts; bool closed; };
    const Case cases[] = {
        {"<polyline points=\"0,0 10,0 10,10 0,0\"/>", 3, true},
        {"<polyline points=\"0,0 10,0 10,10\"/>", 3, false},
        {"<polygon points=\"0,0 10,0 10,10\"/>", 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        auto tree = import(doc("", QByteArray("<g stroke=\"blue\">") + c.element + "</g>"));
        PathShape *p = single(tree.get());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->verts.size(), c.verts);
        EXPECT_EQ(p->prims.at(p->prims.size() - 1).end == 0, c.closed);
    }
}

TEST_F(SvgImport, ColourOfAnElement)
{
    struct Case { const char *body; QRgb colour; };
    const Case cases[] = {
        {"<path d=\"M0 0 L1 1\" stroke=\"#f00\" fill=\"blue\"/>", 0xff0000},
        {"<path d=\"M0 0 L1 1\" stroke=\"none\" fill=\"#00ff00\"/>", 0x00ff00},
        // Stroke and fill are inherited each on its own: a none of the element's own keeps the
        // group's colour for that one from counting (it came in on the group's stroke colour).
        {"<g stroke=\"red\"><path d=\"M0 0 L1 1\" fill=\"none\"/></g>", 0xff0000},
        {"<g stroke=\"red\" fill=\"blue\"><path d=\"M0 0 L1 1\" stroke=\"none\"/></g>", 0x0000ff},
        {"<g stroke=\"red\"><path d=\"M0 0 L1 1\" stroke=\"none\"/></g>", 0x000000}, // the initial fill
        // A stroke of none alone leaves the black fill that viewers draw (it was dropped).
        {"<path d=\"M0 0 L1 1\" stroke=\"none\"/>", 0x000000},
        // The style attribute decides over the presentation attribute, as in CSS.
        {"<path d=\"M0 0 L1 1\" stroke=\"red\" style=\"stroke:none;fill:#00f\"/>", 0x0000ff},
        {"<path d=\"M0 0 L1 1\" style=\"stroke:none;fill:#f00\"/>", 0xff0000},
        {"<path d=\"M0 0 L1 1\" style=\"fill:none;stroke:#123456\"/>", 0x123456},
        {"<path d=\"M0 0 L1 1\" style=\"stroke:#123456;fill:#ffffff\"/>", 0x123456},
        {"<path d=\"M0 0 L1 1\" fill=\"rgb(0, 128, 255)\"/>", 0x0080ff},
        {"<path d=\"M0 0 L1 1\" fill=\"rgb(100%, 0%, 50%)\"/>", 0xff0080},
        {"<path d=\"M0 0 L1 1\" fill=\"cornflowerblue\"/>", 0x6495ed},
        {"<style>.a{fill:red} .b{stroke:blue}</style><path d=\"M0 0 L1 1\" class=\"a b\"/>", 0x0000ff},
        {"<style>/* x */ .st0{fill:#FF0000;} .st1,.st2{stroke:#00FF00}</style><path d=\"M0 0 L1 1\" class=\"st2\"/>",
         0x00ff00},
        {"<path d=\"M0 0 L1 1\"/>", 0x000000}, // no colour anywhere: black
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        auto tree = import(doc("", c.body));
        ASSERT_TRUE(tree);
        ASSERT_EQ(translator->colorMap.colorGroups().size(), 1);
        const ImportColorGroup &g = translator->colorMap.colorGroups().at(0);
        EXPECT_EQ(qRgb(g.red, g.green, g.blue) & 0xffffff, c.colour);
    }
}

// An element whose own stroke and fill are none draws nothing, as viewers show it, even inside a
// painted group: it came in as a cut outline in the group's colour (a plot's transparent
// background, a logo's invisible frame). The red line after each case is the drawing's one shape.
TEST_F(SvgImport, UnpaintedElementsAreDropped)
{
    const char *const cases[] = {
        "<g fill=\"none\"><path d=\"M0 0 L1 1\" stroke=\"none\" fill=\"none\"/></g>",
        "<path d=\"M0 0 L1 1\" style=\"fill:none\"/>",
        "<g stroke=\"red\"><path d=\"M0 0 L1 1\" stroke=\"none\" fill=\"none\"/></g>",
        "<g stroke=\"red\" fill=\"blue\"><rect width=\"5\" height=\"5\" fill=\"NONE\" stroke=\"None\"/></g>",
        "<g stroke=\"red\"><path d=\"M0 0 L1 1\" style=\"fill : none ; stroke: NONE\"/></g>",
        "<style>.off { fill: none; stroke: none }</style><g stroke=\"red\"><path d=\"M0 0 L1 1\" class=\"off\"/></g>",
        "<g stroke=\"red\"><circle r=\"2\" fill=\"none\" stroke=\"transparent\"/></g>",
        "<g stroke=\"red\"><text fill=\"none\" stroke=\"none\">A</text></g>",
        // Inherited none: the group's none for both stands between the element and the red.
        "<g stroke=\"red\"><g fill=\"none\" stroke=\"none\"><path d=\"M0 0 L1 1\"/></g></g>",
        "<g stroke=\"red\"><g stroke=\"none\"><g fill=\"none\"><path d=\"M0 0 L1 1\"/></g></g></g>",
        // A fill of none with no stroke anywhere: the group's fill is not the element's.
        "<g fill=\"blue\"><path d=\"M0 0 L1 1\" fill=\"none\"/></g>",
        // The style and class rules decide over the presentation attribute.
        "<path d=\"M0 0 L1 1\" stroke=\"red\" style=\"stroke:none;fill:none\"/>",
        "<style>.off{stroke:none}</style><path d=\"M0 0 L1 1\" stroke=\"red\" fill=\"none\" class=\"off\"/>",
    };
    for (const char *body : cases) {
        SCOPED_TRACE(body);
        auto tree = import(doc("", QByteArray(body) + "<path d=\"M5 5 L6 6\" stroke=\"red\"/>"));
        ASSERT_TRUE(tree);
        EXPECT_EQ(leaves(tree.get()).size(), 1);
        ASSERT_EQ(translator->colorMap.colorGroups().size(), 1);
        const ImportColorGroup &g = translator->colorMap.colorGroups().at(0);
        EXPECT_EQ(qRgb(g.red, g.green, g.blue) & 0xffffff, 0xff0000u);
    }
}

TEST_F(SvgImport, Transforms)
{
    struct Case { const char *transform; Point2 mapped; };
    // The point (1, 2) under each transform, then the page flip.
    const Case cases[] = {
        {"translate(10 20)", Point2(11, -22)},
        {"translate(10)", Point2(11, -2)},
        {"scale(2)", Point2(2, -4)},
        {"scale(2,3)", Point2(2, -6)},
        {"rotate(90)", Point2(-2, -1)},
        {"rotate(90 1 1)", Point2(0, -1)},
        {"matrix(1 0 0 1 5 6)", Point2(6, -8)},
        {"translate(10,0) scale(2)", Point2(12, -4)}, // the rightmost acts first
        {"scale(2) translate(10,0)", Point2(22, -4)},
        {"skewX(45)", Point2(3, -2)},
        {"translate(1 1) bogus(3) scale(5)", Point2(2, -3)}, // read up to the unknown item
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.transform);
        auto tree = import(doc("", QByteArray("<g transform=\"") + c.transform
                                       + "\"><path stroke=\"red\" d=\"M1 2 L0 0\"/></g>"));
        ASSERT_TRUE(tree);
        const QVector<Point2> pts = points(tree.get());
        ASSERT_EQ(pts.size(), 2);
        EXPECT_NEAR(pts[0].x, c.mapped.x, 1e-4);
        EXPECT_NEAR(pts[0].y, c.mapped.y, 1e-4);
    }
}

TEST_F(SvgImport, GroupsDefinitionsSymbolsAndUse)
{
    // The result is always one group; a group of one shape stands as that shape.
    struct Case { const char *body; int leaves; int children; bool firstIsGroup; };
    const Case cases[] = {
        {"<g><rect width=\"1\" height=\"1\" fill=\"red\"/></g>", 1, 1, false},
        {"<g></g><rect width=\"1\" height=\"1\" fill=\"red\"/>", 1, 1, false},
        {"<g><rect width=\"1\" height=\"1\" fill=\"red\"/><circle r=\"1\" fill=\"red\"/></g>", 2, 1, true},
        {"<symbol id=\"s\"><rect width=\"1\" height=\"1\" fill=\"red\"/></symbol>"
         "<use href=\"#s\" x=\"5\"/><use xlink:href=\"#s\" x=\"10\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"/>",
         2, 2, true},
        {"<defs><path id=\"p\" d=\"M0 0 L1 1\" stroke=\"red\"/><use id=\"u\" href=\"#p\"/>"
         "<text>defs text</text></defs><use href=\"#u\"/><use href=\"#missing\"/>",
         1, 1, false},
        {"<svg:rect xmlns:svg=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\" fill=\"red\"/>", 1, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        auto tree = import(doc("", c.body));
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree->type(), Shape::Kind_Group);
        auto *g = static_cast<GroupShape *>(tree.get());
        EXPECT_EQ(leaves(tree.get()).size(), c.leaves);
        ASSERT_EQ(g->childCount(), c.children);
        EXPECT_EQ(g->firstChild()->type() == Shape::Kind_Group, c.firstIsGroup);
    }
}

TEST_F(SvgImport, UseClonesArePlacedAndFiledUnderTheirColour)
{
    auto tree = import(doc("", "<defs><path id=\"p\" d=\"M0 0 L1 0\" stroke=\"#0000ff\"/></defs>"
                               "<use href=\"#p\" x=\"10\" y=\"5\"/><use href=\"#p\" transform=\"scale(2)\"/>"));
    ASSERT_TRUE(tree);
    const QVector<Point2> pts = points(tree.get());
    ASSERT_EQ(pts.size(), 4);
    EXPECT_EQ(pts[0], Point2(10, -5));
    EXPECT_EQ(pts[3], Point2(2, 0));
    // The definition itself is no shape of the drawing: only the two copies are filed.
    int filed = 0;
    for (const ImportColorGroup &g : translator->colorMap.colorGroups())
        filed += g.shapes.size();
    EXPECT_EQ(filed, 2);
    for (Shape *s : leaves(tree.get())) {
        EXPECT_EQ(s->importColorMark, 0);
        EXPECT_EQ(paletteIndexOf(s->cutSetting), 1);
    }
}

TEST_F(SvgImport, DrawingsWithNothingToImport)
{
    struct Case { QByteArray svg; SVGTranslator::NullReason reason; };
    const Case cases[] = {
        {doc("", "<defs><rect width=\"1\" height=\"1\" fill=\"red\"/></defs>"), SVGTranslator::Null_Empty},
        {doc("", "<symbol id=\"s\"><rect width=\"1\" height=\"1\"/></symbol>"), SVGTranslator::Null_Empty},
        {"<html><rect width=\"1\" height=\"1\"/></html>", SVGTranslator::Null_NotSvg},
        {"", SVGTranslator::Null_NotSvg},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(import(c.svg)) << c.svg.constData();
        EXPECT_EQ(translator->nullReason, c.reason) << c.svg.constData();
        EXPECT_TRUE(messages.shownText().isEmpty());
    }
}

TEST_F(SvgImport, BadXmlIsReportedWithLineAndColumn)
{
    // The reader opens no message box; the window shows the reason it gives.
    const QByteArray broken = "<svg xmlns=\"http://www.w3.org/2000/svg\">\n<rect width=\"1\" height=\"1\">\n</svg>";
    EXPECT_FALSE(import(broken));
    EXPECT_EQ(translator->nullReason, SVGTranslator::Null_Parse);
    EXPECT_TRUE(messages.shownText().isEmpty());
    const QString text = translator->nullMessage;
    EXPECT_TRUE(text.startsWith(QStringLiteral("An error occurred while reading:\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" - on line 3, column"))) << text.toStdString();
}

TEST_F(SvgImport, LimitsEndTheImportWithNoPartialTree)
{
    // Nesting.
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "<g>";
    deep += "<rect width=\"1\" height=\"1\" fill=\"red\"/>";
    for (int i = 0; i < 300; ++i)
        deep += "</g>";
    EXPECT_FALSE(import(doc("<rect width=\"1\" height=\"1\" fill=\"red\"/>", deep)));
    EXPECT_FALSE(import(doc("", "<rect width=\"1\" height=\"1\" fill=\"red\"/>" + deep)));
    EXPECT_EQ(translator->nullReason, SVGTranslator::Null_Limit);
    EXPECT_FALSE(translator->nullMessage.isEmpty());

    // Shapes, copies made by use counted.
    QByteArray body = "<defs><g id=\"a\"><path d=\"M0 0 L1 1\" stroke=\"red\"/><path d=\"M0 0 L2 1\" stroke=\"red\"/></g>"
                      "<g id=\"b\"><use href=\"#a\"/><use href=\"#a\"/><use href=\"#a\"/></g></defs>";
    for (int i = 0; i < 4; ++i)
        body += "<use href=\"#b\"/>";
    const QByteArray many = doc("", body);
    translator = std::make_unique<SVGTranslator>();
    translator->setPrefs(prefs.get());
    translator->maxShapes = 23; // the definitions' 2 + 6, then 6 per use of b
    std::unique_ptr<Shape> tree(translator->importShapes(many.constData(), many.size()));
    EXPECT_FALSE(tree);
    EXPECT_EQ(translator->nullReason, SVGTranslator::Null_Limit);
    translator = std::make_unique<SVGTranslator>();
    translator->setPrefs(prefs.get());
    translator->maxShapes = 32;
    tree.reset(translator->importShapes(many.constData(), many.size()));
    ASSERT_TRUE(tree);
    EXPECT_EQ(leaves(tree.get()).size(), 24);

    // Size.
    const QByteArray small = doc("", "<rect width=\"1\" height=\"1\" fill=\"red\"/>");
    translator = std::make_unique<SVGTranslator>();
    translator->setPrefs(prefs.get());
    translator->maxBytes = small.size() - 1;
    EXPECT_EQ(translator->importShapes(small.constData(), small.size()), nullptr);
    EXPECT_EQ(translator->nullReason, SVGTranslator::Null_Limit);
}

// Twenty-four levels that each use the one below twice, over an element that draws nothing: it
// is read once, not again at each of the 2^24 uses the levels lead to (a fuzzer's find).
TEST_F(SvgImport, UsesOfWhatDrawsNothingAreReadOnce)
{
    QByteArray body = "<defs><ect id=\"u0\" width=\"1\" height=\"1\"/>";
    for (int k = 1; k <= 24; ++k) {
        const QByteArray below = "#u" + QByteArray::number(k - 1);
        body += "<g id=\"u" + QByteArray::number(k) + "\"><use href=\"" + below + "\"/><use href=\"" + below
              + "\" x=\"1\"/></g>";
    }
    body += "</defs><use href=\"#u24\"/><rect width=\"1\" height=\"1\" fill=\"red\"/>";
    auto tree = import(doc("", body));
    ASSERT_TRUE(tree) << translator->nullMessage.toStdString();
    EXPECT_EQ(leaves(tree.get()).size(), 1);
}

// The depth limit counts how deep a branch nests, not how many branches there are: forty
// sibling branches three levels deep stay well inside a limit of ten, each one left as deep
// as it was entered.
TEST_F(SvgImport, TheDepthLimitCountsNestingNotSiblings)
{
    const QByteArray rect = "<rect width=\"1\" height=\"1\" fill=\"red\"/>";
    QByteArray groups, defs, uses;
    for (int i = 0; i < 40; ++i) {
        groups += "<g><g><g>" + rect + "</g></g></g>";
        const QByteArray id = "r" + QByteArray::number(i);
        defs += "<rect id=\"" + id + "\" width=\"1\" height=\"1\" fill=\"red\"/>";
        uses += "<g><use href=\"#" + id + "\"/></g>";
    }
    struct Case
    {
        const char *what;
        QByteArray body;
    };
    const Case cases[] = {
        {"nested groups", groups},
        {"uses of definitions", "<defs>" + defs + "</defs>" + uses},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray svg = doc("", c.body);
        translator = std::make_unique<SVGTranslator>();
        translator->maxDepth = 10;
        std::unique_ptr<Shape> tree(translator->importShapes(svg.constData(), svg.size()));
        ASSERT_TRUE(tree) << translator->nullMessage.toStdString();
        EXPECT_EQ(leaves(tree.get()).size(), 40);
    }
}

TEST_F(SvgImport, EntityExpansionStaysBounded)
{
    QByteArray dtd = "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    char prev = 'a';
    for (char e = 'b'; e <= 'k'; ++e) {
        dtd += QByteArray("<!ENTITY ") + e + " \"";
        for (int i = 0; i < 10; ++i)
            dtd += QByteArray("&") + prev + ";";
        dtd += "\">";
        prev = e;
    }
    dtd += "]>";
    const QByteArray svg = dtd + doc("", "<text>&k;</text><rect width=\"1\" height=\"1\" fill=\"red\"/>");
    // Ends without exhausting memory; whatever it gives holds only the rectangle.
    auto tree = import(svg);
    if (tree)
        EXPECT_EQ(leaves(tree.get()).size(), 1);
}

TEST_F(SvgImport, EmbeddedImages)
{
    // A 1 x 1 PNG.
    const QByteArray png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    struct Case { QByteArray body; bool bitmap; };
    const Case cases[] = {
        {"<image x=\"5\" y=\"5\" width=\"10\" height=\"20\" preserveAspectRatio=\"none\" href=\"" + png + "\"/>", true},
        {"<image width=\"10\" height=\"20\" preserveAspectRatio=\"none\" xlink:href=\"" + png
             + "\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"/>",
         true},
        {"<image width=\"10\" height=\"20\" href=\"data:image/png;base64,AAAAAAAA\"/>", false}, // undecodable
        {"<image width=\"10\" height=\"20\" href=\"picture.png\"/>", false},                  // linked file
        {"<image width=\"10\" height=\"20\" href=\"data:image/png,abc\"/>", false},           // not Base64
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.constData());
        auto tree = import(doc("", c.body + "<path d=\"M0 0 L1 1\" stroke=\"red\"/>"));
        ASSERT_TRUE(tree);
        const QVector<Shape *> all = leaves(tree.get());
        EXPECT_EQ(all.size(), c.bitmap ? 2 : 1);
        if (!c.bitmap)
            continue;
        auto *b = static_cast<BitmapShape *>(all[0]);
        ASSERT_EQ(b->type(), Shape::Kind_Bitmap);
        const float x0 = c.body.contains("x=\"5\"") ? 5.0f : 0.0f;
        // Top-left on (x, y) of the page, stretched to 10 x 20 as preserveAspectRatio none asks.
        const Point2 a = b->transform.map(Point2(-b->halfWidth, b->halfHeight));
        const Point2 z = b->transform.map(Point2(b->halfWidth, -b->halfHeight));
        EXPECT_NEAR(std::min(a.x, z.x), x0, 1e-3);
        EXPECT_NEAR(std::fabs(z.x - a.x), 10, 1e-3);
        EXPECT_NEAR(std::max(a.y, z.y), -x0, 1e-3);
        EXPECT_NEAR(std::fabs(z.y - a.y), 20, 1e-3);
    }
}

TEST_F(SvgImport, ClipPathBecomesTheBitmapsMaskOnTheFirstToolLayer)
{
    const QByteArray png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    // A clip outline is geometry only: one whose stroke and fill are none still clips (it was
    // dropped as unpainted, and the whole picture was engraved).
    for (const QByteArray &clip : {QByteArray("<circle cx=\"5\" cy=\"5\" r=\"5\"/>"),
                                   QByteArray("<circle cx=\"5\" cy=\"5\" r=\"5\" fill=\"none\" stroke=\"none\"/>")}) {
        SCOPED_TRACE(clip.constData());
        auto tree = import(doc("", "<defs><g stroke=\"red\"><clipPath id=\"c\">" + clip + "</clipPath></g></defs>"
                                   "<g transform=\"translate(100 0)\"><image width=\"10\" height=\"10\" clip-path=\"url(#c)\" href=\""
                                   + png + "\"/></g>"));
        ASSERT_TRUE(tree);
        BitmapShape *bitmap = nullptr;
        Shape *mask = nullptr;
        for (Shape *s : leaves(tree.get())) {
            if (s->type() == Shape::Kind_Bitmap)
                bitmap = static_cast<BitmapShape *>(s);
            else
                mask = s;
        }
        ASSERT_TRUE(bitmap);
        ASSERT_TRUE(mask);
        EXPECT_EQ(bitmap->mask, mask);
        EXPECT_EQ(mask->cutSetting, layerCutSetting(30, false));
        // The copy is placed where the image is: the circle's centre at (105, -5).
        EXPECT_EQ(mask->type(), Shape::Kind_Ellipse);
        const Point2 centre = mask->transform.map(Point2(0, 0));
        EXPECT_NEAR(centre.x, 105, 1e-3);
        EXPECT_NEAR(centre.y, -5, 1e-3);
    }
}

TEST(SvgLength, ValueAndUnit)
{
    struct Case { const char *text; bool ok; float value; SvgLengthUnit unit; };
    const Case cases[] = {
        {"12.5px", true, 12.5f, SvgUnit_px}, {"3e2", true, 300, SvgUnit_None}, {"abc", true, 0, SvgUnit_None},
        {"210mm", true, 210, SvgUnit_mm}, {"1.5in", true, 1.5f, SvgUnit_in}, {"50%", true, 50, SvgUnit_Percent},
        {"2 cm", true, 2, SvgUnit_None}, {"4em", true, 4, SvgUnit_em}, {"", false, 0, SvgUnit_None},
    };
    for (const Case &c : cases) {
        float v = -7;
        SvgLengthUnit u = SvgUnit_pc;
        EXPECT_EQ(parseSvgLength(QString::fromLatin1(c.text), v, u), c.ok) << c.text;
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
        EXPECT_EQ(u, c.unit) << c.text;
    }
    float v = 5;
    SvgLengthUnit u = SvgUnit_mm;
    EXPECT_FALSE(parseSvgLength(QStringLiteral("NaNpx"), v, u));
    EXPECT_EQ(v, 5);
    EXPECT_EQ(u, SvgUnit_mm);
}
