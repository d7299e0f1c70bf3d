// SVG text elements read into text shapes: fonts, sizes, alignment, runs and spans, definitions.
#include "SVGTranslator.h"

#include "FontRegistry.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "Prefs.h"
#include "TextFontMetrics.h"
#include "TextShape.h"

#include <QDomDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A page of 100 x 100 px: one user unit is one pixel of 25.4/96 mm.
constexpr float Px = 25.4f / 96.0f;

// Holds the global state a text import depends on: palette, published preferences, layer lists and
// font registry. Tests go through import() and look at the result with texts(), origin() and
// advance().
class SvgText : public ::testing::Test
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
        prefs->defaultFontName = QStringLiteral("DejaVu Sans");
        // The layer lists read the published preferences, so the pointer is set before they are
        // built.
        GlobalPrefs = prefs.get();
        buildLayerLists();
        FontRegistry &r = FontRegistry::instance();
        // The registry is a program-wide singleton. Its contents are copied aside, then replaced
        // by an empty registry with just two families, so that "Alpha Sans" is unknown whatever
        // was registered before.
        saved = r;
        r = FontRegistry();
        for (const char *family : {"DejaVu Sans", "Liberation Serif"}) {
            ZTFont f;
            f.family = f.name = QString::fromLatin1(family);
            f.font = QFont(f.family);
            r.addFont(f);
        }
    }
    void TearDown() override
    {
        // Later tests in the same process get back the registry as it was.
        FontRegistry::instance() = saved;
        freeLayerLists();
        // The fixture's own Prefs object is destroyed right after this, and the global pointer
        // must not outlive it.
        GlobalPrefs = nullptr;
    }

    // Wraps the body in the 100 px page and imports it. The caller owns the tree; a null result
    // means nothing was imported, and translator->nullReason then tells why.
    std::unique_ptr<Shape> import(const QByteArray &body, const QByteArray &extra = QByteArray())
    {
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100px\" height=\"100px\" "
                               "viewBox=\"0 0 100 100\" "
                               + extra + ">" + body + "</svg>";
        // An existing translator is kept, so a test can set limits on it before the call and read
        // nullReason after it. A test that wants a fresh one resets the pointer first.
        if (!translator)
            translator = std::make_unique<SVGTranslator>();
        translator->setPrefs(prefs.get());
        return std::unique_ptr<Shape>(translator->importShapes(svg.constData(), svg.size()));
    }
    static QVector<TextShape *> texts(Shape *tree)
    {
        // Lists the text leaves in the tree's order, which the tests rely on when they index runs.
        // The pointers are borrowed and die with the tree; a null tree gives an empty list.
        QVector<TextShape *> out;
        if (!tree)
            return out;
        for (Shape *s : static_cast<GroupShape *>(tree)->leafShapes())
            if (s->type() == Shape::Kind_Text)
                out.append(static_cast<TextShape *>(s));
        return out;
    }
    // Where the text's origin, its first baseline's start, lands on the canvas.
    static Point2 origin(const TextShape *t) { return t->transform.map(Point2(0, 0)); }
    // The advance of a run as the reader measures it, in user units.
    static float advance(const TextShape *t, const QString &measured)
    {
        // Measures at a pixel size of 100 and scales down to the text's height: a width of 250 at
        // height 20 is 50 units. The letter spacing is held in hundredths of the size, so at 100
        // pixels it can be used as it stands: 12.5 there becomes 2 at height 16.
        ZTFont f = t->font;
        f.setPixelSize(100);
        f.setWeight(t->bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, t->letterSpacing);
        return float(TextFontMetrics(f).width(measured)) * t->height / 100.0f;
    }

    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<SVGTranslator> translator;
    FontRegistry saved;
};

} // namespace

