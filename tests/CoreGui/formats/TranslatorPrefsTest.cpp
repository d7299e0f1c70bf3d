// Readers and writers follow the preferences they were handed, never the program's published ones.
#include "AITranslator.h"
#include "DXFTranslator.h"
#include "HPGLTranslator.h"
#include "SCProTranslator.h"
#include "SVGTranslator.h"

#include "CutSetting.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "Prefs.h"
#include "RectShape.h"
#include "Rect2.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every drawing holds one stroke from (10, 10) to (20, 20) in its own units, so a mirrored
// x axis moves it to the left of the origin.
struct ImportRow
{
    const char *name;
    // Makes a new reader at each call, owned by the caller, so no import sees state left by
    // another.
    std::function<Translator *()> make;
    QByteArray bytes;
};

// The numbers differ because the units do: 400 to 800 plotter units at 1016 per inch are 10 to 20
// mm, and 28 to 57 PDF points are about 9.9 to 20.1 mm. A new row needs its whole stroke at
// positive x, since the tests tell a mirrored import by the sign alone.
const ImportRow importRows[] = {
    {"svg", [] { return new SVGTranslator; },
     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
     "<path d=\"M10 10 L20 20\" stroke=\"black\" fill=\"none\"/></svg>"},
    {"dxf", [] { return new DXFTranslator; },
     "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n10\n20\n10\n11\n20\n21\n20\n0\nENDSEC\n0\nEOF\n"},
    {"hpgl", [] { return new HPGLTranslator; }, "IN;SP1;PU400,400;PD800,800;"},
    {"scpro", [] { return new SCProTranslator; },
     "<?xml version=\"1.0\"?>\n<SignCut Version=\"2.1\"><Other><Path/></Other><Image><Paths>"
     "<Path><Nodes><Node point=\"10;10\"/><Node point=\"20;20\" bez1=\"10;10\" bez2=\"20;20\"/></Nodes></Path>"
     "</Paths></Image></SignCut>\n"},
    {"pdf", [] { return new AITranslator; },
     "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
     "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
     "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >> endobj\n"
     "4 0 obj << /Length 27 >> stream\n28 28 m 57 57 l 0 0 0 RG S\nendstream endobj\n"
     "trailer << /Root 1 0 R >>\n%%EOF\n"},
};

// Keeps two sets of preferences apart: published is what GlobalPrefs points to, given is what the
// translators are handed. Tests set the two to opposite values, so code that follows the wrong one
// gives a visibly different result.
class TranslatorPrefs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        // The layer lists read the published record; the readers must not.
        GlobalPrefs = &published;
        buildLayerLists();
    }
    void TearDown() override
    {
        // The lists go first, while the published record they were built from is still reachable.
        freeLayerLists();
        GlobalPrefs = nullptr;
    }
    Rect2 importedBounds(const ImportRow &row)
    {
        // Each call uses a new reader with the given preferences; the tree is destroyed before the
        // reader that made it.
        std::unique_ptr<Translator> t(row.make());
        t->setPrefs(&given);
        std::unique_ptr<Shape> tree(t->importShapes(row.bytes.constData(), row.bytes.size()));
        // A refused import gives a default rectangle, so the bounds are not asked of a null tree.
        if (!tree)
            return Rect2();
        return tree->boundingBox();
    }
    QByteArray exported(Translator &t, const QVector<Shape *> &shapes)
    {
        QByteArray out;
        // The buffer writes straight into the byte array, so the result is complete without
        // closing it first.
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        t.setPrefs(&given);
        EXPECT_TRUE(t.exportShapes(shapes, &buffer));
        return out;
    }

    // The test framework builds a new fixture for every test, so flags set in one do not carry
    // over to the next.
    Prefs published;
    Prefs given;
};

} // namespace

// Imports each drawing twice with the two mirror flags opposed, then swapped. A reader following
// the published flag fails both halves.
TEST_F(TranslatorPrefs, ImportsMirrorAsTheGivenPreferencesSay)
{
    for (const ImportRow &row : importRows) {
        SCOPED_TRACE(row.name);
        given.mirrorX = false;
        published.mirrorX = true;
        const Rect2 plain = importedBounds(row);
        ASSERT_GT(plain.width, 0.0f);
        EXPECT_GT(plain.x, 0.0f) << "the published mirror flag was followed";

        given.mirrorX = true;
        published.mirrorX = false;
        const Rect2 mirrored = importedBounds(row);
        // A mirror moves the stroke without resizing it: 10 to 20 becomes -20 to -10, so even the
        // right edge is negative.
        EXPECT_NEAR(mirrored.width, plain.width, 1e-3);
        EXPECT_LT(mirrored.right(), 0.0f) << "the given mirror flag was ignored";
    }
}

