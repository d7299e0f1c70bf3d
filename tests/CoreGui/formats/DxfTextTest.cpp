// DXF TEXT, ATTRIB and MTEXT: sizes, placement, format codes and fonts.
#include "DxfTestSupport.h"

#include "FontRegistry.h"
#include "PathShape.h"
#include "TextShape.h"

#include <QFile>
#include <QFontDatabase>

#include <cmath>

namespace {

// Imports small DXF drawings and checks the text shapes they give. The suite fills the shared font
// registry once, and each test then builds a drawing with dxfFile(), passes it to import() and
// reads the result through onlyText() or leaves(). The shapes belong to the fixture and die at the
// next import(), so a test that compares two drawings copies its numbers out of the first one
// before importing the second. The helpers stripMTextCode, mtextAlignment, resolveDxfFont and
// reassignShapeColor are also called directly, without a drawing.
class DxfText : public DxfTest
{
protected:
    static void SetUpTestSuite()
    {
        // The registry is one object for the whole process, so it is filled once per suite. The
        // "romans" entry added here is what the tests using romans.shx find later.
        FontRegistry &fonts = FontRegistry::instance();
        fonts.fillSystemFonts(QFontDatabase::Any);
        // An SHX font without glyphs has no cap height.
        ZTFont shx;
        shx.kind = ZTFont::Kind_Shx;
        shx.name = QStringLiteral("romans");
        shx.family = QStringLiteral("romans");
        fonts.addFont(shx);
    }
    void SetUp() override
    {
        // The base fixture is set up before the skip, because TearDown() runs for a skipped test
        // too and frees the layer lists built there.
        DxfTest::SetUp();
        if (!FontRegistry::instance().hasSystemFont(QStringLiteral("Arial")))
            GTEST_SKIP() << "fonts-liberation2 is not installed";
    }
    // Gives null unless the import left exactly one shape and that shape is text, so a stray extra
    // shape fails the caller's check as well. The type is tested before the cast.
    TextShape *onlyText()
    {
        const QVector<Shape *> shapes = leaves();
        return shapes.size() == 1 && shapes.first()->type() == Shape::Kind_Text ? static_cast<TextShape *>(shapes.first())
                                                                                : nullptr;
    }
};

// Unit code 4 is millimetres, so the numbers in the drawing and in the checks agree. Unit code 1
// is inches, where a height of 1 must arrive as 25.4.
const char Header[] = "9 $INSUNITS\n70 4\n";
const char InchHeader[] = "9 $INSUNITS\n70 1\n";

TEST_F(DxfText, HeightIsTheCapHeight)
{
    // A capital H has no part above the cap height or below the baseline, so its box is as tall as
    // code 40 says.
    ASSERT_TRUE(import(dxfFile("0 TEXT\n10 5\n20 5\n40 10\n1 H\n", Header)));
    TextShape *t = onlyText();
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->weld);
    EXPECT_NEAR(t->boundingBox().height, 10, 0.25);
    EXPECT_EQ(t->hAlign, 0);
    EXPECT_EQ(t->vAlign, 2);
    // With vAlign 2 the insertion point is at the foot of the text, so the box starts at y = 5 and
    // grows upwards.
    EXPECT_NEAR(t->boundingBox().y, 5, 0.25);
}

TEST_F(DxfText, WidthFactorIsNotScaledByTheUnit)
{
    ASSERT_TRUE(import(dxfFile("0 TEXT\n10 0\n20 0\n40 1\n1 HHHH\n", InchHeader)));
    // Copied as a number, since the next import() deletes this shape.
    const float plain = onlyText()->boundingBox().width;
    ASSERT_TRUE(import(dxfFile("0 TEXT\n10 0\n20 0\n40 1\n41 0.8\n1 HHHH\n", InchHeader)));
    TextShape *t = onlyText();
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->transform.m11, 0.8f);
    EXPECT_NEAR(t->boundingBox().width / plain, 0.8, 0.01);
    EXPECT_NEAR(t->boundingBox().height, 25.4, 0.6);
}