// Every row imports one small drawing and checks the font, size, weight and alignment of its first
// text, which always reads "A".
TEST_F(SvgText, ElementStyle)
{
    struct Case {
        const char *name;
        QByteArray body;
        const char *family;
        float height; // user units
        bool bold;
        // As the rows show, hAlign runs 0, 1, 2 for start, middle and end, and vAlign 0, 1, 2 for
        // hanging, central and the plain baseline.
        int hAlign, vAlign;
    };
    // Heights are in user units, here pixels: 12pt is 12 × 96 / 72 = 16, and 2mm is 2 / Px, about
    // 7.56. A size that cannot be read falls back to 10, as if none were given. A numeric weight
    // of 700 does not count as bold, only the word does. Where both baseline attributes are
    // present, alignment-baseline decides.
    const Case cases[] = {
        {"defaults", "<text>A</text>", "DejaVu Sans", 10, false, 0, 2},
        {"list of families, size in points",
         "<text font-family=\"Liberation Serif, DejaVu Sans\" font-size=\"12pt\">A</text>", "Liberation Serif", 16,
         false, 0, 2},
        {"quoted family", "<text font-family=\"'Liberation Serif', serif\">A</text>", "Liberation Serif", 10, false, 0,
         2},
        {"unknown family takes the default", "<text font-family=\"Alpha Sans, Beta Serif\">A</text>", "DejaVu Sans", 10,
         false, 0, 2},
        {"style size in px", "<text font-size=\"8\" style=\"font-size:20px\">A</text>", "DejaVu Sans", 20, false, 0, 2},
        {"size from the parent's style", "<g style=\"font-size:30px\"><text>A</text></g>", "DejaVu Sans", 30, false, 0,
         2},
        {"size in millimetres", "<text font-size=\"2mm\">A</text>", "DejaVu Sans", 2 / Px, false, 0, 2},
        {"size that does not read", "<text font-size=\"medium\">A</text>", "DejaVu Sans", 10, false, 0, 2},
        {"numeric weight", "<text font-weight=\"700\">A</text>", "DejaVu Sans", 10, false, 0, 2},
        {"bold", "<text font-weight=\"bold\">A</text>", "DejaVu Sans", 10, true, 0, 2},
        {"bold in the style", "<text style=\"font-weight:bold\">A</text>", "DejaVu Sans", 10, true, 0, 2},
        {"central, end", "<text dominant-baseline=\"central\" text-anchor=\"end\">A</text>", "DejaVu Sans", 10, false,
         2, 1},
        {"hanging, middle in the style",
         "<text alignment-baseline=\"hanging\" dominant-baseline=\"central\" style=\"text-anchor:middle\">A</text>",
         "DejaVu Sans", 10, false, 1, 0},
        {"class rule over attribute, style over class",
         "<style>.big { font-size: 30px; font-family: 'Liberation Serif' }</style>"
         "<text class=\"big\" font-size=\"8\">A</text><text class=\"big\" style=\"font-size:40px\">B</text>",
         "Liberation Serif", 30, false, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new translator for each row keeps anything a reader might remember from one drawing,
        // such as class rules, out of the next.
        translator.reset();
        auto tree = import(c.body);
        ASSERT_TRUE(tree);
        const QVector<TextShape *> all = texts(tree.get());
        ASSERT_FALSE(all.isEmpty());
        // In the class rule row this is the text "A": the rule's 30px beats its attribute of 8.
        const TextShape *t = all.first();
        EXPECT_EQ(t->text, QStringLiteral("A"));
        EXPECT_EQ(t->font.family, QString::fromLatin1(c.family));
        EXPECT_NEAR(t->height, c.height, 1e-3);
        EXPECT_EQ(t->bold, c.bold);
        EXPECT_EQ(t->hAlign, c.hAlign);
        EXPECT_EQ(t->vAlign, c.vAlign);
    }
}

TEST_F(SvgText, PointsAreTheirTrueSizeOnThePage)
{
    // 12 pt are 16 px of the page, which is 4.2333 mm.
    auto tree = import("<text font-size=\"12pt\" style=\"letter-spacing:2px\">A</text>");
    const QVector<TextShape *> all = texts(tree.get());
    ASSERT_EQ(all.size(), 1);
    // The height stays in user units and the transform carries the scale to millimetres: 16 ×
    // 0.264583 is 4.2333, the same as 12 points of 0.352778 mm.
    EXPECT_NEAR(all[0]->height * std::fabs(all[0]->transform.m22), 12 * 0.35277778f, 1e-4);
    // Spacing in hundredths of the size: 2 of 16 px.
    EXPECT_NEAR(all[0]->letterSpacing, 12.5f, 1e-4);
}

// Checks where the first baseline's start lands, and that neither the y flip of the page nor a
// mirror preference leaves the letters reversed.
TEST_F(SvgText, PlacedUprightAtItsPosition)
{
    struct Case { const char *name; bool mirrorX, mirrorY; QByteArray attributes; Point2 at; };
    // Expected points are canvas millimetres with y up, so y = 20 px becomes -20 * Px, about
    // -5.29. The transform row adds its shift before scaling: (10 + 5, 20 + 5) px. Mirror X
    // negates x, while mirror Y undoes the usual negation and leaves y positive.
    const Case cases[] = {
        {"user units", false, false, "x=\"10\" y=\"20\"", Point2(10 * Px, -20 * Px)},
        {"px taken as they are", false, false, "x=\"10px\" y=\"20px\"", Point2(10 * Px, -20 * Px)},
        {"millimetres", false, false, "x=\"5mm\" y=\"3mm\"", Point2(5, -3)},
        {"a list places the run by its first value", false, false, "x=\"10 20 30\" y=\"20,1\"",
         Point2(10 * Px, -20 * Px)},
        {"transform", false, false, "x=\"10\" y=\"20\" transform=\"translate(5 5)\"", Point2(15 * Px, -25 * Px)},
        {"mirror X", true, false, "x=\"10\" y=\"20\"", Point2(-10 * Px, -20 * Px)},
        {"mirror Y", false, true, "x=\"10\" y=\"20\"", Point2(10 * Px, 20 * Px)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flags must be set before import(), which hands these preferences to the translator
        // and reads the drawing in the same call.
        prefs->mirrorX = c.mirrorX;
        prefs->mirrorY = c.mirrorY;
        translator.reset();
        auto tree = import("<text " + c.attributes + ">Hi</text>");
        const QVector<TextShape *> all = texts(tree.get());
        ASSERT_EQ(all.size(), 1);
        const Point2 at = origin(all[0]);
        EXPECT_NEAR(at.x, c.at.x, 1e-4);
        EXPECT_NEAR(at.y, c.at.y, 1e-4);
        // Readable: no flip left in the text's own transform, whatever the mirrors.
        EXPECT_GT(all[0]->transform.m11, 0);
        EXPECT_GT(all[0]->transform.m22, 0);
        // One user unit is one pixel on this page, so the text's scale is exactly the pixel size,
        // also under a mirror.
        EXPECT_NEAR(all[0]->transform.m22, Px, 1e-6);
    }
}

// Follows a pen along the line: the second run starts at the first run's x plus its measured
// advance, whereas the third has an x of its own and ignores what came before.
TEST_F(SvgText, RunsAndSpans)
{
    // Each text node is a run; a run starts where the one before ends.
    auto tree = import("<text x=\"10\" y=\"50\" fill=\"red\" font-size=\"20\">Hello <tspan fill=\"blue\">World</tspan>"
                       "<tspan x=\"70\" font-size=\"30\" font-weight=\"bold\">Far</tspan></text>");
    QVector<TextShape *> all = texts(tree.get());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0]->text, QStringLiteral("Hello "));
    EXPECT_EQ(all[1]->text, QStringLiteral("World"));
    EXPECT_EQ(all[2]->text, QStringLiteral("Far"));
    // The first run is measured with one blank more.
    EXPECT_NEAR(origin(all[1]).x, (10 + advance(all[0], QStringLiteral("Hello  "))) * Px, 1e-3);
    // The span gives no y, so it stays on the text's baseline.
    EXPECT_NEAR(origin(all[1]).y, -50 * Px, 1e-4);
    // An explicit x is a position on the page and is not added to the pen: 70, not the end of
    // "World" plus 70.
    EXPECT_NEAR(origin(all[2]).x, 70 * Px, 1e-4);
    // Size comes down from the text element unless the span sets its own, and the third span's
    // bold must not leak into the second.
    EXPECT_FLOAT_EQ(all[1]->height, 20);
    EXPECT_FLOAT_EQ(all[2]->height, 30);
    EXPECT_FALSE(all[1]->bold);
    EXPECT_TRUE(all[2]->bold);
    // Red and blue on two layers, the unstyled span keeping the text's red.
    EXPECT_NE(all[0]->cutSetting, all[1]->cutSetting);
    EXPECT_EQ(all[0]->cutSetting, all[2]->cutSetting);

    // Spans that follow each other directly get no blank between them.
    translator.reset();
    tree = import("<text x=\"0\" y=\"10\"><tspan>AB</tspan><tspan>CD</tspan></text>");
    // Assigning the new tree freed the shapes the old list pointed to, so the list is filled again
    // before it is used.
    all = texts(tree.get());
    ASSERT_EQ(all.size(), 2);
    EXPECT_NEAR(origin(all[1]).x, advance(all[0], QStringLiteral("AB")) * Px, 1e-3);
}

