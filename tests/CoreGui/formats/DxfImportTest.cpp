// The DXF reader frame: sections, header units and extents, layers and colours, joining, bad
// input and limits.
#include "DxfTestSupport.h"

#include "AciColorTable.h"
#include "EllipseShape.h"
#include "PathShape.h"

#include <QMap>
#include <QtMath>

#include <cmath>

namespace {

// A closed 2 × 1 rectangle in drawing units, so an expected size in the units table is simply 2
// and 1 times the unit's factor. Flag 70 1 closes it, so the first vertex is not repeated. The
// pairs are written one per line and go through dxfPairs before they become part of a file.
const char Rectangle[] = R"(
0 LWPOLYLINE
8 0
90 4
70 1
10 0
20 0
10 2
20 0
10 2
20 1
10 0
20 1
)";

// Gives the variable with code and value already on lines of their own, so the result joins the
// header text directly and must not go through dxfPairs.
QByteArray insunitsHeader(int units)
{
    return "9\n$INSUNITS\n70\n" + QByteArray::number(units) + '\n';
}


struct UnitsCase
{
    const char *name;
    int insunits; // -1: no $INSUNITS
    // Counts in the numbering of the preference, not in that of $INSUNITS: 4 is inches here and
    // millimetres there, 0 is millimetres here and unitless there.
    int preference;
    bool autoDetect;
    // Width and height are the expected box in millimetres, after the unit factor has been applied
    // to the 2 × 1 rectangle.
    double width;
    double height;
};

class DxfUnits : public DxfTest, public ::testing::WithParamInterface<UnitsCase>
{
};

TEST_P(DxfUnits, RectangleComesInAtItsTrueSize)
{
    const UnitsCase &c = GetParam();
    // Both preferences have to be in place before the import, which turns the coordinates into
    // millimetres as it builds the shapes.
    prefs->dxfUnits = c.preference;
    prefs->dxfAutoDetectUnits = c.autoDetect;
    // A case without $INSUNITS still gets a HEADER section with another variable in it, so what is
    // tested is a header that says nothing of units, not a missing header.
    const QByteArray header = c.insunits < 0 ? QByteArray("9\n$ACADVER\n1\nAC1009\n") : insunitsHeader(c.insunits);
    QByteArray file = "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + dxfPairs(Rectangle)
                      + "0\nENDSEC\n0\nEOF\n";
    ASSERT_TRUE(import(file));
    const Rect2 box = result->boundingBox();
    // The tolerance is a fraction of the expected size because the cases run from 0.0000254 to
    // 2000 mm. A fixed tolerance such as 1e-3 would accept a wrong factor for microinches, where
    // the whole box is smaller than that.
    EXPECT_NEAR(box.width, c.width, c.width * 1e-5);
    EXPECT_NEAR(box.height, c.height, c.height * 1e-5);
}

// Each size is 2 and 1 times the factor: feet give 2 × 304.8 = 609.6 by 304.8. Where the header's
// code is 0, 3 or missing, preference 4 (inches) steps in and gives 50.8 × 25.4. With detection
// off the header's inches are ignored and preference 0 leaves 2 × 1. The case names become part of
// the test names, hence underscores instead of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, DxfUnits,
    ::testing::Values(UnitsCase{"inches", 1, 0, true, 50.8, 25.4}, UnitsCase{"millimetres", 4, 0, true, 2, 1},
                      UnitsCase{"centimetres", 5, 0, true, 20, 10}, UnitsCase{"metres", 6, 0, true, 2000, 1000},
                      UnitsCase{"unitless_takes_preference", 0, 4, true, 50.8, 25.4},
                      UnitsCase{"miles_take_preference", 3, 4, true, 50.8, 25.4},
                      UnitsCase{"none_takes_preference", -1, 4, true, 50.8, 25.4},
                      UnitsCase{"preference_decides_without_detection", 1, 0, false, 2, 1},
                      UnitsCase{"microinches", 8, 0, true, 2 * 0.0000254, 0.0000254},
                      UnitsCase{"mils", 9, 0, true, 2 * 0.0254, 0.0254}, UnitsCase{"yards", 10, 0, true, 1828.8, 914.4},
                      UnitsCase{"microns", 13, 0, true, 0.002, 0.001}, UnitsCase{"decimetres", 14, 0, true, 200, 100},
                      UnitsCase{"feet", 2, 0, true, 609.6, 304.8}),
    [](const ::testing::TestParamInfo<UnitsCase> &info) { return std::string(info.param.name); });