// Once a justification is given, the text hangs from its second point (codes 11 and 21), here (50,
// 20), and no longer from the first point at (0, 0).
TEST_F(DxfText, AlignmentPoint)
{
    ASSERT_TRUE(import(dxfFile("0 TEXT\n10 0\n20 0\n11 50\n21 20\n40 5\n72 1\n73 0\n1 Mid\n", Header)));
    TextShape *t = onlyText();
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->transform.dx, 50);
    EXPECT_FLOAT_EQ(t->transform.dy, 20);
    EXPECT_EQ(t->hAlign, 1);
    EXPECT_EQ(t->vAlign, 2);
    // Middle (h 4) also centres.
    ASSERT_TRUE(import(dxfFile("0 TEXT\n10 0\n20 0\n11 50\n21 20\n40 5\n72 4\n1 Mid\n", Header)));
    EXPECT_EQ(onlyText()->hAlign, 1);
    EXPECT_FLOAT_EQ(onlyText()->transform.dx, 50);
}

// Each row gives the raw MTEXT string and what must remain: the visible text, and the font, bold
// and italic taken out of the \f code. The last row names no font, so it ends up with the default
// one.
TEST_F(DxfText, MTextFormatCodes)
{
    const struct
    {
        const char *name;
        const char *value;
        const char *text;
        const char *font;
        bool bold;
        bool italic;
    } rows[] = {
        {"group", "{\\fArial|b1|i0|c0|p34;Hello}", "Hello", "arial", true, false},
        {"first_font_wins", "\\fArial;\\fTimes;X", "X", "arial", false, false},
        {"italic", "\\fDejaVu Sans|i1;Slanted", "Slanted", "dejavu sans", false, true},
        {"codes_removed", "\\A1;\\W0.9;Wide\\~text \\\\ \\{x\\}", "Wide\\~text \\ {x\\}", "arial", false, false},
    };
    for (const auto &row : rows) {
        // dxfPairs() splits a line at its first blank only, so blanks inside the value, as in
        // "DejaVu Sans", survive.
        const QByteArray entity = QByteArray("0 MTEXT\n10 0\n20 0\n40 5\n41 100\n71 1\n72 5\n1 ") + row.value + '\n';
        ASSERT_TRUE(import(dxfFile(entity.constData(), Header))) << row.name;
        TextShape *t = onlyText();
        ASSERT_TRUE(t) << row.name;
        EXPECT_EQ(t->text, QString::fromUtf8(row.text)) << row.name;
        EXPECT_EQ(t->font.name.toLower(), QString::fromLatin1(row.font)) << row.name;
        EXPECT_EQ(t->bold, row.bold) << row.name;
        EXPECT_EQ(t->italic, row.italic) << row.name;
    }
}

// \P starts a new line. Attachment 7 is the bottom left corner, so the low corner of the box lands
// on the insertion point (20, 30).
TEST_F(DxfText, MTextLinesAndAttachment)
{
    ASSERT_TRUE(import(dxfFile("0 MTEXT\n10 20\n20 30\n40 5\n41 100\n71 7\n72 5\n1 Line1\\PLine2\n", Header)));
    TextShape *t = onlyText();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, QStringLiteral("Line1\nLine2"));
    EXPECT_EQ(t->lineCount, 2);
    const Rect2 box = t->boundingBox();
    EXPECT_NEAR(box.x, 20, 1e-3);
    EXPECT_NEAR(box.y, 30, 1e-3);
    // Two lines with a cap height of 5 and a gap between them must be taller than 10.
    EXPECT_GT(box.height, 10);
}

TEST_F(DxfText, MTextHeightCodeIsInDrawingUnits)
{
    ASSERT_TRUE(import(dxfFile("0 MTEXT\n10 0\n20 0\n40 0.5\n41 4\n71 1\n72 5\n1 Size\n", InchHeader)));
    const float byCode40 = onlyText()->height;
    ASSERT_TRUE(import(dxfFile("0 MTEXT\n10 0\n20 0\n40 0.1\n41 4\n71 1\n72 5\n1 \\H0.5;Size\n", InchHeader)));
    EXPECT_NEAR(onlyText()->height, byCode40, byCode40 * 1e-5);
}