// The rows give the texts expected from a body, in drawing order, one entry for each run.
TEST_F(SvgText, WhatBecomesARun)
{
    struct Case { const char *name; QByteArray body; QStringList runs; };
    // Line breaks and indents collapse, so "\n   Two\n   words\n" gives "Two words". In the
    // unpainted row, C names a red fill of its own but still goes with its unpainted parent, while
    // D after the span is read again.
    const Case cases[] = {
        {"source lines are one line of words", "<text>\n   Two\n   words\n</text>", {"Two words"}},
        {"unpainted span skipped with its children",
         "<text>A<tspan fill=\"none\" stroke=\"none\">B<tspan fill=\"red\">C</tspan></tspan>D</text>",
         {"A", "D"}},
        {"descriptions are not drawn", "<text><title>tip</title>A</text>", {"A"}},
        {"character data", "<text><![CDATA[a<b]]></text>", {"a<b"}},
        {"nested spans", "<text><tspan>A<tspan>B</tspan></tspan></text>", {"A", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        translator.reset();
        auto tree = import(c.body);
        ASSERT_TRUE(tree);
        QStringList runs;
        for (TextShape *t : texts(tree.get()))
            runs << t->text;
        EXPECT_EQ(runs, c.runs);
    }
}

// Text that yields no usable shape gives a null tree, with the same reason whether it has no
// paint, no characters or no finite place.
TEST_F(SvgText, UnpaintedEmptyOrBoundlessTextMakesNothing)
{
    // The last two bodies overflow: 1e38 × 1e30 and 1e38 × 1e5 are both beyond the largest float,
    // about 3.4e38. They must be dropped and not passed on with infinite bounds.
    for (const QByteArray &body : {QByteArray("<text fill=\"none\">A</text>"), QByteArray("<text x=\"5\"></text>"),
                                  QByteArray("<text>   </text>"),
                                  QByteArray("<text font-size=\"1e38\" transform=\"scale(1e30)\">A</text>"),
                                  QByteArray("<text x=\"1e38\" transform=\"translate(1e38) scale(1e5)\">A</text>")}) {
        translator.reset();
        EXPECT_FALSE(import(body)) << body.constData();
        EXPECT_EQ(translator->nullReason, SVGTranslator::Null_Empty);
    }
}

// Follows a definition through its uses: the runs must appear once for each use and not a further
// time for the definition.
TEST_F(SvgText, TextInDefinitionsIsADefinition)
{
    // Used twice; the definition itself is not drawn and never filed.
    auto tree = import("<defs><text id=\"t\" fill=\"#0000ff\" x=\"1\">Def<tspan>More</tspan></text>"
                       "<text>no id</text></defs>"
                       "<use href=\"#t\" x=\"10\"/><use href=\"#t\" x=\"20\"/>");
    ASSERT_TRUE(tree);
    const QVector<TextShape *> all = texts(tree.get());
    // Two uses of a text with two runs make four. Indexes 0 and 2 are the "Def" runs, at the
    // definition's x of 1 plus the use's 10 and 20.
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0]->text, QStringLiteral("Def"));
    EXPECT_NEAR(origin(all[0]).x, 11 * Px, 1e-4);
    EXPECT_NEAR(origin(all[2]).x, 21 * Px, 1e-4);
    // Counts the shapes the colour map holds over all its groups. Had the definition's runs or the
    // text without an id been filed too, the sum would exceed 4.
    int filed = 0;
    for (const ImportColorGroup &g : translator->colorMap.colorGroups())
        filed += g.shapes.size();
    EXPECT_EQ(filed, 4);
    for (TextShape *t : all)
        EXPECT_EQ(t->importColorMark, 0);

    // A text in defs alone imports nothing.
    translator.reset();
    EXPECT_FALSE(import("<defs><text id=\"t\">A</text></defs>"));
    EXPECT_EQ(translator->nullReason, SVGTranslator::Null_Empty);
}

