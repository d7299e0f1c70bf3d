// SVG drawings as other programs write them: the shapes a viewer shows, where it shows them and
// in the colour that picks their layer. Expected bounds are worked by hand (see data/foreign/README.md).
#include "SVGTranslator.h"

#include "BoxExpectations.h"

#include "BitmapShape.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"
#include "TextShape.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class SvgForeignFixtures : public ::testing::Test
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
    }
    void TearDown() override
    {
        tree.reset();
        translator.reset();
        freeLayerLists();
        GlobalPrefs = nullptr;
    }
    Shape *importFile(const char *name)
    {
        QFile file(QStringLiteral(ZT_FORMATS_TEST_DATA "/foreign/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = file.readAll();
        return importText(bytes);
    }
    Shape *importText(const QByteArray &bytes)
    {
        translator = std::make_unique<SVGTranslator>();
        translator->setPrefs(prefs.get());
        tree.reset(translator->importShapes(bytes.constData(), bytes.size()));
        return tree.get();
    }
    QVector<Shape *> leaves() const
    {
        if (!tree)
            return {};
        return tree->type() == Shape::Kind_Group ? static_cast<GroupShape *>(tree.get())->leafShapes()
                                                 : QVector<Shape *>{tree.get()};
    }
    QVector<QRgb> colours() const
    {
        QVector<QRgb> out;
        for (const ImportColorGroup &g : translator->colorMap.colorGroups())
            if (!g.shapes.isEmpty())
                out.append(qRgb(g.red, g.green, g.blue));
        return out;
    }
    struct PaintRow
    {
        const char *name;
        QByteArray body;
        QVector<QRgb> colours; // empty: nothing imported
    };
    // Each body on a 100 mm page of one unit a millimetre: whether it imports, in which colours.
    void expectPaints(const QVector<PaintRow> &rows)
    {
        const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                                "viewBox=\"0 0 100 100\">";
        for (const PaintRow &row : rows) {
            SCOPED_TRACE(row.name);
            const bool imported = importText(head + row.body + "</svg>") != nullptr;
            EXPECT_EQ(imported, !row.colours.isEmpty());
            if (imported) {
                EXPECT_EQ(colours(), row.colours);
            }
        }
    }
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<SVGTranslator> translator;
    std::unique_ptr<Shape> tree;
};

} // namespace