TEST_F(DxfText, MTextNeedsItsCodes)
{
    // The width is optional: without it the text is one unwrapped block at its attachment
    // point (1, top left).
    ASSERT_TRUE(import(dxfFile("0 MTEXT\n10 10\n20 40\n40 5\n71 1\n72 5\n1 NoWidth\n", Header)));
    ASSERT_TRUE(onlyText());
    EXPECT_EQ(onlyText()->text, QStringLiteral("NoWidth"));
    const Rect2 box = onlyText()->boundingBox();
    EXPECT_NEAR(box.x, 10, 1e-3);
    // The y axis points up, so the top edge is y plus height, and that edge sits on the insertion
    // point.
    EXPECT_NEAR(box.y + box.height, 40, 1e-3);
    // Without code 71 the MTEXT is dropped. It was the only entity, so the whole import gives
    // null; the TEXT without a height (code 40) below ends the same way.
    EXPECT_FALSE(import(dxfFile("0 MTEXT\n10 0\n20 0\n40 5\n41 100\n1 NoAttachment\n", Header)));
    // The drawing direction is optional.
    ASSERT_TRUE(import(dxfFile("0 MTEXT\n10 0\n20 0\n40 5\n41 100\n71 1\n1 NoDirection\n", Header)));
    EXPECT_EQ(onlyText()->text, QStringLiteral("NoDirection"));
    EXPECT_FALSE(import(dxfFile("0 TEXT\n10 0\n20 0\n1 NoHeight\n", Header)));
}

// The string is reached by handles: the MTEXT's extension dictionary is 2B, its ACAD_MTEXT_2008_RT
// entry names record 2C, and code 1 of that record replaces the entity's own text. OBJECTS comes
// after ENTITIES, so the string stands later in the file than the entity that uses it.
TEST_F(DxfText, MTextTakesTheXRecordString)
{
    // Put together by hand because dxfFile() writes no OBJECTS section.
    QByteArray file = "0\nSECTION\n2\nENTITIES\n"
                      + dxfPairs("0 MTEXT\n5 2A\n102 {ACAD_XDICTIONARY\n360 2B\n102 }\n10 0\n20 0\n40 5\n41 100\n71 1\n"
                                 "72 5\n1 Own\n")
                      + "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
                      + dxfPairs("0 DICTIONARY\n5 2B\n3 ACAD_MTEXT_2008_RT\n360 2C\n0 XRECORD\n5 2C\n1 Raw string\n")
                      + "0\nENDSEC\n0\nEOF\n";
    ASSERT_TRUE(import(file));
    TextShape *t = onlyText();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, QStringLiteral("Raw string"));
}

// The number after \c holds red in its lowest byte, so 255 is pure red and not blue. The circle
// has no colour of its own and takes over the one the text left behind.
TEST_F(DxfText, ColourCodeCarriesToTheNextEntity)
{
    ASSERT_TRUE(import(dxfFile("0 TEXT\n10 0\n20 0\n40 5\n1 \\c255;Red\n0 CIRCLE\n10 0\n20 0\n40 1\n", Header)));
    const QVector<Shape *> shapes = leaves();
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_EQ(colourOf(shapes.at(0)), QColor(255, 0, 0));
    EXPECT_EQ(colourOf(shapes.at(1)), QColor(255, 0, 0));
}

TEST_F(DxfText, FontWithoutCapHeightFallsBackToTheDefault)
{
    // The style leads to romans.shx, the font registered without glyphs. Dividing by its cap
    // height of zero would give an infinite height, which the isfinite check would catch.
    const char tables[] = "0 STYLE\n2 SIMPLEX\n3 romans.shx\n40 0\n41 1\n";
    ASSERT_TRUE(import(dxfFile("0 TEXT\n7 simplex\n10 0\n20 0\n40 5\n1 Text\n", Header, tables)));
    TextShape *t = onlyText();
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->font.isShx());
    EXPECT_TRUE(std::isfinite(t->height));
    EXPECT_GT(t->height, 0);
}