// Every run counts towards maxShapes, and nested spans count towards maxDepth. Going over either
// refuses the whole drawing with Null_Limit and returns no partial tree.
TEST_F(SvgText, LimitsCountRunsAndSpanNesting)
{
    // The translator is made by hand because the limit has to be in place before import(), which
    // keeps the one it finds.
    translator = std::make_unique<SVGTranslator>();
    translator->setPrefs(prefs.get());
    translator->maxShapes = 2;
    EXPECT_FALSE(import("<text>A<tspan>B</tspan><tspan>C</tspan></text>"));
    EXPECT_EQ(translator->nullReason, SVGTranslator::Null_Limit);

    QByteArray deep = "<text>";
    // Twenty nested spans against a limit of 10.
    for (int i = 0; i < 20; ++i)
        deep += "<tspan>";
    deep += "A";
    for (int i = 0; i < 20; ++i)
        deep += "</tspan>";
    deep += "</text>";
    translator = std::make_unique<SVGTranslator>();
    translator->setPrefs(prefs.get());
    translator->maxDepth = 10;
    EXPECT_FALSE(import(deep));
    EXPECT_EQ(translator->nullReason, SVGTranslator::Null_Limit);
    // The same nesting passes with the default depth, so the refusal above comes from the lowered
    // limit and not from the markup.
    translator = std::make_unique<SVGTranslator>();
    translator->setPrefs(prefs.get());
    // The temporary tree lives until the end of this statement, long enough to count its texts but
    // not to keep the pointers.
    EXPECT_EQ(texts(import(deep).get()).size(), 1);

    // Spans side by side nest no deeper than one.
    QByteArray wide = "<text>";
    // Forty siblings under a limit of 10 pass only if the depth drops back as each span ends.
    for (int i = 0; i < 40; ++i)
        wide += "<tspan>A</tspan>";
    wide += "</text>";
    translator = std::make_unique<SVGTranslator>();
    translator->maxDepth = 10;
    EXPECT_EQ(texts(import(wide).get()).size(), 40) << translator->nullMessage.toStdString();
}