TEST_F(DxfTest, UnitPreferenceScales)
{
    // Millimetres per unit for each preference value. Values past the last known one, here 7 and
    // 99, fall back to 1, so a bad stored preference leaves the drawing at its own numbers.
    const struct
    {
        unsigned code;
        float scale;
    } rows[] = {{0, 1}, {1, 10}, {2, 1000}, {3, 0.0254f}, {4, 25.4f}, {5, 304.8f}, {6, 1000000}, {7, 1}, {99, 1}};
    // No file is read here: setUnitScale alone sets unitFactor, which can be checked right after
    // each call. One translator serves all rows, so each call must also replace the factor of the
    // row before.
    DXFTranslator t;
    t.setPrefs(prefs.get());
    for (const auto &row : rows) {
        t.setUnitScale(row.code);
        EXPECT_FLOAT_EQ(t.unitFactor, row.scale) << row.code;
    }
}

TEST_F(DxfTest, AciTableTellingRows)
{
    // Samples from both ends and the middle of the table. Numbers 0 and 7 are both black, while
    // 255 is white, and 250 to 255 climb through the greys from 51 to 255.
    const struct
    {
        int number;
        int r, g, b;
    } rows[] = {{0, 0, 0, 0},       {1, 255, 0, 0},       {2, 255, 255, 0},     {3, 0, 255, 0},     {4, 0, 255, 255},
                {5, 0, 0, 255},     {6, 255, 0, 255},     {7, 0, 0, 0},         {8, 65, 65, 65},    {9, 128, 128, 128},
                {10, 255, 0, 0},    {11, 255, 170, 170},  {12, 189, 0, 0},      {13, 189, 126, 126}, {20, 255, 63, 0},
                {21, 255, 191, 170}, {248, 79, 0, 19},    {249, 79, 53, 59},    {250, 51, 51, 51},  {251, 80, 80, 80},
                {252, 105, 105, 105}, {253, 130, 130, 130}, {254, 190, 190, 190}, {255, 255, 255, 255}};
    for (const auto &row : rows)
        EXPECT_EQ(aciColor(row.number), QColor(row.r, row.g, row.b)) << row.number;
    // Outside the table: entry 0, never a read past it.
    EXPECT_EQ(aciColor(256), QColor(0, 0, 0));
    // An index far past the end and a negative one get the same answer as 256, so the range check
    // has to cover both sides and not just the first number after the table.
    EXPECT_EQ(aciColor(1000000), QColor(0, 0, 0));
    EXPECT_EQ(aciColor(-5), QColor(0, 0, 0));
}

TEST_F(DxfTest, SectionsAreFoundInAnyOrder)
{
    // The insert comes before the block it names, and the block's circle before the layer that
    // colours it. Entities can therefore be resolved only once all sections have been found,
    // whatever their order in the file.
    QByteArray file = "0\nSECTION\n2\nENTITIES\n" + dxfPairs("0 INSERT\n2 B\n10 5\n20 0\n") + "0\nENDSEC\n"
                      + "0\nSECTION\n2\nBLOCKS\n" + dxfPairs("0 BLOCK\n2 B\n10 0\n20 0\n0 CIRCLE\n8 RED\n10 1\n20 1\n40 1\n0 ENDBLK\n")
                      + "0\nENDSEC\n0\nSECTION\n2\nTABLES\n" + dxfPairs("0 TABLE\n2 LAYER\n0 LAYER\n2 RED\n62 1\n0 ENDTAB\n")
                      + "0\nENDSEC\n0\nEOF\n";
    ASSERT_TRUE(import(file));
    const QVector<Shape *> shapes = leaves();
    ASSERT_EQ(shapes.size(), 1);
    // The circle has no colour of its own, so red can only come from layer RED in the last
    // section.
    EXPECT_EQ(colourOf(shapes.first()), QColor(255, 0, 0));
    const Point2 c = centreOf(shapes.first());
    // The circle's centre (1, 1) in the block plus the insertion point (5, 0) gives (6, 1).
    EXPECT_NEAR(c.x, 6, 1e-4);
    EXPECT_NEAR(c.y, 1, 1e-4);
    EXPECT_EQ(translator->nullReason, DXFTranslator::Null_None);
}