// Code 72 = 2 is right aligned and code 74 = 3 is top, giving hAlign 2 and vAlign 0. The shown
// text is the value from code 1, not the tag from code 2.
TEST_F(DxfText, AttribReadsItsOwnJustification)
{
    ASSERT_TRUE(import(dxfFile("0 ATTRIB\n10 0\n20 0\n11 40\n21 10\n40 5\n1 Value\n2 TAG\n72 2\n73 3\n74 3\n", Header)));
    TextShape *t = onlyText();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->hAlign, 2);
    EXPECT_EQ(t->vAlign, 0);
    EXPECT_EQ(t->text, QStringLiteral("Value"));
}

// The string is edited in place: each backslash and letter goes together with everything up to the
// next semicolon. With no semicolon the rest of the string goes too, so "\LUnderlined" becomes
// empty. The letter's case matters, so 'H' leaves "\h2;" alone.
TEST(DxfTextCodes, StripMTextCode)
{
    const struct
    {
        char letter;
        const char *in;
        const char *out;
    } rows[] = {{'f', "\\fArial|b0;Hello", "Hello"},
                {'L', "\\LUnderlined", ""},
                {'L', "A\\LB;C\\LD;E", "ACE"},
                {'H', "\\h2;x", "\\h2;x"}};
    for (const auto &row : rows) {
        QString text = QString::fromLatin1(row.in);
        stripMTextCode(QLatin1Char(row.letter), text);
        EXPECT_EQ(text, QString::fromLatin1(row.out)) << row.in;
    }
}

// The results are 0 for left, 1 for centre, 2 for right and -1 when the text does not say. A blank
// straight after the semicolon is enough for 1: "\W0.8; x" and "\W0.8;x" differ only in that.
TEST(DxfTextCodes, MTextAlignment)
{
    const struct
    {
        const char *text;
        int alignment;
    } rows[] = {{"\\pxql;Left", 0}, {"\\pxqc;Title", 1}, {"\\pxqr;Right", 2}, {"\\W0.8; x", 1},
                {"\\W0.8;x", -1},  {"\\pi1.5;Item", 1},  {"plain text", -1}};
    for (const auto &row : rows)
        EXPECT_EQ(mtextAlignment(QString::fromLatin1(row.text)), row.alignment) << row.text;
}

TEST_F(DxfText, ResolveFont)
{
    // The font is registered as plain "romans", so the lookup has to drop the extension and ignore
    // case.
    EXPECT_TRUE(resolveDxfFont(QStringLiteral("romans.shx"), prefs.get()).isShx());
    EXPECT_TRUE(resolveDxfFont(QStringLiteral("ROMANS.SHX"), prefs.get()).isShx());
    EXPECT_EQ(resolveDxfFont(QString(), prefs.get()).name.toLower(), QStringLiteral("arial"));
    EXPECT_EQ(resolveDxfFont(QStringLiteral("DejaVu Serif.ttf"), prefs.get()).name.toLower(), QStringLiteral("dejavu serif"));
    EXPECT_EQ(resolveDxfFont(QStringLiteral("Liberation Mono"), prefs.get()).name.toLower(), QStringLiteral("liberation mono"));
    EXPECT_EQ(resolveDxfFont(QStringLiteral("nosuch.shx"), prefs.get()).name.toLower(), QStringLiteral("arial"));
    // Here the fallback is missing as well, and some named font must still come back. SetUp()
    // makes new preferences for each test, so this change does not leak.
    prefs->defaultFontName = QStringLiteral("No Such Font");
    EXPECT_FALSE(resolveDxfFont(QStringLiteral("nosuch"), prefs.get()).name.isEmpty());
}