// Style declarations gather from the element up through its ancestors, and the nearest one wins:
// the text's 12px hides the outer group's 9px, while fill is inherited through a group without a
// style.
TEST(SvgDeclarations, InheritedStyleMapNearestWins)
{
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral("<g style=\"font-size:9px; fill:red;broken;a:b:c\">"
                                              "<g><text style=\"font-size: 12px ;\"/></g></g>")));
    const QDomElement text = doc.documentElement().firstChildElement().firstChildElement();
    const QMap<QString, QString> map = inheritedStyleMap(text);
    EXPECT_EQ(map.value(QStringLiteral("font-size")), QStringLiteral("12px"));
    EXPECT_EQ(map.value(QStringLiteral("fill")), QStringLiteral("red"));
    EXPECT_FALSE(map.contains(QStringLiteral("a")));
    // Just font-size and fill remain. "broken" has no colon and "a:b:c" has one too many, so
    // neither gives an entry.
    EXPECT_EQ(map.size(), 2);
}

// The lookup must match a whole property name, not part of one: font-size is found in neither
// font-size-adjust nor x-font-size. Blanks around the name and value go, and so do the quotes of
// 'Open Sans'.
TEST(SvgDeclarations, FindDeclaration)
{
    struct Case { const char *text; const char *name; bool found; const char *value; };
    const Case cases[] = {
        {"font-size:12px;fill:red", "font-size", true, "12px"},
        {"fill:red; font-family : 'Open Sans' ", "font-family", true, "Open Sans"},
        {"font-size-adjust:0.5;x-font-size:3", "font-size", false, ""},
        {"font-weight:bold", "font-size", false, ""},
        {"font-size:", "font-size", true, ""},
    };
    for (const Case &c : cases) {
        // The marker shows that a failed lookup leaves the caller's value alone, and tells that
        // apart from a declaration that is present with nothing after its colon.
        QString value = QStringLiteral("unchanged");
        EXPECT_EQ(findDeclaration(QString::fromLatin1(c.text), QString::fromLatin1(c.name), value), c.found) << c.text;
        EXPECT_EQ(value, c.found ? QString::fromLatin1(c.value) : QStringLiteral("unchanged")) << c.text;
    }
}
