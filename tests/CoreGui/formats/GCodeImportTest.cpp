// G-code read into one path of cutting moves: units, modes, power steps, comments and limits.
#include "GCodeTranslator.h"

#include "CubicBezier.h"

#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <memory>

namespace {

// Runs short G-code programs through GCodeTranslator and checks the path of cutting moves that
// comes back. segments() covers the straight moves: it makes a new translator, imports the text
// and turns each primitive into a string, so a whole program fits in one table row. That
// translator stays in the fixture after the path is freed, and tests read the reason for an empty
// result or the final power from it. Arcs, limits and stored fuzz inputs need the path itself or
// special settings, so those tests call importShapes() directly.
class GCodeImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        // A borrowed pointer: the fixture owns the preferences, and TearDown() clears this one
        // before they are destroyed.
        GlobalPrefs = prefs.get();
        buildLayerLists();
    }
    void TearDown() override
    {
        freeLayerLists();
        GlobalPrefs = nullptr;
    }
    // The segments of the imported path as "x0,y0-x1,y1" texts; empty for a null result.
    QStringList segments(const QByteArray &text)
    {
        // A new translator for each text, so that units, laser state and position from one row
        // cannot reach the next.
        translator = std::make_unique<GCodeTranslator>();
        std::unique_ptr<Shape> s(translator->importShapes(text.constData(), text.size()));
        QStringList out;
        if (!s)
            return out;
        auto *p = static_cast<PathShape *>(s.get());
        for (const PathPrim &prim : p->prims) {
            // Primitives hold indices into the vertex list, which lets moves that follow on share
            // a vertex. For a curve only its two ends would show here.
            const Point2 a = p->verts[prim.start].pos, b = p->verts[prim.end].pos;
            // arg() writes a number with at most six significant digits, so 9000000 comes out as
            // 9e+06, the form one of the rows expects.
            out << QStringLiteral("%1,%2-%3,%4").arg(a.x).arg(a.y).arg(b.x).arg(b.y);
        }
        return out;
    }
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<GCodeTranslator> translator;
};