TEST_F(SvgForeignFixtures, ShapesBoundsAndColours)
{
    // Every fixture maps one user unit to one millimetre unless its row says otherwise; the
    // canvas y axis points up, so SVG y from 10 to 20 lands at -20 to -10.
    const struct
    {
        const char *file;
        int shapes;
        float left, bottom, right, top;
        QVector<QRgb> colours;
    } rows[] = {
        {"svg-current-color.svg", 2, 10, -20, 50, -10, {qRgb(255, 0, 0), qRgb(0, 0, 255)}},
        {"svg-alpha-hex.svg", 2, 10, -20, 40, -10, {qRgb(255, 0, 0), qRgb(0, 255, 0)}},
        {"svg-hsl.svg", 2, 10, -20, 40, -10, {qRgb(0, 0, 255), qRgb(255, 0, 0)}},
        {"svg-pattern.svg", 1, 10, -30, 30, -10, {qRgb(0, 0, 255)}},
        // Only the first child whose conditions hold; the fallbacks are not cut.
        {"svg-switch.svg", 1, 10, -30, 30, -10, {qRgb(0, 0, 0)}},
        // A zero or negative size draws nothing.
        {"svg-degenerate.svg", 1, 60, -70, 70, -60, {qRgb(0, 0, 0)}},
        // The outermost x and y do not move the drawing; a nested viewport's do.
        {"svg-root-offset.svg", 2, 10, -60, 60, -10, {qRgb(0, 0, 0)}},
        {"svg-subpaths.svg", 2, 0, 0, 30, 0, {qRgb(0, 0, 0)}},
        // Transparent paints nothing; a bad colour or an unknown word is as if not given.
        {"svg-paint-fallback.svg", 3, 30, -20, 80, -10, {qRgb(0, 0, 0), qRgb(0, 0, 255)}},
        // A use of an svg element draws its content, in defs or drawn itself.
        {"svg-use-svg.svg", 4, 10, -40, 70, -10, {qRgb(255, 0, 0), qRgb(0, 0, 255)}},
        // A nested svg or a symbol with a view box but no size fills the 100 x 120 px viewport
        // around it: the 200 x 100 box is drawn 100 x 50 px, centred from y 35 px.
        {"svg-nested-viewbox.svg", 1, 0, -22.49f, 26.46f, -9.26f, {qRgb(255, 0, 0)}},
        {"svg-symbol-viewbox.svg", 1, 0, -22.49f, 26.46f, -9.26f, {qRgb(0, 0, 255)}},
        // The stops inherit the gradient's stop colour.
        {"svg-stop-inherit.svg", 1, 10, -20, 30, -10, {qRgb(0, 0, 255)}},
        // A missing paint server gives way to the colour after it, here the group's current colour.
        {"svg-missing-server-fallback.svg", 1, 10, -20, 30, -10, {qRgb(255, 0, 0)}},
        // An image of 100 % fills the symbol, which fills the 30 x 40 viewport around its use.
        {"svg-symbol-image-percent.svg", 1, 10, -50, 40, -10, {qRgb(0, 0, 0)}},
        // Content under a transform that flattens it to a line or a point is not drawn.
        {"svg-singular-transform.svg", 1, 40, -50, 50, -40, {qRgb(0, 0, 0)}},
        // Lines to the point already reached draw nothing of their own.
        {"svg-repeated-point.svg", 1, 10, -30, 40, -10, {qRgb(0, 0, 0)}},
        // Four levels, each using the one below twice: 16 squares of 2 x 2 on a 4 mm grid.
        {"svg-nested-use.svg", 16, 10, -24, 24, -10, {qRgb(0, 0, 255)}},
        // Blanks around the colon and the value, and none in any case, paint nothing: in the
        // style attribute and in a class rule of the style sheet.
        {"svg-style-blanks.svg", 2, 10, -20, 60, -10, {qRgb(255, 0, 0), qRgb(0, 0, 255)}},
        // Stroke and fill set to none on the element, by attribute, style or class rule or by a
        // group of its own, paint nothing inside a painted group (the frames came in as red
        // outlines); a none for one of the two leaves the group's other paint, or the black fill.
        {"svg-none-in-painted-group.svg", 3, 10, -20, 90, -10, {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 0)}},
        // The class rules after @charset, @import, @font-face, @media and element, child,
        // attribute and universal selectors apply: the page frame of fill none stays out (it was
        // cut) and the layers keep their colours.
        {"svg-sheet-at-rules.svg", 4, 10, -20, 80, -10, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 255)}},
        // fill: none !important paints nothing (the background and hit area were cut); an
        // important sheet declaration beats the style attribute, an important style attribute it.
        {"svg-important.svg", 4, 10, -20, 80, -10, {qRgb(255, 0, 0), qRgb(0, 0, 255)}},
        // A hidden layer, display none and visibility hidden stay out; a visible child shows.
        {"svg-hidden.svg", 2, 10, -20, 80, -10, {qRgb(255, 0, 0), qRgb(0, 255, 0)}},
        // Pictures in their own aspect: 18 boxes of the nine align values, five of slice, none
        // and the default (each box is checked in PicturesKeepTheirAspect).
        {"svg-image-align.svg", 18, 10, -50, 410, -10, {qRgb(0, 0, 0)}},
        {"svg-image-slice-none.svg", 5, 10, -80, 150, -60, {qRgb(0, 0, 0)}},
        // Colours of alpha 0 and opacities of 0 paint nothing (the page-sized background and the
        // hit areas were cut); a partial alpha or opacity keeps its colour, and a fill made
        // transparent leaves the group's green stroke to pick the layer (it was red).
        {"svg-transparent-paint.svg", 3, 10, -30, 90, -10, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)}},
        // The outline alone: the linked pictures and the use of another file are not loaded.
        {"svg-linked-pictures.svg", 1, 10, -40, 50, -10, {qRgb(255, 0, 0)}},
        // Nested viewports clip nothing here: the shapes come in whole.
        {"svg-viewport-clip.svg", 4, 10, -90, 80, -10, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)}},
        // Clip paths on a group and on a moved rectangle clip nothing here either.
        {"svg-clip-path.svg", 3, 10, -70, 80, -15, {qRgb(255, 0, 0), qRgb(0, 0, 255)}},
        // A chart as Matplotlib saves it (144 x 108 pt): the page and axes patches, two ticks used
        // from a nested defs, two data lines and two spines; the data line past the axes whole.
        {"svg-matplotlib-clip.svg", 8, 0, -38.1f, 50.8f, 0,
         {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0x1f, 0x77, 0xb4), qRgb(0xff, 0x7f, 0x0e)}},
        // Inkscape's stock arrowheads are not drawn: the two lines and the square alone.
        {"svg-inkscape-markers.svg", 3, 10, -30, 95, -10, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)}},
        // A hatch pattern (referred to through a second pattern) is read as its tile's first
        // colour; the stroke of the square wins.
        {"svg-inkscape-pattern.svg", 3, 10, -40, 95, -10, {qRgb(255, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 255)}},
        // Element, compound, id and attribute rules are not applied: five shapes where librsvg
        // draws the bar and the label.
        {"svg-sheet-selectors.svg", 5, 0, -50, 100, 0, {qRgb(0, 0, 0), qRgb(0, 255, 0), qRgb(255, 0, 0)}},
        // A sheet in a defs after the drawing, as a script appends it: the guide frame it hides
        // stays out and the parts take its red (3 black shapes, 100 x 60, came in).
        {"svg-sheet-late-defs.svg", 2, 15, -45, 85, -15, {qRgb(255, 0, 0)}},
        // Sheets in a defs inside a group, in a group after the shapes and at the root after
        // them style the whole drawing, a later rule over an earlier one (6 shapes came in).
        {"svg-sheet-anywhere.svg", 4, 10, -40, 90, -10,
         {qRgb(255, 0, 0), qRgb(0, 224, 0), qRgb(0, 224, 224), qRgb(0, 0, 0)}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        if (!importFile(row.file)) {
            ADD_FAILURE() << "nothing imported";
            continue;
        }
        EXPECT_EQ(leaves().size(), row.shapes);
        tree->updateBounds();
        expectBox(tree->boundingBox(), row.left, row.bottom, row.right, row.top);
        QVector<QRgb> got = colours(), want = row.colours;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

// Only the lines that go somewhere are cut: a repeated point makes no mark of no length.
TEST_F(SvgForeignFixtures, LinesToTheCurrentPointAddNoVertex)
{
    ASSERT_TRUE(importFile("svg-repeated-point.svg"));
    ASSERT_EQ(leaves().size(), 1);
    ASSERT_EQ(leaves().first()->type(), Shape::Kind_Path);
    const auto *path = static_cast<const PathShape *>(leaves().first());
    ASSERT_EQ(path->verts.size(), 3);
    ASSERT_EQ(path->prims.size(), 2);
    const Point2 corners[] = {Point2(10, -10), Point2(40, -10), Point2(40, -30)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(path->verts.at(i).pos, corners[i]) << i;
    for (const PathPrim &q : path->prims)
        EXPECT_NE(path->verts.at(q.start).pos, path->verts.at(q.end).pos);
}

// Twenty levels of uses, each using the one below twice, would make 2^20 shapes: the drawing is
// refused, with its reason, and nothing of it is kept.
TEST_F(SvgForeignFixtures, UsesThatWouldMakeTooManyShapesAreRefused)
{
    EXPECT_FALSE(importFile("svg-nested-use-limit.svg"));
    EXPECT_EQ(translator->nullReason, SVGTranslator::Null_Limit);
    EXPECT_EQ(translator->nullMessage, QStringLiteral("the drawing has more than 1000000 shapes"));
    EXPECT_TRUE(translator->colorMap.colorGroups().isEmpty());
    EXPECT_TRUE(translator->definitions.isEmpty());
}

// The limit counts what the drawing shows, not the definitions its uses copy from: the four
// levels of svg-nested-use.svg draw 16 squares from definitions of 1 + 2 + 4 + 8 + 16 = 31.
// The definitions have a limit of their own, twice the drawing's, and a refusal says which.
TEST_F(SvgForeignFixtures, TheShapeLimitCountsWhatTheDrawingShows)
{
    const QByteArray fourLevels = [] {
        QFile file(QStringLiteral(ZT_FORMATS_TEST_DATA "/foreign/svg-nested-use.svg"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(fourLevels.isEmpty());
    QByteArray oneUse = fourLevels;
    oneUse.replace("<use href=\"#u4\" x=\"10\" y=\"10\"/>", "<use href=\"#u1\" x=\"10\" y=\"10\"/>");
    ASSERT_NE(oneUse, fourLevels);
    const struct
    {
        const char *name;
        QByteArray text;
        qint64 limit;
        int shapes; // 0: refused with the message
        const char *message;
    } rows[] = {
        {"the 16 squares at a limit of 16", fourLevels, 16, 16, ""},
        {"one past the limit", fourLevels, 15, 0, "the drawing has more than 15 shapes"},
        {"two squares drawn from definitions of 31", oneUse, 16, 2, ""},
        {"definitions past twice the limit", oneUse, 15, 0, "the drawing's definitions hold more than 30 shapes"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        translator = std::make_unique<SVGTranslator>();
        translator->setPrefs(prefs.get());
        translator->maxShapes = row.limit;
        tree.reset(translator->importShapes(row.text.constData(), row.text.size()));
        EXPECT_EQ(leaves().size(), row.shapes);
        EXPECT_EQ(translator->nullMessage, QLatin1String(row.message));
    }
}

TEST_F(SvgForeignFixtures, ColourSyntaxes)
{
    const struct
    {
        const char *fill;
        QRgb colour;
    } rows[] = {
        {"#f00", qRgb(255, 0, 0)},          {"#f008", qRgb(255, 0, 0)},
        {"#00ff0080", qRgb(0, 255, 0)},     {"hsl(240, 100%, 50%)", qRgb(0, 0, 255)},
        {"hsla(120,100%,50%,0.3)", qRgb(0, 255, 0)}, {"hsl(0.5turn 100% 50%)", qRgb(0, 255, 255)},
        {"hsl(-120deg, 100%, 50%)", qRgb(0, 0, 255)}, {"rgb(255 0 0 / 50%)", qRgb(255, 0, 0)},
        {"rgba(0,0,255,0.5)", qRgb(0, 0, 255)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.fill);
        QColor c;
        ASSERT_TRUE(parseSvgColor(QLatin1String(row.fill), c));
        EXPECT_EQ(c.rgb(), row.colour);
    }
    for (const char *bad : {"#ff", "#12345", "hsl(1, 2)", "hsl(x, 10%, 10%)", "#gggg"}) {
        QColor c;
        EXPECT_FALSE(parseSvgColor(QLatin1String(bad), c)) << bad;
    }
}

TEST_F(SvgForeignFixtures, PaintThatIsNoneTransparentOrInvalid)
{
    expectPaints({
        {"transparent fill", "<rect width=\"5\" height=\"5\" fill=\"transparent\"/>", {}},
        {"transparent in capitals", "<rect width=\"5\" height=\"5\" fill=\"TRANSPARENT\"/>", {}},
        {"transparent stroke, red fill", "<rect width=\"5\" height=\"5\" stroke=\"transparent\" fill=\"#f00\"/>",
         {qRgb(255, 0, 0)}},
        {"style transparent stroke and fill", "<rect width=\"5\" height=\"5\" style=\"fill:transparent;stroke:transparent\"/>",
         {}},
        {"bad hexadecimal is black", "<rect width=\"5\" height=\"5\" fill=\"#xyz\"/>", {qRgb(0, 0, 0)}},
        {"bad stroke, green fill", "<rect width=\"5\" height=\"5\" stroke=\"#12\" fill=\"#0f0\"/>", {qRgb(0, 255, 0)}},
        {"unknown word takes the group's colour", "<g stroke=\"#00f\"><rect width=\"5\" height=\"5\" fill=\"bogus\"/></g>",
         {qRgb(0, 0, 255)}},
        {"inherit takes the group's colour", "<g fill=\"#f00\"><rect width=\"5\" height=\"5\" fill=\"inherit\"/></g>",
         {qRgb(255, 0, 0)}},
        {"a bad colour keeps an inherited none", "<g fill=\"none\"><rect width=\"5\" height=\"5\" fill=\"#xyz\"/></g>", {}},
        // A paint server that is missing gives way to what is written after it, if anything.
        {"missing server, fallback none", "<rect width=\"5\" height=\"5\" fill=\"url(#missing) none\"/>", {}},
        {"missing server, no fallback", "<rect width=\"5\" height=\"5\" fill=\"url(#missing)\"/>", {}},
        {"missing server, styled current colour",
         "<rect width=\"5\" height=\"5\" color=\"#00f\" style=\"fill:url(#missing) currentColor\"/>", {qRgb(0, 0, 255)}},
        // A stop colour that is unreadable, or inherited from a gradient that sets none, is black.
        {"unreadable stop colour", "<defs><linearGradient id=\"g\"><stop stop-color=\"bogus\"/></linearGradient></defs>"
                                   "<rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>", {qRgb(0, 0, 0)}},
        {"stop inherits no stop colour", "<g stop-color=\"#f00\"><linearGradient id=\"g\"><stop stop-color=\"inherit\"/>"
                                         "</linearGradient></g><rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>",
         {qRgb(0, 0, 0)}},
        {"styled stop inherits the styled gradient", "<defs><linearGradient id=\"g\" style=\"stop-color:#0f0\"><stop "
                                                     "style=\"stop-color:inherit\"/></linearGradient></defs>"
                                                     "<rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>", {qRgb(0, 255, 0)}},
    });
}

TEST_F(SvgForeignFixtures, UseOfAnSvgGivesItTheUseSize)
{
    // SVG lets the width and height of a use replace those of the svg it shows: the 5-unit
    // view box then fills 20 x 20 at (30, 10). (librsvg 2.54 keeps the svg's own 10 x 10.)
    const QByteArray text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                            "viewBox=\"0 0 100 100\"><defs><svg id=\"t\" width=\"10\" height=\"10\" "
                            "viewBox=\"0 0 5 5\"><rect width=\"5\" height=\"5\"/></svg></defs>"
                            "<use href=\"#t\" x=\"30\" y=\"10\" width=\"20\" height=\"20\"/></svg>";
    ASSERT_TRUE(importText(text));
    EXPECT_EQ(leaves().size(), 1);
    const Rect2 box = tree->boundingBox();
    EXPECT_NEAR(box.x, 30, 0.01);
    EXPECT_NEAR(box.y, -30, 0.01);
    EXPECT_NEAR(box.width, 20, 0.01);
    EXPECT_NEAR(box.height, 20, 0.01);
}

TEST_F(SvgForeignFixtures, CurrentColorFollowsTheInheritedColour)
{
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">";
    const struct
    {
        const char *name;
        const char *body;
        QRgb colour;
    } rows[] = {
        {"nearest colour wins", "<g color=\"#ff0000\"><g style=\"color:#00ff00\"><rect width=\"5\" height=\"5\" "
                                "fill=\"currentColor\"/></g></g>", qRgb(0, 255, 0)},
        {"own colour", "<rect width=\"5\" height=\"5\" color=\"blue\" style=\"fill:currentColor\"/>", qRgb(0, 0, 255)},
        {"no colour set is black", "<rect width=\"5\" height=\"5\" fill=\"currentcolor\"/>", qRgb(0, 0, 0)},
        {"gradient stop", "<defs><linearGradient id=\"g\" color=\"#ff0000\"><stop stop-color=\"currentColor\"/>"
                          "</linearGradient></defs><rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>", qRgb(255, 0, 0)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(importText(head + row.body + "</svg>"));
        EXPECT_EQ(colours(), QVector<QRgb>{row.colour});
    }
}

TEST_F(SvgForeignFixtures, SwitchConditions)
{
    const struct
    {
        const char *attributes;
        const char *language;
        bool holds;
    } rows[] = {
        {"", "en", true},
        {"requiredExtensions=\"http://example.org/x\"", "en", false},
        {"requiredExtensions=\"\"", "en", false},
        {"requiredFeatures=\"http://www.w3.org/TR/SVG11/feature#Shape\"", "en", true},
        {"requiredFeatures=\"\"", "en", false},
        {"systemLanguage=\"en\"", "en", true},
        {"systemLanguage=\"en-GB\"", "en", true},
        {"systemLanguage=\"fr, de\"", "de", true},
        {"systemLanguage=\"fr\"", "en", false},
    };
    for (const auto &row : rows) {
        QDomDocument d;
        ASSERT_TRUE(d.setContent(QByteArray("<rect ") + row.attributes + "/>"));
        EXPECT_EQ(svgConditionsHold(d.documentElement(), QLatin1String(row.language)), row.holds) << row.attributes;
    }
}

// Each subpath of a path is a shape of its own; one that ends within 0.001 mm of its start is
// closed, at the next move and at the end of the data; arcs and cubics that are lines in all but
// name become lines.
TEST_F(SvgForeignFixtures, PathDataSubpathsClosingAndFlatSegments)
{
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">";
    auto paths = [&](const char *d) {
        QVector<PathShape *> out;
        if (!importText(head + "<path stroke=\"#000\" fill=\"none\" d=\"" + d + "\"/></svg>"))
            return out;
        for (Shape *s : leaves())
            if (s->type() == Shape::Kind_Path)
                out.append(static_cast<PathShape *>(s));
        return out;
    };
    auto closed = [](const PathShape *p) { return !p->prims.isEmpty() && p->prims[p->prims.size() - 1].end == p->prims[0].start; };

    QVector<PathShape *> p = paths("M 0 0 L 10 0 M 20 0 L 30 0");
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0]->prims.size(), 1);
    EXPECT_EQ(p[1]->prims.size(), 1);

    p = paths("M 0 0 L 10 0 L 10 10 L 0 0.0005 M 5 5 L 6 6");
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(closed(p[0])) << "closed at the next move";
    EXPECT_FALSE(closed(p[1]));

    p = paths("M 0 0 L 10 0 L 10 10 L 0 0.0005");
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(closed(p[0])) << "closed at the end of the data";

    p = paths("M 0 0 L 10 0 L 10 10 L 0 0.1");
    ASSERT_EQ(p.size(), 1);
    EXPECT_FALSE(closed(p[0])) << "a real gap stays open";

    const struct
    {
        const char *d;
        int kind;
    } segments[] = {
        {"M 0 0 C 0 0 10 0 10 0", PathPrim::Line},
        {"M 0 0 C 0 5 10 5 10 0", PathPrim::Cubic},
        {"M 0 0 A 5 5 0 0 1 0.005 0", PathPrim::Line},          // chord under 0.01 mm
        {"M 0 0 A 200000 200000 0 0 1 10 0", PathPrim::Line},   // radii over 10,000 chords
        {"M 0 0 A 200000 200000 0 1 1 10 0", PathPrim::Cubic},  // ... but the large arc bends
        {"M 0 0 A 5 5 0 0 1 10 0", PathPrim::Cubic},
    };
    for (const auto &row : segments) {
        p = paths(row.d);
        ASSERT_EQ(p.size(), 1) << row.d;
        ASSERT_FALSE(p[0]->prims.isEmpty()) << row.d;
        EXPECT_EQ(p[0]->prims[0].kind, row.kind) << row.d;
    }
}

// A nested viewport takes 100 % of the one around it (100 x 120 px) for a side it does not
// give (svg-nested-viewbox.svg gives neither). Boxes in px, checked with rsvg-convert.
TEST_F(SvgForeignFixtures, NestedViewportWithoutASizeFillsTheOneAroundIt)
{
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"120\">";
    const struct
    {
        const char *name;
        const char *body;
        float left, top, right, bottom;   // SVG px, y down
    } rows[] = {
        // Height 120 from the viewport; the box fits the width: scale 0.25, centred.
        {"width only", "<svg viewBox=\"0 0 200 100\" width=\"50\"><rect width=\"200\" height=\"100\"/></svg>",
         0, 47.5f, 50, 72.5f},
        {"percentages inside", "<svg><rect width=\"50%\" height=\"50%\"/></svg>", 0, 0, 50, 60},
    };
    const float px = 25.4f / 96;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(importText(head + row.body + "</svg>"));
        tree->updateBounds();
        const Rect2 box = tree->boundingBox();
        EXPECT_NEAR(box.x, row.left * px, 0.01);
        EXPECT_NEAR(box.x + box.width, row.right * px, 0.01);
        EXPECT_NEAR(box.y, -row.bottom * px, 0.01);
        EXPECT_NEAR(box.y + box.height, -row.top * px, 0.01);
    }
}

// What the drawing hides is left out and said: how many shapes, and the hidden layers by name.
// svg-hidden.svg hides 7: the Reference layer's two, a rect of display none, one of a class of
// display none, one in a group of visibility hidden (its visible sibling shows), a path of a
// class of visibility hidden and a use of visibility hidden.
TEST_F(SvgForeignFixtures, HiddenContentIsLeftOutAndSaid)
{
    ASSERT_TRUE(importFile("svg-hidden.svg"));
    EXPECT_EQ(translator->importNotes,
              QStringList{QStringLiteral("7 shapes that the drawing hides (display: none or visibility: hidden) were "
                                         "left out. Hidden layers: Reference.")});

    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">";
    const QByteArray shown = "<rect x=\"50\" y=\"50\" width=\"5\" height=\"5\" fill=\"#f00\"/>";
    const struct
    {
        const char *name;
        const char *body;
        int shapes; // with the red square that follows
        int hidden;
    } rows[] = {
        {"display none on a path", "<path d=\"M0 0 L1 1\" stroke=\"#000\" display=\"none\"/>", 1, 1},
        {"display none in a group's style", "<g style=\"display: none\"><rect width=\"5\" height=\"5\"/>"
                                            "<rect width=\"6\" height=\"6\"/></g>", 1, 2},
        // display is not inherited: a child's inline does not bring it back.
        {"inline child of a hidden group", "<g display=\"none\"><rect width=\"5\" height=\"5\" display=\"inline\"/></g>", 1, 1},
        {"style attribute over class rule", "<style>.off{display:none}</style><rect class=\"off\" width=\"5\" "
                                            "height=\"5\" style=\"display:inline\"/>", 2, 0},
        {"important class rule over style attribute", "<style>.off{display:none !important}</style><rect class=\"off\" "
                                                      "width=\"5\" height=\"5\" style=\"display:inline\"/>", 1, 1},
        {"class rule over presentation attribute", "<style>.on{visibility:visible}</style><rect class=\"on\" "
                                                   "width=\"5\" height=\"5\" visibility=\"hidden\"/>", 2, 0},
        {"nested svg", "<svg display=\"none\"><rect width=\"5\" height=\"5\"/></svg>", 1, 1},
        // What a hidden layer holds counts, hidden or not.
        {"hidden sublayer of a hidden layer", "<g display=\"none\"><rect width=\"5\" height=\"5\"/><g display=\"none\">"
                                              "<rect width=\"5\" height=\"5\" visibility=\"hidden\"/></g></g>", 1, 2},
        {"image", "<image width=\"5\" height=\"5\" visibility=\"collapse\" href=\"data:image/png;base64,"
                  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\"/>", 1, 1},
        // A use shows what it refers to in its own visibility, unless that says visible itself.
        {"hidden use", "<defs><rect id=\"r\" width=\"5\" height=\"5\"/></defs><use href=\"#r\" visibility=\"hidden\"/>", 1, 1},
        {"visible use in a hidden group", "<defs><rect id=\"r\" width=\"5\" height=\"5\"/></defs><g visibility=\"hidden\">"
                                          "<use href=\"#r\" visibility=\"visible\"/></g>", 2, 0},
        {"visible target of a hidden use", "<defs><rect id=\"r\" width=\"5\" height=\"5\" visibility=\"visible\"/></defs>"
                                           "<use href=\"#r\" visibility=\"hidden\"/>", 2, 0},
        {"display none on what a use shows", "<defs><rect id=\"r\" width=\"5\" height=\"5\" display=\"none\"/></defs>"
                                             "<use href=\"#r\"/>", 1, 0},
        // A text's runs each take their visibility; a span of display none is not drawn either.
        {"hidden span", "<text>A<tspan visibility=\"hidden\">B</tspan><tspan>C</tspan></text>", 3, 1},
        {"visible span of a hidden text", "<text visibility=\"hidden\">A<tspan visibility=\"visible\">B</tspan></text>", 2, 1},
        {"span of display none", "<text>A<tspan display=\"none\">B</tspan></text>", 2, 1},
        // A clip path is used even where display none hides the image's group around it (the
        // rectangle lies within it: one past it would be said as reaching past the clip).
        {"clip path in hidden defs", "<defs style=\"display:none\"><clipPath id=\"c\"><rect width=\"2\" height=\"2\"/>"
                                     "</clipPath></defs><rect width=\"2\" height=\"2\" clip-path=\"url(#c)\"/>", 2, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(importText(head + row.body + shown + "</svg>"));
        EXPECT_EQ(leaves().size(), row.shapes);
        if (row.hidden == 0) {
            EXPECT_TRUE(translator->importNotes.isEmpty()) << translator->importNotes.join(QLatin1Char('|')).toStdString();
        } else {
            EXPECT_EQ(translator->importNotes.value(0).section(QLatin1Char(' '), 0, 0), QString::number(row.hidden));
        }
    }
}

// A drawing whose every shape is hidden imports nothing and says why.
TEST_F(SvgForeignFixtures, ADrawingOfHiddenShapesSaysWhyNothingCame)
{
    EXPECT_FALSE(importText("<svg xmlns=\"http://www.w3.org/2000/svg\"><g style=\"display:none\"><rect width=\"5\" "
                            "height=\"5\"/></g></svg>"));
    EXPECT_EQ(translator->nullMessage,
              QStringLiteral("the drawing holds nothing that can be imported. 1 shape that the drawing hides "
                             "(display: none or visibility: hidden) was left out."));
}

// Hidden shapes are not drawing: a limit of 2 takes a drawing of two shapes and a hidden layer of
// three (it was refused as holding more than 2), hidden too by a sheet that follows them.
TEST_F(SvgForeignFixtures, TheShapeLimitDoesNotCountHiddenShapes)
{
    const struct
    {
        const char *name;
        QByteArray text;
    } rows[] = {
        {"hidden by attributes and styles",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><g style=\"display:none\"><rect width=\"5\" "
         "height=\"5\"/><rect width=\"6\" height=\"6\"/><rect width=\"7\" height=\"7\"/></g>"
         "<rect width=\"5\" height=\"5\"/><rect width=\"9\" height=\"9\" "
         "visibility=\"hidden\"/><rect width=\"8\" height=\"8\"/></svg>"},
        {"hidden by a sheet after them",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><g class=\"off\"><rect width=\"5\" height=\"5\"/>"
         "<rect width=\"6\" height=\"6\"/></g><rect width=\"5\" height=\"5\"/><rect class=\"off\" "
         "width=\"7\" height=\"7\"/><rect width=\"8\" height=\"8\"/><defs><style>.off { display: none }"
         "</style></defs></svg>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        translator = std::make_unique<SVGTranslator>();
        translator->setPrefs(prefs.get());
        translator->maxShapes = 2;
        tree.reset(translator->importShapes(row.text.constData(), row.text.size()));
        ASSERT_TRUE(tree) << translator->nullMessage.toStdString();
        EXPECT_EQ(leaves().size(), 2);
    }
}

// !important as CSS ranks it, for the paint and the other properties read: an important style
// attribute, then important class rules, then the style attribute, class rules and the
// presentation attribute; on one element the important declaration wins over a later one.
TEST_F(SvgForeignFixtures, ImportantDeclarationsRankAsInCss)
{
    expectPaints({
        {"fill none important", "<rect width=\"5\" height=\"5\" style=\"fill:none !important\"/>", {}},
        {"blanks and capitals", "<rect width=\"5\" height=\"5\" style=\"fill: NONE ! Important\"/>", {}},
        {"important before a later declaration", "<rect width=\"5\" height=\"5\" style=\"fill:#f00 !important;fill:#00f\"/>",
         {qRgb(255, 0, 0)}},
        {"sheet important over style", "<style>.k{fill:#f00 !important}</style><rect class=\"k\" width=\"5\" "
                                       "height=\"5\" style=\"fill:#00f\"/>", {qRgb(255, 0, 0)}},
        {"sheet none important over style", "<style>.k{fill:none!important}</style><rect class=\"k\" width=\"5\" "
                                            "height=\"5\" style=\"fill:#00f\"/>", {}},
        {"style important over sheet important", "<style>.k{fill:#f00 !important}</style><rect class=\"k\" width=\"5\" "
                                                 "height=\"5\" style=\"fill:#00f !important\"/>", {qRgb(0, 0, 255)}},
        {"important stroke", "<style>.k{stroke:#0f0 !important}</style><rect class=\"k\" width=\"5\" height=\"5\" "
                             "style=\"stroke:none;fill:none\"/>", {qRgb(0, 255, 0)}},
        // A presentation attribute takes no !important: the value is bad, so the initial black.
        {"important in an attribute", "<rect width=\"5\" height=\"5\" fill=\"#f00 !important\"/>", {qRgb(0, 0, 0)}},
        {"current colour", "<style>.k{color:#f00 !important}</style><rect class=\"k\" width=\"5\" height=\"5\" "
                           "style=\"color:#00f\" fill=\"currentColor\"/>", {qRgb(255, 0, 0)}},
        {"stop colour", "<defs><linearGradient id=\"g\"><stop style=\"stop-color:#0f0 !important\"/></linearGradient></defs>"
                        "<rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>", {qRgb(0, 255, 0)}},
    });
    // The text properties: an important font size in a class rule over the style attribute's
    // and an ancestor's; on one element an important declaration over a later one.
    const struct
    {
        const char *text;
        float size;
    } sizes[] = {
        {"<style>.k{font-size:4px !important}</style><g style=\"font-size:7px\"><text class=\"k\" "
         "style=\"font-size:9px\">A</text></g>", 4},
        {"<text style=\"font-size:5px !important; font-size:6px\">A</text>", 5},
        {"<text style=\"font-size:5px; font-size:6px !important\">A<tspan style=\"font-size:3px !important\">B</tspan></text>", 6},
    };
    for (const auto &row : sizes) {
        SCOPED_TRACE(row.text);
        ASSERT_TRUE(importText(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\">") + row.text + "</svg>"));
        ASSERT_FALSE(leaves().isEmpty());
        ASSERT_EQ(leaves().first()->type(), Shape::Kind_Text);
        EXPECT_FLOAT_EQ(static_cast<TextShape *>(leaves().first())->height, row.size);
        if (leaves().size() > 1) {
            EXPECT_FLOAT_EQ(static_cast<TextShape *>(leaves().last())->height, 3);
        }
    }
}

// A style sheet is read to its end, as CSS recovers: a rule or at-rule the reader cannot apply
// is skipped whole (its block, or up to ';' for a statement) and the rules after it apply.
TEST_F(SvgForeignFixtures, StyleSheetsAreReadToTheirEnd)
{
    const struct
    {
        const char *name;
        const char *sheet;
        QStringList classes; // the class names the sheet defines, sorted
    } rows[] = {
        {"element rule first", "rect{fill:red} .b{fill:blue}", {"b"}},
        {"font face", "@font-face { font-family: X; src: url(\"#F\") format(svg) } .fil0{fill:none}", {"fil0"}},
        {"statements", "@charset \"UTF-8\"; @import url(a.css); @namespace svg url(http://www.w3.org/2000/svg); .a{}",
         {"a"}},
        {"media skipped whole", "@media screen { .m { fill: red } .n { fill: blue } } .a{fill:red}", {"a"}},
        {"child, attribute, universal, id", "g > .x{fill:red} [id]{fill:red} *{fill:red} #i{fill:red} .a{fill:red}", {"a"}},
        {"compound and pseudo-class", ".a.b{fill:red} .c:hover{fill:red} .d .e{fill:red} .f{fill:red}", {"f"}},
        {"list with an element", ".a, rect, .b { fill: red }", {"a", "b"}},
        {"braces in strings", "@font-face { src: url(\"a}b{\") } [title=\"{\"]{fill:red} .a{content:\"}\"}", {"a"}},
        {"comment left open", ".a{fill:red} /* .b{fill:blue}", {"a"}},
        {"markers of old readers", "<!-- .a{fill:red} -->", {"a"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray text = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style><![CDATA[";
        text += row.sheet;
        text += "]]></style><rect width=\"5\" height=\"5\"/></svg>";
        ASSERT_TRUE(importText(text));
        QStringList got = translator->classStyles.keys();
        got.sort();
        EXPECT_EQ(got, row.classes);
    }
    EXPECT_EQ(translator->classStyles.value(QStringLiteral("a")), QStringLiteral("fill:red"));
}

// A style sheet applies to the whole drawing wherever it stands, as librsvg applies it: in a defs
// after the drawing (as scripts and web chart libraries append it), in a defs inside a group, in
// a group or at the root after the shapes, even inside what is not drawn. It styled only what
// followed it, and one in a later or nested defs nothing at all. Sheets join in document order,
// so a later rule wins over an earlier one for the same class (each sheet read once).
TEST_F(SvgForeignFixtures, StyleSheetsApplyWhereverTheyStand)
{
    const QByteArray shape = "<rect class=\"k\" x=\"5\" y=\"5\" width=\"5\" height=\"5\"/>";
    const QByteArray blue = "<style>.k { fill: #0000ff }</style>";
    expectPaints({
        {"a later defs", "<defs/>" + shape + "<defs>" + blue + "</defs>", {qRgb(0, 0, 255)}},
        {"a defs inside a group", "<g>" + shape + "<defs>" + blue + "</defs></g>", {qRgb(0, 0, 255)}},
        {"a group after the shapes", shape + "<g>" + blue + "</g>", {qRgb(0, 0, 255)}},
        {"the root after the shapes", shape + blue, {qRgb(0, 0, 255)}},
        {"a hidden group", shape + "<g display=\"none\">" + blue + "</g>", {qRgb(0, 0, 255)}},
        {"a symbol", shape + "<symbol id=\"s\">" + blue + "</symbol>", {qRgb(0, 0, 255)}},
        {"a nested svg", shape + "<svg x=\"50\" width=\"10\" height=\"10\">" + blue + "</svg>", {qRgb(0, 0, 255)}},
        {"a switch's child not shown", shape + "<switch><g/><g>" + blue + "</g></switch>", {qRgb(0, 0, 255)}},
        {"a clip path", shape + "<clipPath id=\"c\">" + blue + "</clipPath>", {qRgb(0, 0, 255)}},
        {"a text", shape + "<text>" + blue + "</text>", {qRgb(0, 0, 255)}},
        {"a later sheet over an earlier one", "<style>.k { fill: #ff0000 }</style>" + shape + blue, {qRgb(0, 0, 255)}},
        {"an earlier important rule over a later one", "<style>.k { fill: #ff0000 !important }</style>" + shape + blue,
         {qRgb(255, 0, 0)}},
        {"the style attribute over a later sheet", "<rect class=\"k\" width=\"5\" height=\"5\" style=\"fill: "
                                                   "#00ff00\"/>" + blue, {qRgb(0, 255, 0)}},
        {"hidden by a later sheet", "<rect class=\"off\" width=\"5\" height=\"5\" fill=\"#0000ff\"/><rect "
                                    "width=\"5\" height=\"5\" fill=\"#ff0000\"/><defs><style>.off { display: none "
                                    "}</style></defs>", {qRgb(255, 0, 0)}},
        {"painted nothing by a later sheet", "<rect class=\"n\" width=\"5\" height=\"5\"/><g><defs><style>.n { fill: "
                                             "none }</style></defs></g>", {}},
    });

    // The fixtures: what each sheet hides is said, and so is the element rule of a sheet that
    // follows the shapes, as the first defs' rules are.
    const QString oneHidden = QStringLiteral("1 shape that the drawing hides (display: none or visibility: hidden) "
                                             "was left out.");
    const struct
    {
        const char *file;
        QStringList notes;
    } files[] = {
        {"svg-sheet-late-defs.svg", {oneHidden}},
        {"svg-sheet-anywhere.svg",
         {oneHidden, QStringLiteral("Style-sheet rules that are not applied were left out: line. Only class rules "
                                    "(.name) are applied, so the shapes these rules style came in without them.")}},
    };
    for (const auto &row : files) {
        SCOPED_TRACE(row.file);
        ASSERT_TRUE(importFile(row.file));
        EXPECT_EQ(translator->importNotes, row.notes);
    }
}

// Each picture of the two aspect fixtures, in document order: its box in SVG user units (one a
// millimetre, y down) and, where slice cuts it, the grey rows it keeps, as librsvg draws them
// (data/foreign/README.md). The picture's rows are 10 60 110 160 / 210 180 130 80.
TEST_F(SvgForeignFixtures, PicturesKeepTheirAspect)
{
    using Rows = QVector<QVector<int>>;
    const Rows whole{{10, 60, 110, 160}, {210, 180, 130, 80}};
    struct Box
    {
        float x, y, w, h;
        Rows rows;
    };
    QVector<Box> align;
    // In the 20 x 20 boxes the y part of the value places the 20 x 10 picture, in the 40 x 10
    // boxes the x part; the values run xMinYMin, xMidYMin, xMaxYMin, xMinYMid, … xMaxYMax.
    const float offset[] = {0, 5, 10};
    for (int i = 0; i < 9; ++i)
        align.append({10 + 45.0f * i, 10 + offset[i / 3], 20, 10, whole});
    for (int i = 0; i < 9; ++i)
        align.append({10 + 45.0f * i + 2 * offset[i % 3], 40, 20, 10, whole});
    const QVector<Box> sliceNone{
        {10, 60, 20, 20, {{60, 110}, {180, 130}}}, // xMidYMid slice: columns 1 and 2
        {40, 60, 10, 20, {{160}, {80}}},           // xMaxYMin slice: column 3
        {60, 60, 40, 10, {{210, 180, 130, 80}}},   // xMinYMax slice: row 1
        {110, 60, 10, 20, whole},                  // none: stretched
        {130, 65, 20, 10, whole},                  // the default, xMidYMid meet
    };
    for (const auto &file : {std::make_pair("svg-image-align.svg", align), std::make_pair("svg-image-slice-none.svg", sliceNone)}) {
        SCOPED_TRACE(file.first);
        ASSERT_TRUE(importFile(file.first));
        const QVector<Shape *> pictures = leaves();
        ASSERT_EQ(pictures.size(), file.second.size());
        for (int i = 0; i < pictures.size(); ++i) {
            SCOPED_TRACE(i);
            const Box &want = file.second.at(i);
            ASSERT_EQ(pictures[i]->type(), Shape::Kind_Bitmap);
            auto *picture = static_cast<BitmapShape *>(pictures[i]);
            picture->updateBounds();
            expectBox(picture->boundingBox(), want.x, -(want.y + want.h), want.x + want.w, -want.y);
            const QImage image = picture->sourceImage->mirrored(false, true);
            Rows rows;
            for (int y = 0; y < image.height(); ++y) {
                rows.append(QVector<int>());
                for (int x = 0; x < image.width(); ++x)
                    rows.last().append(qGray(image.pixel(x, y)));
            }
            EXPECT_EQ(rows, want.rows);
        }
    }
}

// A paint that shows nothing is none: a colour of alpha 0 however it is written, in attributes,
// style attributes and sheets, and an opacity, fill-opacity or stroke-opacity of 0 (as page
// scripts write transparent backgrounds and hit areas; they were cut in their colour). A partial
// alpha or opacity keeps the colour. fill-opacity and stroke-opacity inherit, the nearest value
// deciding; opacity hides a group with all it holds.
TEST_F(SvgForeignFixtures, PaintsThatShowNothingAreNone)
{
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    expectPaints({
        {"rgba of alpha 0", "<rect width=\"5\" height=\"5\" fill=\"rgba(0,0,0,0)\"/>", {}},
        {"white of alpha 0", "<rect width=\"5\" height=\"5\" fill=\"rgba(255, 255, 255, 0)\"/>", {}},
        {"eight hexadecimal digits", "<rect width=\"5\" height=\"5\" fill=\"#ffffff00\"/>", {}},
        {"four hexadecimal digits", "<rect width=\"5\" height=\"5\" fill=\"#fff0\"/>", {}},
        {"hsla of alpha 0", "<rect width=\"5\" height=\"5\" fill=\"hsla(0,0%,100%,0)\"/>", {}},
        {"alpha after a slash", "<rect width=\"5\" height=\"5\" fill=\"rgb(0 0 0 / 0%)\"/>", {}},
        {"in the style attribute", "<rect width=\"5\" height=\"5\" style=\"fill: rgba(0,0,0,0)\"/>", {}},
        {"in a sheet", "<style>.hit{fill:#fff0}</style><rect class=\"hit\" width=\"5\" height=\"5\"/>", {}},
        {"a stroke of alpha 0", "<rect width=\"5\" height=\"5\" fill=\"none\" stroke=\"#0000ff00\"/>", {}},
        {"the current colour of alpha 0", "<rect width=\"5\" height=\"5\" color=\"rgba(0,0,255,0)\" "
                                          "fill=\"currentColor\"/>", {}},
        {"the current colour transparent", "<rect width=\"5\" height=\"5\" color=\"transparent\" "
                                           "fill=\"currentColor\"/>", {}},
        {"partial alpha", "<rect width=\"5\" height=\"5\" fill=\"rgba(255,0,0,0.5)\"/>", {red}},
        {"the smallest alpha digit", "<rect width=\"5\" height=\"5\" fill=\"#f001\"/>", {red}},
        {"fill-opacity 0", "<rect width=\"5\" height=\"5\" fill=\"#f00\" fill-opacity=\"0\"/>", {}},
        {"fill-opacity 0 per cent", "<rect width=\"5\" height=\"5\" fill=\"#f00\" fill-opacity=\"0%\"/>", {}},
        {"fill-opacity 0 beside a stroke", "<rect width=\"5\" height=\"5\" fill=\"#f00\" fill-opacity=\"0\" "
                                           "stroke=\"#00f\"/>", {blue}},
        // The element's own fill came first and chose the red layer of what does not show.
        {"fill-opacity 0 in a stroked group", "<g stroke=\"#00f\"><rect width=\"5\" height=\"5\" fill=\"#f00\" "
                                              "fill-opacity=\"0\"/></g>", {blue}},
        {"stroke-opacity 0 beside a fill", "<rect width=\"5\" height=\"5\" stroke=\"#f00\" stroke-opacity=\"0\" "
                                           "fill=\"#00f\"/>", {blue}},
        {"stroke-opacity 0 without a fill", "<rect width=\"5\" height=\"5\" fill=\"none\" stroke=\"#f00\" "
                                            "stroke-opacity=\"0\"/>", {}},
        {"fill-opacity inherited", "<g fill-opacity=\"0\"><rect width=\"5\" height=\"5\" fill=\"#f00\"/></g>", {}},
        {"the nearest fill-opacity decides", "<g fill-opacity=\"0\"><rect width=\"5\" height=\"5\" fill=\"#f00\" "
                                             "fill-opacity=\"1\"/></g>", {red}},
        {"fill-opacity in a sheet", "<style>.t{fill-opacity:0}</style><rect class=\"t\" width=\"5\" height=\"5\" "
                                    "fill=\"#f00\"/>", {}},
        {"opacity 0", "<rect width=\"5\" height=\"5\" fill=\"#f00\" opacity=\"0\"/>", {}},
        {"opacity 0 on a group", "<g opacity=\"0\"><g><rect width=\"5\" height=\"5\" fill=\"#f00\" "
                                 "opacity=\"1\"/></g></g>", {}},
        {"opacity 0 in the style", "<rect width=\"5\" height=\"5\" stroke=\"#f00\" style=\"opacity:0\"/>", {}},
        {"opacity 0 in a sheet", "<style>.g{opacity:0}</style><rect class=\"g\" width=\"5\" height=\"5\"/>", {}},
        {"partial opacity", "<rect width=\"5\" height=\"5\" fill=\"#f00\" opacity=\"0.5\"/>", {red}},
        {"opacity that does not read", "<rect width=\"5\" height=\"5\" fill=\"#f00\" opacity=\"none\"/>", {red}},
        {"a use of opacity 0", "<defs><rect id=\"r\" width=\"5\" height=\"5\" fill=\"#f00\"/></defs>"
                               "<use href=\"#r\" opacity=\"0\"/>", {}},
        {"text of fill-opacity 0", "<text fill=\"#f00\" fill-opacity=\"0\">A</text>", {}},
        {"a picture of opacity 0", "<image width=\"5\" height=\"5\" opacity=\"0\" href=\"data:image/png;base64,"
                                   "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\"/>",
         {}},
    });
    // The alpha each colour form gives, beside its opaque colour.
    const struct
    {
        const char *text;
        float alpha;
    } alphas[] = {
        {"#fff0", 0.0f},         {"#f008", 8.0f / 15},    {"#ffffff00", 0.0f},   {"#00ff0080", 128.0f / 255},
        {"rgba(0,0,0,0)", 0.0f}, {"rgba(0,0,255,0.5)", 0.5f}, {"rgb(255 0 0 / 50%)", 0.5f},
        {"hsla(0,0%,100%,0)", 0.0f}, {"rgba(0,0,0,2)", 1.0f}, {"rgba(0,0,0,-1)", 0.0f}, {"red", 1.0f},
        {"#f00", 1.0f},
    };
    for (const auto &row : alphas) {
        SCOPED_TRACE(row.text);
        QColor c;
        float alpha = -1;
        ASSERT_TRUE(parseSvgColor(QLatin1String(row.text), c, &alpha));
        EXPECT_NEAR(alpha, row.alpha, 1e-6);
        EXPECT_EQ(c.alpha(), 255) << "the layer colour stays opaque";
    }
}

// Linked pictures and uses of other files are not loaded, and the import says which by their file
// names (an Inkscape drawing whose photo was linked came in as its outline without a word); a
// drawing of nothing else is refused with what it links.
TEST_F(SvgForeignFixtures, LinkedPicturesAndFilesAreSaid)
{
    const QString pictures = QStringLiteral("Linked pictures are not loaded and were left out: %1. Embed them in the "
                                            "drawing to import them.");
    const QString files = QStringLiteral("Shapes used from other files are not loaded and were left out: %1.");
    ASSERT_TRUE(importFile("svg-linked-pictures.svg"));
    EXPECT_EQ(translator->importNotes,
              (QStringList{pictures.arg(QStringLiteral("photo.jpg, logo big.png")), files.arg(QStringLiteral("parts.svg"))}));

    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
    const QByteArray shown = "<rect width=\"5\" height=\"5\"/>";
    const struct
    {
        const char *name;
        QByteArray body;
        QStringList notes;
    } rows[] = {
        {"a relative path", "<image width=\"5\" height=\"5\" href=\"img/photo.png\"/>", {pictures.arg("photo.png")}},
        {"a web address", "<image width=\"5\" height=\"5\" href=\"https://example.com/a/b.jpg?size=2\"/>",
         {pictures.arg("b.jpg")}},
        {"a Windows path", "<image width=\"5\" height=\"5\" xlink:href=\"C:\\Users\\me\\scan.tif\"/>",
         {pictures.arg("scan.tif")}},
        {"the same file twice", "<image width=\"5\" height=\"5\" href=\"a.png\"/><image width=\"5\" height=\"5\" "
                                "href=\"a.png\"/>", {pictures.arg("a.png")}},
        {"a use of another file", "<use href=\"parts.svg#gear\"/>", {files.arg("parts.svg")}},
        // What a use shows is read as a definition: its links are said all the same.
        {"a linked picture in a used symbol", "<defs><symbol id=\"s\"><image width=\"5\" height=\"5\" "
                                              "href=\"in-symbol.png\"/></symbol></defs><use href=\"#s\"/>",
         {pictures.arg("in-symbol.png")}},
        {"a picture in defs no use shows", "<defs><image id=\"i\" width=\"5\" height=\"5\" href=\"unused.png\"/></defs>",
         {}},
        {"an embedded picture", "<image width=\"5\" height=\"5\" href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\"/>",
         {}},
        // What the drawing hides is said as hidden, not as linked.
        {"a hidden linked picture", "<image width=\"5\" height=\"5\" href=\"a.png\" display=\"none\"/>",
         {QStringLiteral("1 shape that the drawing hides (display: none or visibility: hidden) was left out.")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(importText(head + row.body + shown + "</svg>"));
        EXPECT_EQ(translator->importNotes, row.notes);
    }

    EXPECT_FALSE(importFile("svg-linked-only.svg"));
    EXPECT_EQ(translator->nullMessage, QStringLiteral("The drawing holds only linked pictures, which are not loaded: "
                                                      "photo.jpg. Embed them in the drawing to import them."));
    // A hidden shape beside it adds its own sentence, not a second full stop.
    EXPECT_FALSE(importText(head + "<image width=\"5\" height=\"5\" href=\"a.png\"/><rect width=\"5\" height=\"5\" "
                                   "display=\"none\"/></svg>"));
    EXPECT_EQ(translator->nullMessage, QStringLiteral("The drawing holds only linked pictures, which are not loaded: "
                                                      "a.png. Embed them in the drawing to import them. 1 shape that "
                                                      "the drawing hides (display: none or visibility: hidden) was "
                                                      "left out."));
    EXPECT_FALSE(importText(head + "<use href=\"parts.svg#gear\"/></svg>"));
    EXPECT_EQ(translator->nullMessage,
              QStringLiteral("the drawing holds only shapes used from other files, which are not loaded: parts.svg"));
    EXPECT_FALSE(importText(head + "<image width=\"5\" height=\"5\" href=\"a.png\"/><use href=\"b.svg#c\"/></svg>"));
    EXPECT_EQ(translator->nullMessage, QStringLiteral("the drawing holds only linked pictures and shapes used from "
                                                      "other files, which are not loaded: a.png, b.svg"));
}

// A nested viewport clips what it holds to its box unless its overflow is visible or auto, and a
// clip path what names it, in that element's user space; clips are not applied, so the shapes
// that reach past them are counted and said (a CAD export whose viewport showed a small part came
// in whole without a word). Each shape counts once however many clips hold it; one on the edge
// lies inside. A picture's clip path is its mask, and is not counted.
TEST_F(SvgForeignFixtures, ShapesPastANestedViewportOrAClipPathAreSaid)
{
    auto note = [](int n) {
        return n == 1 ? QStringLiteral("One shape reaches past the clip that would hide part of it: clips are not "
                                       "applied, so it was imported whole.")
                      : QStringLiteral("%1 shapes reach past the clip that would hide part of them: clips are not "
                                       "applied, so they were imported whole.")
                            .arg(n);
    };
    ASSERT_TRUE(importFile("svg-viewport-clip.svg"));
    EXPECT_EQ(translator->importNotes, QStringList{note(2)});
    ASSERT_TRUE(importFile("svg-clip-path.svg"));
    EXPECT_EQ(translator->importNotes, QStringList{note(2)});
    const QByteArray clip = "<defs><clipPath id=\"c\"><rect width=\"10\" height=\"10\"/></clipPath></defs>";

    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                            "viewBox=\"0 0 100 100\">";
    const struct
    {
        const char *name;
        QByteArray body;
        int past;
    } rows[] = {
        {"inside", "<svg x=\"10\" y=\"10\" width=\"20\" height=\"20\"><rect x=\"5\" y=\"5\" width=\"5\" height=\"5\"/></svg>", 0},
        {"on the edge", "<svg x=\"10\" y=\"10\" width=\"20\" height=\"20\"><rect width=\"20\" height=\"20\"/></svg>", 0},
        {"past it", "<svg x=\"10\" y=\"10\" width=\"20\" height=\"20\"><rect x=\"-1\" width=\"5\" height=\"5\"/></svg>", 1},
        {"overflow visible", "<svg width=\"20\" height=\"20\" overflow=\"visible\"><rect width=\"50\" height=\"5\"/></svg>", 0},
        {"overflow auto in the style", "<svg width=\"20\" height=\"20\" style=\"overflow: auto\"><rect width=\"50\" "
                                       "height=\"5\"/></svg>", 0},
        {"overflow hidden", "<svg width=\"20\" height=\"20\" overflow=\"hidden\"><rect width=\"50\" height=\"5\"/></svg>", 1},
        // A view box of 10 units shown 20 wide: 10 units fill it, 11 reach past.
        {"a view box", "<svg width=\"20\" height=\"20\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/>"
                       "<rect width=\"11\" height=\"5\"/></svg>", 1},
        // The box moves with the group around the viewport.
        {"a moved viewport", "<g transform=\"translate(50 50)\"><svg width=\"20\" height=\"20\"><rect x=\"15\" "
                             "width=\"5\" height=\"5\"/></svg></g>", 0},
        {"nested viewports", "<svg width=\"40\" height=\"40\"><svg width=\"20\" height=\"20\"><rect width=\"50\" "
                             "height=\"5\"/><rect width=\"30\" height=\"5\"/></svg></svg>", 2},
        {"a use past it", "<defs><rect id=\"r\" width=\"50\" height=\"5\"/></defs><svg width=\"20\" height=\"20\">"
                          "<use href=\"#r\"/></svg>", 1},
        {"a group past it", "<svg width=\"20\" height=\"20\"><g><rect width=\"5\" height=\"5\"/><rect y=\"18\" "
                            "width=\"5\" height=\"5\"/></g></svg>", 1},
        {"the root viewport", "<rect x=\"90\" width=\"50\" height=\"5\"/>", 0},
        {"inside a clip path", clip + "<rect width=\"5\" height=\"5\" clip-path=\"url(#c)\"/>", 0},
        {"past a clip path", clip + "<rect width=\"20\" height=\"5\" clip-path=\"url(#c)\"/>", 1},
        {"a clip path in the style", clip + "<path d=\"M0 0 L20 0\" stroke=\"#000\" style=\"clip-path: url('#c')\"/>", 1},
        {"a clip path on a group", clip + "<g clip-path=\"url(#c)\"><rect width=\"5\" height=\"5\"/><rect y=\"8\" "
                                          "width=\"5\" height=\"5\"/></g>", 1},
        // The clip lies in the rectangle's user space, moved with it.
        {"a clip path under a moved group", clip + "<g transform=\"translate(50 0)\"><rect width=\"5\" height=\"5\" "
                                                   "clip-path=\"url(#c)\"/></g>", 0},
        {"a clip path of the element's box units", "<defs><clipPath id=\"b\" clipPathUnits=\"objectBoundingBox\">"
                                                   "<rect width=\"0.5\" height=\"0.5\"/></clipPath></defs><rect "
                                                   "width=\"20\" height=\"5\" clip-path=\"url(#b)\"/>", 0},
        {"an unknown clip path", "<rect width=\"20\" height=\"5\" clip-path=\"url(#none)\"/>", 0},
        {"a picture's clip path", clip + "<image width=\"20\" height=\"5\" clip-path=\"url(#c)\" preserveAspectRatio=\"none\" "
                                         "href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\"/>", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(importText(head + row.body + "</svg>"));
        EXPECT_EQ(translator->importNotes, row.past == 0 ? QStringList() : QStringList{note(row.past)});
    }
}

// A clip path, a paint server or what a use shows is found wherever it stands: Matplotlib saves
// the axes' clip path in a second defs after the figure, so the data line past the axes came in
// whole without a word (the look-up read the first defs alone).
TEST_F(SvgForeignFixtures, ReferencesResolveWhereverTheirTargetStands)
{
    const QString one = QStringLiteral("One shape reaches past the clip that would hide part of it: clips are not "
                                       "applied, so it was imported whole.");
    ASSERT_TRUE(importFile("svg-matplotlib-clip.svg"));
    EXPECT_EQ(translator->importNotes, QStringList{one});

    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">";
    const QByteArray clip = "<clipPath id=\"c\"><rect width=\"10\" height=\"10\"/></clipPath>";
    const QByteArray past = "<rect width=\"20\" height=\"5\" fill=\"#000\" clip-path=\"url(#c)\"/>";
    const QByteArray png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    const struct
    {
        const char *name;
        QByteArray body;
        QStringList notes;
        QVector<QRgb> colours;
    } rows[] = {
        {"a clip path in the first defs", "<defs>" + clip + "</defs>" + past, {one}, {qRgb(0, 0, 0)}},
        {"a clip path in a later defs", "<defs/>" + past + "<defs>" + clip + "</defs>", {one}, {qRgb(0, 0, 0)}},
        {"a clip path in a defs inside a group", "<g><defs>" + clip + "</defs></g>" + past, {one}, {qRgb(0, 0, 0)}},
        {"a clip path further on, outside defs", past + clip, {one}, {qRgb(0, 0, 0)}},
        {"a clip path inside a group further on", past + "<g>" + clip + "</g>", {one}, {qRgb(0, 0, 0)}},
        {"a clip path that holds the shape", "<rect width=\"5\" height=\"5\" fill=\"#000\" clip-path=\"url(#c)\"/>"
                                             "<defs>" + clip + "</defs>", {}, {qRgb(0, 0, 0)}},
        {"a gradient in a later defs", "<defs/><rect width=\"5\" height=\"5\" fill=\"url(#g)\"/><defs><linearGradient "
                                       "id=\"g\"><stop stop-color=\"#0000ff\"/></linearGradient></defs>",
         {}, {qRgb(0, 0, 255)}},
        {"a use of a shape in a later defs", "<defs/><use xlink:href=\"#r\"/><defs><rect id=\"r\" width=\"5\" height=\"5\" "
                                             "fill=\"#ff0000\"/></defs>", {}, {qRgb(255, 0, 0)}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(importText(head + row.body + "</svg>"));
        EXPECT_EQ(translator->importNotes, row.notes);
        EXPECT_EQ(colours(), row.colours);
    }

    // A picture's clip path in a later defs still becomes its mask.
    ASSERT_TRUE(importText(head + "<defs/><image width=\"20\" height=\"20\" preserveAspectRatio=\"none\" href=\"" + png
                           + "\" clip-path=\"url(#c)\"/><defs>" + clip + "</defs></svg>"));
    BitmapShape *picture = nullptr;
    for (Shape *s : leaves())
        if (s->type() == Shape::Kind_Bitmap)
            picture = static_cast<BitmapShape *>(s);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->mask);
    EXPECT_EQ(leaves().size(), 2) << "the picture and its mask";
}

// What the reader does not draw is said with what the cut lacks: Inkscape's stock arrowheads, a
// hatch pattern and style-sheet rules it does not apply came in without a word. Nothing is said
// where nothing was left out.
TEST_F(SvgForeignFixtures, MarkersPatternsAndSheetRulesLeftOutAreSaid)
{
    const struct
    {
        const char *file;
        QStringList notes;
    } files[] = {
        {"svg-inkscape-markers.svg",
         {QStringLiteral("Markers (such as arrowheads) are not drawn and were left out of 2 shapes: Arrow1Lend, "
                         "Arrow1Lstart.")}},
        {"svg-inkscape-pattern.svg",
         {QStringLiteral("Pattern fills are not drawn: 2 shapes painted with a pattern (Strips1_1) came in as their "
                         "outlines alone.")}},
        {"svg-sheet-selectors.svg",
         {QStringLiteral("Style-sheet rules that are not applied were left out: rect, rect.bar, #hit, "
                         "[data-kind=\"grid\"]. Only class rules (.name) are applied, so the shapes these rules style "
                         "came in without them.")}},
        // The sheet's element, attribute and universal rules style nothing that is drawn.
        {"svg-sheet-at-rules.svg", {}},
        {"svg-pattern.svg",
         {QStringLiteral("Pattern fills are not drawn: 1 shape painted with a pattern (p) came in as its outline "
                         "alone.")}},
    };
    for (const auto &row : files) {
        SCOPED_TRACE(row.file);
        ASSERT_TRUE(importFile(row.file));
        EXPECT_EQ(translator->importNotes, row.notes);
    }

    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
    const QByteArray marker = "<defs><marker id=\"m\"><path d=\"M0 0 L2 1 L0 2 z\"/></marker><marker id=\"e\"/>"
                              "<pattern id=\"p\" width=\"2\" height=\"2\"><rect width=\"1\" height=\"1\"/></pattern>"
                              "<linearGradient id=\"g\"><stop stop-color=\"#00f\"/></linearGradient></defs>";
    auto markers = [](int n, const char *ids) {
        return n == 1 ? QStringLiteral("Markers (such as arrowheads) are not drawn and were left out of 1 shape: %1.")
                            .arg(QLatin1String(ids))
                      : QStringLiteral("Markers (such as arrowheads) are not drawn and were left out of %1 shapes: %2.")
                            .arg(n)
                            .arg(QLatin1String(ids));
    };
    const QString pattern = QStringLiteral("Pattern fills are not drawn: 1 shape painted with a pattern (p) came in "
                                           "as its outline alone.");
    auto rules = [](const char *selectors) {
        return QStringLiteral("Style-sheet rules that are not applied were left out: %1. Only class rules (.name) are "
                              "applied, so the shapes these rules style came in without them.")
            .arg(QLatin1String(selectors));
    };
    const struct
    {
        const char *name;
        QByteArray body;
        QStringList notes;
    } rows[] = {
        {"marker-end attribute", marker + "<path d=\"M0 0 L9 0\" stroke=\"#000\" marker-end=\"url(#m)\"/>", {markers(1, "m")}},
        {"marker-start on a polyline", marker + "<polyline points=\"0 0 5 5\" stroke=\"#000\" style=\"marker-start: "
                                                "url(#m)\"/>", {markers(1, "m")}},
        {"marker-mid on a polygon", marker + "<polygon points=\"0 0 5 5 9 0\" marker-mid=\"url(#m)\"/>", {markers(1, "m")}},
        {"the marker shorthand in a class rule", marker + "<style>.a{marker: url(#m)}</style><line x1=\"0\" "
                                                          "y1=\"0\" x2=\"9\" y2=\"0\" stroke=\"#000\" class=\"a\"/>", {markers(1, "m")}},
        {"markers inherited from a group", marker + "<g marker-end=\"url(#m)\"><path d=\"M0 0 L9 0\" stroke=\"#000\"/>"
                                                    "<path d=\"M0 5 L9 5\" stroke=\"#000\"/></g>", {markers(2, "m")}},
        // No note where nothing is left out.
        {"a line has no middle vertex", marker + "<line x1=\"0\" y1=\"0\" x2=\"9\" y2=\"0\" stroke=\"#000\" marker-mid=\"url(#m)\"/>", {}},
        {"no markers on a rect", marker + "<rect width=\"5\" height=\"5\" marker-end=\"url(#m)\"/>", {}},
        {"an empty marker", marker + "<path d=\"M0 0 L9 0\" stroke=\"#000\" marker-end=\"url(#e)\"/>", {}},
        {"a missing marker", marker + "<path d=\"M0 0 L9 0\" stroke=\"#000\" marker-end=\"url(#x)\"/>", {}},
        {"marker none", marker + "<g marker-end=\"url(#m)\"><path d=\"M0 0 L9 0\" stroke=\"#000\" "
                                 "marker-end=\"none\"/></g>", {}},
        {"a hidden shape with markers", marker + "<path d=\"M0 0 L9 0\" stroke=\"#000\" marker-end=\"url(#m)\" "
                                                 "display=\"none\"/><rect width=\"5\" height=\"5\"/>",
         {QStringLiteral("1 shape that the drawing hides (display: none or visibility: hidden) was left out.")}},
        {"a pattern fill", marker + "<rect width=\"5\" height=\"5\" fill=\"url(#p)\"/>", {pattern}},
        {"a pattern stroke", marker + "<path d=\"M0 0 L9 0\" style=\"stroke: url('#p')\"/>", {pattern}},
        {"a pattern fill inherited", marker + "<g fill=\"url(#p)\"><circle r=\"5\"/></g>", {pattern}},
        {"a gradient", marker + "<rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>", {}},
        {"a missing pattern's fallback", marker + "<rect width=\"5\" height=\"5\" fill=\"url(#x) #f00\"/>", {}},
        {"rules of each kind", "<style>rect{fill:red} rect.a{fill:red} #i{fill:red} [data-x]{fill:red} "
                               "g > .b{fill:red} .c:first-child{fill:red}</style><g><rect id=\"i\" class=\"a b c\" "
                               "data-x=\"1\" width=\"5\" height=\"5\"/></g>",
         {rules("rect, rect.a, #i, [data-x], g > .b, .c:first-child")}},
        {"a list with a class", "<style>.a, circle { fill: none }</style><circle class=\"a\" r=\"5\"/><circle r=\"4\"/>",
         {rules("circle")}},
        {"a rule for a group", "<style>g { stroke: #00f }</style><g><rect width=\"5\" height=\"5\"/></g>", {rules("g")}},
        // No note where nothing is left out.
        {"rules that match nothing drawn", "<style>circle{fill:red} #j{fill:red} rect.z{fill:red} [data-y]{fill:red} "
                                           "rect::before{fill:red}</style><rect id=\"i\" width=\"5\" height=\"5\"/>",
         {}},
        {"rules of what is not read", "<style>* { stroke-linejoin: round; stroke-width: 2 } rect { opacity: 1; "
                                      "display: inline }</style><rect width=\"5\" height=\"5\"/>", {}},
        {"rules in media and font faces", "<style>@media print { rect { fill: none } } @font-face { font-family: "
                                          "X }</style><rect width=\"5\" height=\"5\"/>", {}},
        {"rules for the inside of a pattern", marker + "<style>pattern rect { fill: #0f0 }</style><rect width=\"5\" "
                                                       "height=\"5\"/>", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(importText(head + row.body + "</svg>"));
        EXPECT_EQ(translator->importNotes, row.notes);
    }
}

// The program's own icon sets say nothing, their class-rule sheets included: they leave nothing
// out. The three Boolean icons alone paint a circle through another one's clip, which reaches past
// it, and say so.
TEST_F(SvgForeignFixtures, TheIconSetsImportWithoutANote)
{
    const QStringList clipped{QStringLiteral("bool-difference.svg"), QStringLiteral("bool-difference2.svg"),
                              QStringLiteral("bool-intersection.svg")};
    const QString one = QStringLiteral("One shape reaches past the clip that would hide part of it: clips are not "
                                       "applied, so it was imported whole.");
    int read = 0;
    QDirIterator it(QStringLiteral(ZT_FORMATS_TEST_DATA "/../../../../CoreGui"), {QStringLiteral("*.svg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (importText(file.readAll()))
            ++read;
        EXPECT_EQ(translator->importNotes, clipped.contains(it.fileName()) ? QStringList{one} : QStringList());
    }
    EXPECT_GT(read, 100);
}