// The OBJECTS records an MTEXT may point to: a dictionary's ACAD_MTEXT_2008_RT entry is
// taken only from the pair right after its name, an xrecord gives its first text.
TEST_F(DxfTest, ObjectsGiveTheFirstMTextEntryAndText)
{
    using Map = QMap<QString, QString>;
    // The expected maps go from a dictionary's handle to the handle its entry names, and from an
    // xrecord's handle to its text. An empty map means that the record must leave no trace.
    struct Case
    {
        const char *what;
        const char *objects;
        Map dictionaries, texts;
    };
    // The order of pairs within a record decides the result. An entry or text that comes before
    // the record's own handle (code 5) is lost, and a text lost that way still counts as the
    // first: in "a text before the handle", Two is not taken in its place. A broken entry, in
    // contrast, does not use up the dictionary's chance, so the later X2 is found.
    const Case cases[] = {
        {"an entry and its record", "0 DICTIONARY\n5 D1\n3 ACAD_MTEXT_2008_RT\n360 X1\n0 XRECORD\n5 X1\n1 One\n",
         {{"D1", "X1"}}, {{"X1", "One"}}},
        {"the first of two entries", "0 DICTIONARY\n5 D1\n3 ACAD_MTEXT_2008_RT\n360 X1\n3 ACAD_MTEXT_2008_RT\n360 X2\n",
         {{"D1", "X1"}}, {}},
        {"a pair between name and handle", "0 DICTIONARY\n5 D1\n3 ACAD_MTEXT_2008_RT\n5 D2\n360 X1\n",
         {}, {}},
        {"a later entry after a broken one",
         "0 DICTIONARY\n5 D1\n3 ACAD_MTEXT_2008_RT\n330 P\n3 ACAD_MTEXT_2008_RT\n360 X2\n", {{"D1", "X2"}}, {}},
        {"an entry before the handle", "0 DICTIONARY\n3 ACAD_MTEXT_2008_RT\n360 X1\n5 D1\n", {}, {}},
        {"the name ends the record", "0 DICTIONARY\n5 D1\n3 ACAD_MTEXT_2008_RT\n0 XRECORD\n5 X1\n1 One\n",
         {}, {{"X1", "One"}}},
        {"the first text of a record", "0 XRECORD\n5 X1\n1 One\n1 Two\n", {}, {{"X1", "One"}}},
        {"a text before the handle", "0 XRECORD\n1 One\n5 X1\n1 Two\n", {}, {}},
        {"other records between", "0 LAYOUT\n5 L1\n1 Not this\n0 XRECORD\n5 X1\n1 One\n", {}, {{"X1", "One"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The single line in ENTITIES is there so that the import returns a tree; with an OBJECTS
        // section alone there would be nothing to import and the assertion below would stop the
        // test.
        const QByteArray file = "0\nSECTION\n2\nOBJECTS\n" + dxfPairs(c.objects) + "0\nENDSEC\n"
                                + "0\nSECTION\n2\nENTITIES\n" + dxfPairs("0 LINE\n10 0\n20 0\n11 1\n21 1\n")
                                + "0\nENDSEC\n0\nEOF\n";
        ASSERT_TRUE(import(file));
        // Whole maps are compared, so an extra entry fails as well as a missing one, including one
        // carried over from the case before.
        EXPECT_EQ(translator->mtextDictionaries, c.dictionaries);
        EXPECT_EQ(translator->xrecordText, c.texts);
    }
}

TEST_F(DxfTest, ExtentsShiftTheOriginUnlessUnusable)
{
    // The circle stands at (110, 60) in each row. Usable extents move their lower corner (100, 50)
    // to the origin, which puts it at (10, 10). The other rows must leave it where it is: a
    // minimum of 300 above the maximum of 200, a width of nearly 200000000, and a NaN.
    const struct
    {
        const char *name;
        const char *header;
        float x, y;
    } rows[] = {
        {"shifted", "9 $EXTMIN\n10 100\n20 50\n9 $EXTMAX\n10 200\n20 150\n", 10, 10},
        {"inverted", "9 $EXTMIN\n10 300\n20 50\n9 $EXTMAX\n10 200\n20 150\n", 110, 60},
        {"too_wide", "9 $EXTMIN\n10 100\n20 50\n9 $EXTMAX\n10 200000000\n20 150\n", 110, 60},
        {"not_finite", "9 $EXTMIN\n10 nan\n20 50\n9 $EXTMAX\n10 200\n20 150\n", 110, 60},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(import(dxfFile("0 CIRCLE\n10 110\n20 60\n40 1\n", row.header))) << row.name;
        const Point2 c = centreOf(leaves().first());
        EXPECT_NEAR(c.x, row.x, 1e-3) << row.name;
        EXPECT_NEAR(c.y, row.y, 1e-3) << row.name;
    }
}

TEST_F(DxfTest, LayersAndEntityColours)
{
    // A negative colour number switches the layer off and its absolute value is still the colour,
    // so HIDDEN is off and green (3). Code 420 holds a true colour as one integer: 65280 is
    // 0x00FF00, pure green.
    const char tables[] = "0 TABLE\n2 LAYER\n0 LAYER\n2 HIDDEN\n62 -3\n0 LAYER\n2 BLUE\n62 5\n0 LAYER\n2 HUGE\n62 -300\n"
                          "0 LAYER\n2 TRUE\n62 1\n420 65280\n0 ENDTAB\n";
    // Seven circles, each at its own x from 0 to 6, so that a result can be matched to its entity.
    // The one at x 0 lies on the hidden layer and must not come in.
    const char entities[] = "0 CIRCLE\n8 HIDDEN\n10 0\n20 0\n40 1\n"
                            "0 CIRCLE\n8 BLUE\n10 1\n20 0\n40 1\n62 256\n"
                            "0 CIRCLE\n8 BLUE\n10 2\n20 0\n40 1\n62 0\n"
                            "0 CIRCLE\n8 BLUE\n10 3\n20 0\n40 1\n62 7\n"
                            "0 CIRCLE\n8 BLUE\n10 4\n20 0\n40 1\n62 1\n420 65280\n"
                            "0 CIRCLE\n8 BLUE\n10 5\n20 0\n40 1\n62 300\n"
                            "0 CIRCLE\n8 TRUE\n10 6\n20 0\n40 1\n";
    ASSERT_TRUE(import(dxfFile(entities, nullptr, tables)));
    EXPECT_FALSE(translator->layers.value("HIDDEN").visible);
    EXPECT_EQ(translator->layers.value("HIDDEN").colour, QColor(0, 255, 0));
    // A negative number beyond the table: hidden, and entry 0 rather than a read past it.
    EXPECT_FALSE(translator->layers.value("HUGE").visible);
    const QVector<Shape *> shapes = leaves();
    ASSERT_EQ(shapes.size(), 6);
    // In order of x: 256 takes the layer's blue, 0 and 7 are black, and 300 is outside the table
    // and gives entry 0. The entity at x 4 keeps the red of its 62 1 although it also has a 420,
    // whereas layer TRUE passes on its 420 green and not its red.
    const QColor expected[] = {QColor(0, 0, 255), QColor(0, 0, 0), QColor(0, 0, 0), QColor(255, 0, 0),
                               QColor(0, 0, 0),   QColor(0, 255, 0)};
    for (int i = 0; i < 6; ++i) {
        // With the hidden circle gone, index i belongs to the circle at x = i + 1. This also pins
        // that shapes keep the order of the file.
        EXPECT_NEAR(centreOf(shapes.at(i)).x, i + 1, 1e-4);
        EXPECT_EQ(colourOf(shapes.at(i)), expected[i]) << i;
    }
}

TEST_F(DxfTest, LayerColourAboveTableIsReported)
{
    ASSERT_TRUE(import(dxfFile("0 CIRCLE\n8 L\n10 0\n20 0\n40 1\n", nullptr, "0 LAYER\n2 L\n62 999\n")));
    // The number 999 is reported but does not stop the import: the circle on that layer still
    // comes in.
    EXPECT_TRUE(translator->messages.contains("layer color > 255"));
    EXPECT_EQ(leaves().size(), 1);
}

TEST_F(DxfTest, AutoCloseJoinsLinesOfOneLayerOnly)
{
    // The second line starts at x 10.005 and the first ends at 10, so the gap of 0.005 lies within
    // this tolerance of 0.01.
    prefs->dxfAutoClose = 0.01f;
    const char tables[] = "0 LAYER\n2 A\n62 1\n0 LAYER\n2 B\n62 5\n";
    ASSERT_TRUE(import(dxfFile("0 LINE\n8 A\n10 0\n20 0\n11 10\n21 0\n0 LINE\n8 A\n10 10.005\n20 0\n11 20\n21 5\n",
                               nullptr, tables)));
    ASSERT_EQ(leaves().size(), 1);
    // Two segments and not three: the gap is closed without adding a short line across it.
    EXPECT_EQ(static_cast<PathShape *>(leaves().first())->prims.size(), 2);
    ASSERT_TRUE(import(dxfFile("0 LINE\n8 A\n10 0\n20 0\n11 10\n21 0\n0 LINE\n8 B\n10 10.005\n20 0\n11 20\n21 5\n",
                               nullptr, tables)));
    // The same geometry with the second line on layer B stays in two shapes, though the ends are
    // as close as before.
    EXPECT_EQ(leaves().size(), 2);
    // Zero turns joining off, so even lines of one layer with this gap stay apart.
    prefs->dxfAutoClose = 0;
    ASSERT_TRUE(import(dxfFile("0 LINE\n8 A\n10 0\n20 0\n11 10\n21 0\n0 LINE\n8 A\n10 10.005\n20 0\n11 20\n21 5\n",
                               nullptr, tables)));
    EXPECT_EQ(leaves().size(), 2);
}

TEST_F(DxfTest, MirrorOfTheDeviceFlipsTheDrawing)
{
    // Mirroring in x negates x about the origin and leaves y alone: (10, 5) becomes (-10, 5).
    prefs->mirrorX = true;
    ASSERT_TRUE(import(dxfFile("0 CIRCLE\n10 10\n20 5\n40 1\n")));
    const Point2 c = centreOf(leaves().first());
    EXPECT_NEAR(c.x, -10, 1e-4);
    EXPECT_NEAR(c.y, 5, 1e-4);
}

TEST_F(DxfTest, NothingToImport)
{
    // Each way of getting nothing has its own reason: no ENTITIES section at all differs from one
    // whose contents are all skipped, here a point and a line only 0.00005 long. The binary row
    // passes its length of 22 because its signature ends in a NUL byte, which would otherwise be
    // lost.
    const struct
    {
        const char *name;
        QByteArray file;
        DXFTranslator::NullReason reason;
    } rows[] = {
        {"no_entities", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", DXFTranslator::Null_NoEntities},
        {"all_skipped", dxfFile("0 POINT\n10 0\n20 0\n0 LINE\n10 0\n20 0\n11 0.00005\n21 0\n"), DXFTranslator::Null_Empty},
        {"binary", QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22) + QByteArray(40, '\x01'), DXFTranslator::Null_Binary},
        {"not_dxf", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n", DXFTranslator::Null_NotDxf},
        {"empty", QByteArray(), DXFTranslator::Null_NotDxf},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(import(row.file), nullptr) << row.name;
        EXPECT_EQ(translator->nullReason, row.reason) << row.name;
        // The reason is for code and the message for the user, so a null result must always bring
        // both.
        EXPECT_FALSE(translator->nullMessage.isEmpty()) << row.name;
    }
}

TEST_F(DxfTest, FileEndingEarlyKeepsWhatPrecedes)
{
    // Two whole circles, the second at x 5, which gives the cuts below a unique place to find.
    const QByteArray whole = dxfFile("0 CIRCLE\n10 1\n20 1\n40 1\n0 CIRCLE\n10 5\n20 1\n40 1\n");
    // Cut inside the second circle: the section has no ENDSEC and the file no EOF.
    const QByteArray cut = whole.left(whole.indexOf("10\n5\n") + 3);
    // The cut keeps the three bytes "10\n" and drops the value, so the file ends on a group code
    // without its value. The second circle is incomplete and is dropped, while the first one
    // stays.
    ASSERT_TRUE(import(cut));
    EXPECT_EQ(leaves().size(), 1);
    // A truncated file sets a reason even though a tree is returned, so a reason other than
    // Null_None does not by itself mean that the import failed.
    EXPECT_EQ(translator->nullReason, DXFTranslator::Null_Truncated);
    // Only the EOF missing.
    ASSERT_TRUE(import(whole.left(whole.size() - 6)));
    // The six bytes removed are "0\nEOF\n". Both circles and the ENDSEC precede them, so nothing
    // drawn is lost.
    EXPECT_EQ(leaves().size(), 2);
    EXPECT_EQ(translator->nullReason, DXFTranslator::Null_Truncated);
    // A code line that is no number breaks the section there.
    QByteArray broken = whole;
    broken.replace("0\nCIRCLE\n10\n5", "zz\nCIRCLE\n10\n5");
    ASSERT_TRUE(import(broken));
    // The unreadable code stands where the second circle's 0 was, so only the circle before it is
    // kept.
    EXPECT_EQ(leaves().size(), 1);
}

// Hand-written drawings whose model-space content has bounds worked out by hand: paper space
// left out, every copy of a multiple insert placed, bytes after EOF ignored.
struct ModelCase
{
    const char *name;
    QByteArray file;
    int leaves;
    // Lower left and upper right corner of the expected box, not a corner and a size; the test
    // adds width and height to compare them.
    double x0, y0, x1, y1;
};

class DxfModel : public DxfTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(DxfModel, ImportsTheModelWithEveryCopy)
{
    const ModelCase &c = GetParam();
    ASSERT_TRUE(import(c.file));
    EXPECT_EQ(translator->nullReason, DXFTranslator::Null_None);
    EXPECT_EQ(leaves().size(), c.leaves);
    // The box covers the whole tree, so a copy in the wrong place or a paper space shape that
    // slipped in shows up here even if the count happens to match.
    const Rect2 box = result->boundingBox();
    EXPECT_NEAR(box.x, c.x0, 1e-3);
    EXPECT_NEAR(box.y, c.y0, 1e-3);
    EXPECT_NEAR(box.x + box.width, c.x1, 1e-3);
    EXPECT_NEAR(box.y + box.height, c.y1, 1e-3);
}

// A circle of radius 1 centred on the block's base point, so the box of a set of copies reaches
// exactly 1 beyond their insertion points.
const char HoleBlock[] = "0 BLOCK\n2 HOLE\n10 0\n20 0\n0 CIRCLE\n10 0\n20 0\n40 1\n0 ENDBLK\n";

// For minsert_rotated the centres run over y 0 to 10 (columns 10 apart) and x 0 to -4 (rows 4
// apart), which with the radius gives -5, -1 to 1, 11. In paper_space_left_out an explicit 67 0
// still means model space, so the circle at (10, 5) counts and stretches the line's box to (11,
// 6). The tail after EOF is given with its length because it contains NUL bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, DxfModel,
    ::testing::Values(
        // A title block 174 m away on the sheet stays out of the part.
        ModelCase{"paper_space_left_out",
                  dxfFile("0 LINE\n10 0\n20 0\n11 10\n21 5\n0 LINE\n67 1\n10 174000\n20 0\n11 174100\n21 50\n"
                          "0 CIRCLE\n67 1\n10 -500\n20 0\n40 3\n0 CIRCLE\n67 0\n10 10\n20 5\n40 1\n"),
                  2, 0, 0, 11, 6},
        ModelCase{"paper_space_insert_left_out",
                  dxfFile("0 CIRCLE\n10 0\n20 0\n40 1\n0 INSERT\n2 HOLE\n67 1\n10 900\n20 900\n", nullptr, nullptr,
                          HoleBlock),
                  1, -1, -1, 1, 1},
        // 3 columns 10 apart by 4 rows 5 apart from (20, 30): centres x 20..40, y 30..45.
        ModelCase{"minsert_grid",
                  dxfFile("0 INSERT\n2 HOLE\n10 20\n20 30\n70 3\n71 4\n44 10\n45 5\n", nullptr, nullptr, HoleBlock),
                  12, 19, 29, 41, 46},
        // Rotated 90°: columns run up, rows run to the left; 2 × 2 from (0, 0).
        ModelCase{"minsert_rotated",
                  dxfFile("0 INSERT\n2 HOLE\n10 0\n20 0\n50 90\n70 2\n71 2\n44 10\n45 4\n", nullptr, nullptr,
                          HoleBlock),
                  4, -5, -1, 1, 11},
        ModelCase{"bytes_after_eof",
                  dxfFile("0 CIRCLE\n10 2\n20 3\n40 1\n") + QByteArray("\x1a\0\0garbage\nmore\n", 17), 1, 1, 2, 3, 4}),
    [](const ::testing::TestParamInfo<ModelCase> &info) { return std::string(info.param.name); });

TEST_F(DxfTest, LineEndsOfEveryKind)
{
    QByteArray unix = dxfFile("0 CIRCLE\n10 1\n20 2\n40 1\n");
    // Both variants start from the same text with plain line feeds, so the three files differ in
    // nothing but their line ends.
    QByteArray dos = unix;
    dos.replace("\n", "\r\n");
    QByteArray mac = unix;
    mac.replace("\n", "\r");
    for (const QByteArray &file : {unix, dos, mac}) {
        ASSERT_TRUE(import(file));
        // The y value comes from the middle of the entity; reading CR LF as two line ends would
        // put codes and values out of step and lose it.
        EXPECT_NEAR(centreOf(leaves().first()).y, 2, 1e-5);
        EXPECT_EQ(translator->nullReason, DXFTranslator::Null_None);
    }
}

TEST_F(DxfTest, ReadLineStopsAtTheEnd)
{
    // readLine is reached through an import of a file whose last line ends with a lone CR.
    QByteArray file = dxfFile("0 CIRCLE\n10 1\n20 2\n40 1\n");
    // Removes the final line feed so that the file ends in "EOF" and a lone CR: the reader has to
    // look for a following LF without going past the buffer.
    file.chop(1);
    file += '\r';
    ASSERT_TRUE(import(file));
    EXPECT_EQ(translator->nullReason, DXFTranslator::Null_None);
    // and without any line end after EOF.
    file.chop(1);
    ASSERT_TRUE(import(file));
    // Here the last line ends with the data itself. EOF must still be recognised, or the file
    // would be reported as truncated.
    EXPECT_EQ(translator->nullReason, DXFTranslator::Null_None);
}

TEST_F(DxfTest, NonFiniteNumbersDropTheirEntity)
{
    // The first three are spelled-out values that number parsers may accept; 1e400 is written as
    // an ordinary number but overflows a double to infinity.
    for (const char *bad : {"nan", "inf", "-inf", "1e400"}) {
        // The bad value goes into a centre, an end point, an angle and a single polyline vertex in
        // turn. The last circle is sound and shows that reading goes on after each dropped entity.
        const QByteArray entities = QByteArray("0 CIRCLE\n10 ") + bad + "\n20 0\n40 1\n0 LINE\n10 0\n20 0\n11 " + bad
                                    + "\n21 1\n0 ARC\n10 0\n20 0\n40 1\n50 " + bad + "\n51 90\n0 LWPOLYLINE\n10 0\n20 0\n10 1\n20 "
                                    + bad + "\n0 CIRCLE\n10 3\n20 0\n40 1\n";
        ASSERT_TRUE(import(dxfFile(entities.constData()))) << bad;
        ASSERT_EQ(leaves().size(), 1) << bad;
        // A count of one could also be a wrong survivor; x 3 proves that it is the sound circle.
        EXPECT_NEAR(centreOf(leaves().first()).x, 3, 1e-5) << bad;
    }
}

TEST_F(DxfTest, ShapeLimitGivesNoPartialTree)
{
    QByteArray entities;
    for (int i = 0; i < 20; ++i)
        entities += "0 CIRCLE\n10 " + QByteArray::number(i) + "\n20 0\n40 1\n";
    // The translator is set up by hand instead of through import(), because maxShapes has to be
    // lowered after construction and before the run.
    translator = std::make_unique<DXFTranslator>();
    translator->setPrefs(prefs.get());
    translator->maxShapes = 10;
    const QByteArray file = dxfFile(entities.constData());
    result.reset(translator->importShapes(file.constData(), file.size()));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(translator->nullReason, DXFTranslator::Null_Limit);
    EXPECT_TRUE(translator->nullMessage.contains("10"));
    // The colour groups are filled alongside the tree, so giving up on the tree must empty them
    // too; otherwise they would still list shapes that no longer belong to any result.
    for (const ImportColorGroup &g : translator->colorMap.colorGroups())
        EXPECT_TRUE(g.shapes.isEmpty());
}

TEST_F(DxfTest, HugeMultipleInsertHitsTheShapeLimitBeforeAnyCopy)
{
    // 32767 × 32767 copies, in the drawing and inside a block definition.
    const char blocks[] = "0 BLOCK\n2 HOLE\n10 0\n20 0\n0 CIRCLE\n10 0\n20 0\n40 1\n0 ENDBLK\n"
                          "0 BLOCK\n2 GRID\n10 0\n20 0\n0 INSERT\n2 HOLE\n70 32767\n71 32767\n44 1\n45 1\n"
                          "0 ENDBLK\n";
    // 32767 × 32767 is 1073676289 copies, so the limit has to be checked against the product
    // before copying starts. The second drawing has a plain single insert, and the count is hidden
    // one level down in block GRID. The translator's own default limit applies in both.
    for (const char *entities : {"0 INSERT\n2 HOLE\n10 0\n20 0\n70 32767\n71 32767\n44 1\n45 1\n",
                                 "0 INSERT\n2 GRID\n10 0\n20 0\n"}) {
        SCOPED_TRACE(entities);
        translator = std::make_unique<DXFTranslator>();
        translator->setPrefs(prefs.get());
        const QByteArray file = dxfFile(entities, nullptr, nullptr, blocks);
        result.reset(translator->importShapes(file.constData(), file.size()));
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(translator->nullReason, DXFTranslator::Null_Limit);
    }
}

TEST_F(DxfTest, NestedBlocksCannotMultiplyWithoutEnd)
{
    // Each level inserts the one below ten times: a million circles at level six.
    QByteArray blocks = "0 BLOCK\n2 B0\n0 CIRCLE\n10 0\n20 0\n40 1\n0 ENDBLK\n";
    // The text grows by ten inserts a level while the shapes grow tenfold, so the size of the file
    // says nothing about the size of the result.
    for (int level = 1; level <= 6; ++level) {
        blocks += "0 BLOCK\n2 B" + QByteArray::number(level) + '\n';
        for (int i = 0; i < 10; ++i)
            blocks += "0 INSERT\n2 B" + QByteArray::number(level - 1) + "\n10 " + QByteArray::number(i) + "\n20 0\n";
        blocks += "0 ENDBLK\n";
    }
    translator = std::make_unique<DXFTranslator>();
    translator->setPrefs(prefs.get());
    // Three levels make 1000 circles and four make 10000, so the limit of 5000 is passed well
    // before the full million would be built.
    translator->maxShapes = 5000;
    const QByteArray file = dxfFile("0 INSERT\n2 B6\n10 0\n20 0\n", nullptr, nullptr, blocks.constData());
    result.reset(translator->importShapes(file.constData(), file.size()));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(translator->nullReason, DXFTranslator::Null_Limit);
}

TEST_F(DxfTest, ByteLimit)
{
    translator = std::make_unique<DXFTranslator>();
    translator->setPrefs(prefs.get());
    // Any valid drawing is longer than 16 bytes, so the size alone must end the import, with the
    // same reason as too many shapes.
    translator->maxBytes = 16;
    const QByteArray file = dxfFile("0 CIRCLE\n10 0\n20 0\n40 1\n");
    result.reset(translator->importShapes(file.constData(), file.size()));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(translator->nullReason, DXFTranslator::Null_Limit);
}

TEST_F(DxfTest, ImportedShapesGetLayers)
{
    ASSERT_TRUE(import(dxfFile("0 CIRCLE\n62 1\n10 0\n20 0\n40 1\n0 CIRCLE\n62 5\n10 3\n20 0\n40 1\n")));
    const QVector<Shape *> shapes = leaves();
    ASSERT_EQ(shapes.size(), 2);
    // Each shape must leave the import with a cut setting, and the two colours, red and blue, must
    // lead to different ones.
    EXPECT_NE(shapes.at(0)->cutSetting, nullptr);
    EXPECT_NE(shapes.at(0)->cutSetting, shapes.at(1)->cutSetting);
    // The mark is back at 0 once the import is over, so nothing from the colour grouping stays on
    // the shape.
    EXPECT_EQ(shapes.at(0)->importColorMark, 0);
}

} // namespace