// Only moves made with the laser on and a power above 0 become segments. The others still move the
// position, so the next cut starts where they ended.
TEST_F(GCodeImport, CuttingMovesOfTheFile)
{
    // Power steps divide a move evenly: 40 mm with S100:100:0:50 is four steps of 10 mm. The first
    // two join into 0 to 20, the third is a gap, and the last runs from 30 to 40. A dropped move
    // leaves the position alone: after X9e6 a second relative X9e6 would reach 1.8e7 mm, past the
    // 1e7 limit, so the Y1 after it starts at 9e6. For the arc with R5 the chord is 20 and half of
    // it is 10, more than the radius, so no circle fits.
    const struct { const char *name; const char *text; QStringList expected; } cases[] = {
        {"inches by default", "M3 S100\nG1 X1\n", {"0,0-25.4,0"}},
        {"power 0 then 500", "G21\nM3\nG1 X10 S0\nG1 X20 S500\n", {"10,0-20,0"}},
        {"laser off", "G21\nG0 X10\nG1 X20 S100\n", {}},
        {"laser on", "G21\nG0 X10\nM3\nG1 X20 S100\n", {"10,0-20,0"}},
        {"continuing moves share vertices", "G21 M4 S10\nG1 X10 Y0\nG1 X20 Y0\n", {"0,0-10,0", "10,0-20,0"}},
        {"power steps", "G21 M3\nG1 X40 S100:100:0:50\n", {"0,0-20,0", "30,0-40,0"}},
        {"fan without firmware comment", "G21\nM106\nG1 X10 S100\n", {}},
        {"fan after Marlin", "; Marlin\nG21\nM106\nG1 X10 S100\n", {"0,0-10,0"}},
        {"Marlin and Smoothieware", "; Marlin Smoothieware\nG21\nM106\nG1 X10 S100\n", {}},
        {"comments after bounds are not read", "; Bounds: X0\n; Marlin\nG21\nM106\nG1 X10 S100\n", {}},
        {"an arc moves the position", "G21\nG0 X5\nG2 X15 Y0 I5 J0\nM3 S1\nG1 X15 Y5\n", {"15,0-15,5"}},
        {"an arc without centre or radius moves nowhere", "G21 M3 S1\nG2 X20 Y0\nG1 X5\n", {"0,0-5,0"}},
        {"a radius shorter than half the chord moves nowhere", "G21 M3 S1\nG2 X20 Y0 R5\nG1 X5\n", {"0,0-5,0"}},
        {"G4 is a dwell, the motion mode stays", "G21 M3 S1\nG1 X10\nG4 P0.5\nX20\n", {"0,0-10,0", "10,0-20,0"}},
        {"G91.1 is the arc-centre mode, not G91", "G21 G91.1 M3 S1\nG1 X10\nG1 X20\n", {"0,0-10,0", "10,0-20,0"}},
        {"lower case ignored", "G21 M3 S1\ng1 x10\nG1 X3\n", {"0,0-3,0"}},
        {"a comment ends the line", "G21 M3 S1\nG1 X10 (comment) Y5\n", {"0,0-10,0"}},
        {"capital E is a word", "G21 M3 S1\nG1 X1.5E2\n", {"0,0-1.5,0"}},
        {"small e is an exponent", "G21 M3 S1\nG1 X1.5e2\n", {"0,0-150,0"}},
        {"relative moves", "G21 G91 M3 S1\nG1 X5\nG1 X5 Y5\n", {"0,0-5,0", "5,0-10,5"}},
        {"crlf and leading blanks", "G21\r\n   M3 S1\r\nG1 X2\r\n", {"0,0-2,0"}},
        {"G code out of range ends its line", "G21 M3 S1\nG1e12 X9\nG1 X2\n", {"0,0-2,0"}},
        {"infinite number ends its line", "G21 M3 S1\nG1 X1e39\nG1 X2\n", {"0,0-2,0"}},
        {"inches past the float range drop the move", "G20 M3 S1\nG1 X1e38\nG1 X1\n", {"0,0-25.4,0"}},
        {"a move beyond 10 km is dropped", "G21 M3 S1\nG1 X2e7\nG1 X2\n", {"0,0-2,0"}},
        {"relative moves summed past 10 km", "G21 G91 M3 S1\nG1 X9e6\nG1 X9e6\nG1 Y1\n", {"0,0-9e+06,0", "9e+06,0-9e+06,1"}},
        {"a 17th power value ends the line", "G21 M3 S5\nG1 X1 S1:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1\nG1 X2\n", {"0,0-1,0", "1,0-2,0"}},
        {"only travel", "G21\nG0 X10\nG0 Y10\n", {}},
        {"empty", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(segments(c.text), c.expected) << c.name;
}

// A file whose moves give no cut says why, so the user knows what to change in it: only the moves
// made with the laser on are imported. (It said only that no shapes could be read.)
TEST_F(GCodeImport, AFileOfNoCutsSaysWhy)
{
    // M106 is named only in the message for a Marlin file, since a fan command counts as the laser
    // only there.
    const QString nowhere = QStringLiteral("The file turns the laser on nowhere: it has no M3 or M4, and only the "
                                           "moves made with the laser on are imported.");
    const QString travel = QStringLiteral("The file holds only travel moves (G0): only the G1, G2 and G3 moves made "
                                          "with the laser on are imported.");
    // Differs from the first reason in that M3 does occur, but M5 comes before each cutting move.
    const QString off = QStringLiteral("The file turns the laser off before each of its G1, G2 and G3 moves: only "
                                       "the moves made with the laser on are imported.");
    // The laser is on during the cutting moves, yet no S word above 0 is ever given. S0:0 counts
    // as no power too.
    const QString noPower = QStringLiteral("The file gives the laser no power (no S word above 0) for its moves with "
                                           "the laser on: only the moves made at a power above 0 are imported.");
    // The last two rows expect no message. One has no moves at all, and in the other G1 X0 Y0 ends
    // where it starts and does not count as a move, so the missing M3 is not blamed.
    const struct
    {
        const char *name;
        const char *text;
        QString why;
    } cases[] = {
        {"moves, arcs and power without M3 or M4",
         "G21\nG0 X10 Y10\nG1 X20 S500\nG2 X30 Y10 I5 J0\nG3 X20 Y10 I-5 J0\n", nowhere},
        {"a fan that is no laser", "G21\nM106\nG1 X10 S100\n", nowhere},
        {"a Marlin file without M106", "; Marlin\nG21\nG1 X10 S100\n",
         QStringLiteral("The file turns the laser on nowhere: it has no M3, M4 or M106, and only the moves made with "
                        "the laser on are imported.")},
        {"travel with the laser on", "G21 M3 S100\nG0 X10\nG0 Y10\n", travel},
        {"the laser off at each move", "G21\nM3 S100\nM5\nG1 X10\nM3\nG0 X0\nM5\nG2 X10 Y0 I5 J0\n", off},
        {"no S word", "G21 M3\nG1 X10\nG3 X0 Y0 I-5 J0\n", noPower},
        {"power steps of 0", "G21 M3\nG1 X10 S0:0\n", noPower},
        {"no moves", "G21\nM3 S100\n", QString()},
        {"a move that goes nowhere", "G21\nG1 X0 Y0\n", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come first: this call runs the import whose reason and message are read below.
        EXPECT_TRUE(segments(c.text).isEmpty());
        EXPECT_EQ(translator->nullReason, GCodeTranslator::Null_NoCuts);
        // The whole sentence is compared, so any change of wording has to be made here as well.
        EXPECT_EQ(translator->nullMessage, c.why);
    }
    // An empty file is no file of moves: nothing to say beyond the box's words.
    EXPECT_TRUE(segments("").isEmpty());
    // An empty input has its own reason, apart from a file that was read and held no cuts.
    EXPECT_EQ(translator->nullReason, GCodeTranslator::Null_Empty);
    EXPECT_TRUE(translator->nullMessage.isEmpty());
}

// What a controller cuts for an arc: its box (from points along the curves), where it starts and
// ends, and that every curve point lies on the circle; every value worked by hand.
TEST_F(GCodeImport, ArcsAreDrawnAsTheControllerCutsThem)
{
    // One cubic is expected per quarter turn, so the count shows how far the arc sweeps. From (0,
    // 0) to (10, 10) with radius 10 there are two possible centres. Clockwise about (10, 0) is a
    // quarter turn and one cubic, which R10 picks; about (0, 10) it is three quarters and three
    // cubics, which R-10 picks. An arc that ends at its start is a full circle of four, not a move
    // of no length.
    const struct {
        const char *name;
        const char *text;
        float minX, minY, maxX, maxY;
        Point2 centre;
        float radius;
        int cubics;
    } cases[] = {
        {"G2 with I J, clockwise over the top", "G21 M3 S100\nG2 X20 Y0 I10 J0\n", 0, 0, 20, 10, {10, 0}, 10, 2},
        {"G3 with I J, counter-clockwise below", "G21 M3 S100\nG3 X20 Y0 I10 J0\n", 0, -10, 20, 0, {10, 0}, 10, 2},
        {"R gives the minor arc", "G21 M3 S100\nG2 X10 Y10 R10\n", 0, 0, 10, 10, {10, 0}, 10, 1},
        {"negative R gives the major arc", "G21 M3 S100\nG2 X10 Y10 R-10\n", -10, 0, 10, 20, {0, 10}, 10, 3},
        {"end at the start is a full circle", "G21\nG0 X10\nM3 S100\nG2 X10 Y0 I10 J0\n", 10, -10, 30, 10, {20, 0}, 10, 4},
        {"G90.1 names the centre itself", "G21 G90.1\nG0 X10\nM3 S100\nG2 X30 Y0 I20 J0\n", 10, 0, 30, 10, {20, 0}, 10, 2},
        {"inches scale the centre too", "G20 M3 S100\nG2 X1 Y0 I0.5 J0\n", 0, 0, 25.4f, 12.7f, {12.7f, 0}, 12.7f, 2},
        {"relative end point", "G21 G91\nG0 X10\nM3 S100\nG3 X10 Y10 I0 J10\n", 10, 0, 20, 10, {10, 10}, 10, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        translator = std::make_unique<GCodeTranslator>();
        const QByteArray text(c.text);
        std::unique_ptr<Shape> s(translator->importShapes(text.constData(), text.size()));
        ASSERT_TRUE(s);
        auto *p = static_cast<PathShape *>(s.get());
        // The limits start inside out, so the first point sampled replaces all four.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        int cubics = 0;
        for (const PathPrim &prim : p->prims) {
            // Checked before cubicOf(), which needs a cubic primitive. It also fails an arc that
            // was replaced by straight lines.
            ASSERT_EQ(prim.kind, int(PathPrim::Cubic));
            ++cubics;
            // The default transform leaves the curve in the path's own millimetres, the units of
            // the table.
            const CubicBezier curve = p->cubicOf(prim, Transform2());
            // Steps 0 to 64 include both ends of the curve. These arcs begin and end on the axes
            // of their circles, so the outermost points are curve ends and the box is met exactly,
            // not just approached.
            for (int i = 0; i <= 64; ++i) {
                const Point2 q = CubicBezierPoint(curve, float(i) / 64);
                // A cubic cannot follow a circle exactly. The usual one for a quarter turn strays
                // by about 0.03 percent of the radius, within the 0.1 percent allowed.
                EXPECT_NEAR((q - c.centre).length(), c.radius, c.radius * 0.001f);
                minX = std::min(minX, q.x);
                minY = std::min(minY, q.y);
                maxX = std::max(maxX, q.x);
                maxY = std::max(maxY, q.y);
            }
        }
        EXPECT_EQ(cubics, c.cubics);
        EXPECT_NEAR(minX, c.minX, 0.01f);
        EXPECT_NEAR(minY, c.minY, 0.01f);
        EXPECT_NEAR(maxX, c.maxX, 0.01f);
        EXPECT_NEAR(maxY, c.maxY, 0.01f);
    }
}

TEST_F(GCodeImport, MovesAfterAnArcStartWhereItEnds)
{
    // A D shape: a line, a half circle bulging to x = 20, and back. With the arc left out the
    // next line starts at (10, 0) and the shape is 10 x 20 mm.
    translator = std::make_unique<GCodeTranslator>();
    const QByteArray text = "G21 M3 S100\nG1 X10 Y0\nG3 X10 Y20 I0 J10\nG1 X0 Y20\nG1 X0 Y0\n";
    std::unique_ptr<Shape> s(translator->importShapes(text.constData(), text.size()));
    ASSERT_TRUE(s);
    auto *p = static_cast<PathShape *>(s.get());
    // A line, two quarter arcs and two lines: the arc is primitives 1 and 2, and the line after it
    // is primitive 3.
    ASSERT_EQ(p->prims.size(), 5);
    EXPECT_EQ(p->prims[0].kind, int(PathPrim::Line));
    EXPECT_EQ(p->prims[3].kind, int(PathPrim::Line));
    // The line starts at the arc's end point (10, 20), not at (10, 0) where the arc began.
    EXPECT_EQ(p->verts[p->prims[3].start].pos, Point2(10, 20));
    EXPECT_EQ(p->verts[p->prims[4].end].pos, Point2(0, 0));
    // One connected run: each primitive starts where the one before ends.
    for (int i = 1; i < p->prims.size(); ++i)
        EXPECT_EQ(p->prims[i].start, p->prims[i - 1].end);
    // The two quarters meet on the far side of the circle.
    EXPECT_EQ(p->verts[p->prims[1].end].pos, Point2(20, 10));
    EXPECT_DOUBLE_EQ(translator->x, 0);
    EXPECT_DOUBLE_EQ(translator->y, 0);
}

// After a move with power steps the last step's value stays in force: S100:100:0:50 leaves 50 for
// the moves that follow.
TEST_F(GCodeImport, PowerAndLayerAfterSteps)
{
    EXPECT_EQ(segments("G21 M3\nG1 X40 S100:100:0:50\n").size(), 2);
    EXPECT_FLOAT_EQ(translator->power, 50);
    const QByteArray text = "G21 M3 S1\nG1 X1\n";
    // The translator left by segments() is used for a second import. The program sets its own
    // units, laser and power, so the check does not depend on what the first one left.
    std::unique_ptr<Shape> s(translator->importShapes(text.constData(), text.size()));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->cutSetting, layerCutSetting(0, false));
}

// Going over a limit gives null with a reason, not a shortened path. The limits are set on local
// translators, because they have to be in place before the import.
TEST_F(GCodeImport, LimitsEndTheImportWithAReason)
{
    GCodeTranslator t;
    // Three joined moves need four vertices, (0, 0), (1, 0), (1, 1) and (0, 1), one more than
    // allowed.
    t.maxVertices = 3;
    const QByteArray text = "G21 M3 S1\nG1 X1\nG1 X1 Y1\nG1 X0 Y1\n";
    EXPECT_EQ(t.importShapes(text.constData(), text.size()), nullptr);
    EXPECT_EQ(t.nullReason, GCodeTranslator::Null_Limit);
    EXPECT_FALSE(t.nullMessage.isEmpty());
    GCodeTranslator big;
    // The same text is far longer than 4 bytes, so this one fails on its size.
    big.maxBytes = 4;
    EXPECT_EQ(big.importShapes(text.constData(), text.size()), nullptr);
    EXPECT_EQ(big.nullReason, GCodeTranslator::Null_Limit);
}

// Inputs the fuzzer found, kept in its corpus: each must give finite, valid geometry or none.
TEST_F(GCodeImport, FuzzFindingsGiveValidPaths)
{
    const char *findings[] = {
        // Inch moves near the float limit, converted to millimetres: infinite vertices.
        "gcode_import/crash-2dafb4bbcc4f64439456c166e0088800bb31adca",
    };
    for (const char *name : findings) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(ZT_FUZZ_CORPUS "/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        GCodeTranslator t;
        std::unique_ptr<Shape> s(t.importShapes(bytes.constData(), bytes.size()));
        // This input must still give a shape: only the moves that do not fit are to go, not the
        // whole file.
        ASSERT_TRUE(s);
        auto *p = static_cast<PathShape *>(s.get());
        // An infinity or NaN in a single vertex would spoil any box or length worked out from the
        // path, so every vertex is looked at.
        for (const PathVertex &v : p->verts)
            ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
        for (const PathPrim &prim : p->prims)
            ASSERT_TRUE(p->primIsValid(prim));
    }
}

} // namespace