TEST_F(DxfTest, ReassignedShapeIsInOneGroup)
{
    // Each new colour opens a group in the order of adding: red is group 0 and blue is group 1.
    ImportColorMap map;
    map.prefs = prefs.get();
    PathShape a, b;
    map.addShape(QColor(255, 0, 0), &a);
    map.addShape(QColor(0, 0, 255), &b);
    reassignShapeColor(map, QColor(0, 0, 255), &a);
    // Counted over all groups, so that both a copy left behind in red (2) and a lost shape (0)
    // fail.
    int groupsHoldingA = 0;
    for (const ImportColorGroup &g : map.colorGroups())
        groupsHoldingA += g.shapes.count(&a);
    EXPECT_EQ(groupsHoldingA, 1);
    EXPECT_TRUE(map.colorGroups().at(1).shapes.contains(&a));
    // An unregistered colour files it nowhere.
    reassignShapeColor(map, QColor(1, 2, 3), &b);
    for (const ImportColorGroup &g : map.colorGroups())
        EXPECT_FALSE(g.shapes.contains(&b));
    // The unknown colour must not open a third group.
    EXPECT_EQ(map.colorGroups().size(), 2);
}

} // namespace

// Older files write characters outside their code page as \U+XXXX: the text is those characters,
// and it is as wide as the same word written in UTF-8 (drawn literally it was seven times wider).
TEST_F(DxfText, UnicodeEscapesReadAsTheirCharacters)
{
    const QString word = QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"); // a Cyrillic word
    const struct
    {
        const char *name;
        const char *entity;
        QString text;
    } rows[] = {
        {"text", "0 TEXT\n10 0\n20 0\n40 5\n1 \\U+041F\\U+0440\\U+0438\\U+0432\\U+0435\\U+0442\n", word},
        {"mtext", "0 MTEXT\n10 0\n20 0\n40 5\n41 100\n71 1\n72 5\n1 \\U+041F\\U+0440\\U+0438\\U+0432\\U+0435\\U+0442\n",
         word},
        {"lower-case hex and text around", "0 TEXT\n10 0\n20 0\n40 5\n1 A\\U+00e9B\n", QString::fromUtf8("A\xc3\xa9" "B")},
        // In MTEXT a doubled backslash is a backslash: what follows it is text.
        {"mtext escaped backslash", "0 MTEXT\n10 0\n20 0\n40 5\n41 100\n71 1\n72 5\n1 \\\\U+0041\n",
         QStringLiteral("\\U+0041")},
        {"too few digits stay as written", "0 TEXT\n10 0\n20 0\n40 5\n1 \\U+04\n", QStringLiteral("\\U+04")},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(import(dxfFile(row.entity, Header))) << row.name;
        TextShape *t = onlyText();
        ASSERT_TRUE(t) << row.name;
        EXPECT_EQ(t->text, row.text) << row.name;
    }
    // Six escapes of seven characters each must draw as six letters.
    ASSERT_TRUE(import(dxfFile("0 TEXT\n10 0\n20 0\n40 5\n1 \\U+041F\\U+0440\\U+0438\\U+0432\\U+0435\\U+0442\n", Header)));
    // Taken before the next import() frees the shape.
    const float escapedWidth = onlyText()->boundingBox().width;
    const QByteArray utf8 = QByteArray("0 TEXT\n10 0\n20 0\n40 5\n1 ") + word.toUtf8() + '\n';
    ASSERT_TRUE(import(dxfFile(utf8.constData(), Header)));
    EXPECT_NEAR(escapedWidth, onlyText()->boundingBox().width, 0.01);
}

// The same escapes in a file as an older program writes it (checked against ezdxf's plain text).
TEST_F(DxfText, UnicodeEscapesOfAForeignFile)
{
    QFile file(QStringLiteral(ZT_FORMATS_TEST_DATA "/foreign/dxf-unicode-escapes.dxf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(import(file.readAll()));
    QStringList texts;
    // Other kinds of shape in the file are passed over.
    for (Shape *s : leaves())
        if (s->type() == Shape::Kind_Text)
            texts << static_cast<TextShape *>(s)->text;
    // Sorted so that the check does not depend on the order of the entities. The expected words
    // are listed in the same character order.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("\xd0\x9c\xd0\xb8\xd1\x80"),
                                  QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82")}));
}