TEST_F(TranslatorPrefs, SvgPixelSizeAndHpglUnitFollowTheGivenPreferences)
{
    // 10 px at 96 px per inch is 2.646 mm, at 72 px per inch 3.528 mm; 400 plotter units at
    // 1016 per inch are 10 mm, at 1000 per inch 10.16 mm.
    const ImportRow pixels{"svg px", [] { return new SVGTranslator; },
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                           "<path d=\"M0 0 L10 0\" stroke=\"black\" fill=\"none\"/></svg>"};
    const ImportRow plotter{"hpgl", [] { return new HPGLTranslator; }, "IN;SP1;PU0,0;PD400,0;"};
    // Each row names a drawing, a way to switch its preference and the widths expected with the
    // switch on and off. The drawings are held by reference and must outlive the table.
    const struct
    {
        const ImportRow &row;
        std::function<void(Prefs &, bool)> set;
        float widthOn, widthOff;
    } rows[] = {
        {pixels, [](Prefs &p, bool on) { p.svg96dpi = !on; }, 25.4f / 72 * 10, 25.4f / 96 * 10},
        {plotter, [](Prefs &p, bool on) { p.hpgl1000 = on; }, 10.16f, 10.0f},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row.name);
        // The published value is always the opposite, so a reader that looked there would return
        // the other width of the row.
        r.set(given, true);
        r.set(published, false);
        EXPECT_NEAR(importedBounds(r.row).width, r.widthOn, 1e-3);
        r.set(given, false);
        r.set(published, true);
        EXPECT_NEAR(importedBounds(r.row).width, r.widthOff, 1e-3);
    }
}

// Compares whole files byte for byte: changing only the published flags must change nothing, and
// changing only the given ones must change something. This needs writers whose output is
// repeatable; one that wrote the current time would fail here.
TEST_F(TranslatorPrefs, ExportsDoNotChangeWithThePublishedPreferences)
{
    GroupShape group;
    auto *r = new RectShape(40, 20);
    // The rectangle is moved away from the origin so that flipping the axes gives different
    // coordinates.
    r->setTransform(Transform2(1, 0, 0, 1, 30, 15));
    // The layer lists built in SetUp have to exist by now, since the cut setting is taken from
    // them.
    r->cutSetting = layerCutSetting(1, false);
    group.addChild(r, false);
    const struct
    {
        const char *name;
        std::function<Translator *()> make;
    } rows[] = {
        {"svg", [] { return new SVGTranslator; }},
        {"dxf", [] { return new DXFTranslator; }},
        {"ai", [] { return new AITranslator; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        given.mirrorX = given.mirrorY = false;
        published.mirrorX = published.mirrorY = false;
        std::unique_ptr<Translator> first(row.make());
        const QByteArray reference = exported(*first, {&group});
        ASSERT_FALSE(reference.isEmpty());

        published.mirrorX = published.mirrorY = true;
        std::unique_ptr<Translator> second(row.make());
        EXPECT_EQ(exported(*second, {&group}), reference) << "the published mirror flags were followed";

        given.mirrorX = given.mirrorY = true;
        // The published flags go back to their values for the reference, leaving the given flags
        // as the only difference.
        published.mirrorX = published.mirrorY = false;
        std::unique_ptr<Translator> third(row.make());
        EXPECT_NE(exported(*third, {&group}), reference) << "the given mirror flags were ignored";
    }
}

TEST_F(TranslatorPrefs, WithoutPreferencesTheDefaultsHold)
{
    // A reader nobody handed preferences reads unmirrored, whatever the published ones say.
    published.mirrorX = true;
    for (const ImportRow &row : importRows) {
        SCOPED_TRACE(row.name);
        // The import is written out here because importedBounds() would hand over the given
        // preferences, and this test is about a reader that gets none.
        std::unique_ptr<Translator> t(row.make());
        std::unique_ptr<Shape> tree(t->importShapes(row.bytes.constData(), row.bytes.size()));
        ASSERT_TRUE(tree);
        EXPECT_GT(tree->boundingBox().x, 0.0f);
    }
}
