/*
 * Checks how ShxFont reads SHX data, how it turns glyph programs into path primitives, and how
 * ShxFontList collects font files from a folder. The reading tests pass bytes built in memory to
 * checkHeader, whole or cut short. Most drawing tests put a program under 'A' with fontWith, run
 * it through draw and compare where the primitives start and end. The message list is shared at
 * file level, and the one test that fills it clears it first and puts the old handler back.
 */
#include "ShxFontFixtures.h"

#include "DebugLog.h"
#include "PathShape.h"
#include "ShxFont.h"
#include "ShxFontEntry.h"
#include "ShxFontList.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ShxFixtures;

namespace {

// Wide enough for float rounding in scaled and curved strokes, and far below the one-unit steps
// the glyph programs take.
constexpr float Tol = 1e-3f;

// A font whose only glyph 'A' is the given program, plus "X" so that it has a cap height.
ShxFont fontWith(std::initializer_list<int> codes, QVector<Def> extra = {})
{
    // The basic glyphs also supply the 'I' that some programs call as a sub-shape or that is drawn
    // after 'A'.
    QVector<Def> defs = basicGlyphs();
    defs.append(glyph('A', codes));
    defs += extra;
    ShxFont f;
    // ASSERT_TRUE needs a void function, so a refused font is reported here and the test runs on
    // with it.
    EXPECT_TRUE(f.checkHeader(shapeFont(defs, QStringLiteral("T"))));
    return f;
}

std::unique_ptr<PathShape> draw(ShxFont &f, const QString &text = QStringLiteral("A"))
{
    // textToPath gives the path to its caller, and the unique_ptr takes care of deleting it.
    return std::unique_ptr<PathShape>(f.textToPath(text));
}

Point2 primStart(PathShape &p, int i)
{
    return p.verts.at(p.prims.at(i).start).pos;
}

Point2 primEnd(PathShape &p, int i)
{
    return p.verts.at(p.prims.at(i).end).pos;
}

void expectNear(Point2 actual, Point2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, Tol);
    EXPECT_NEAR(actual.y, expected.y, Tol);
}

bool allFinite(PathShape &p)
{
    for (const PathVertex &v : p.verts) {
        // Control points are checked too, since a curve can overflow there while its ends are
        // still finite.
        for (Point2 q : {v.pos, v.cp1, v.cp2}) {
            if (!std::isfinite(q.x) || !std::isfinite(q.y))
                return false;
        }
    }
    return true;
}

// Qt takes a plain function pointer as its message handler, so the handler cannot capture a local
// list and writes to this one.
QStringList captured;
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    captured.append(text);
}

} // namespace

TEST(ShxFontRead, HeaderSizesAndKinds)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
        bool accepted;
    };
    const QByteArray shapes = shapeFont(basicGlyphs(), QStringLiteral("Basic"));
    // The fixtures write headers of 28 bytes for shapes, 29 for big fonts and 25 for unifonts, so
    // the first four rows all end inside the header, even where the text alone could tell the
    // kind.
    const Row rows[] = {
        {"twenty bytes", shapes.left(20), false},
        {"shape header of 21 bytes", shapes.left(21), false},
        {"big font header cut to 21 bytes", QByteArray("AutoCAD-86 bigfont 1.0").left(21), false},
        {"unifont header of 22 bytes, no count", QByteArray("AutoCAD-86 unifont 1.0"), false},
        {"unknown header", QByteArray(40, 'z'), false},
        {"shapes 1.0", shapes, true},
        {"shapes 1.1", shapeFont(basicGlyphs(), QStringLiteral("Basic"), "AutoCAD-86 shapes 1.1"), true},
        {"big font", bigFont(basicGlyphs()), true},
        {"unifont", unifont(basicGlyphs(), "Uni"), true},
    };
    for (const Row &row : rows) {
        ShxFont f;
        EXPECT_EQ(f.checkHeader(row.bytes), row.accepted) << row.name;
    }
}

TEST(ShxFontRead, ShapeFontNameGlyphsAndMetrics)
{
    ShxFont f;
    // The fixture stores this name as UTF-8, so the "ö" takes two bytes. The unifont test below
    // stores its name as Latin-1.
    ASSERT_TRUE(f.checkHeader(shapeFont(basicGlyphs(), QStringLiteral("Römisch"))));
    EXPECT_EQ(f.name, QStringLiteral("Römisch"));
    ASSERT_TRUE(f.hasGlyph('X'));
    EXPECT_EQ(f.glyphs.at(f.glyphIndex.value('X')).name, QStringLiteral("X"));
    // Only the program counts: 15 codes, without the name and its NUL in front.
    EXPECT_EQ(f.glyphs.at(f.glyphIndex.value('X')).length, 15);
    // The information glyph keeps its 4 bytes and is not stripped of a name.
    EXPECT_EQ(f.glyphs.at(f.glyphIndex.value(0)).bytes.size(), 4);
    // The cap height comes from the top of 'X' at 21, the descent from 'j', which reaches down to
    // -7.
    EXPECT_FLOAT_EQ(f.capHeight, 21.0f);
    EXPECT_FLOAT_EQ(f.descent, 7.0f);

    ShxFont v11;
    ASSERT_TRUE(v11.checkHeader(shapeFont(basicGlyphs(), QStringLiteral("Römisch"), "AutoCAD-86 shapes 1.1")));
    EXPECT_EQ(v11.glyphIndex, f.glyphIndex);
    EXPECT_FLOAT_EQ(v11.capHeight, 21.0f);
}

TEST(ShxFontRead, ShapeFontWithoutInformationGlyphNamesEveryGlyph)
{
    ShxFont f;
    ASSERT_TRUE(f.checkHeader(shapeFont(basicGlyphs())));
    EXPECT_TRUE(f.name.isEmpty());
    // With no information glyph in front, the first definition is an ordinary one and keeps its
    // name.
    EXPECT_EQ(f.glyphs.first().name, QStringLiteral("X"));
    EXPECT_FLOAT_EQ(f.capHeight, 21.0f);
}

TEST(ShxFontRead, BigFontSkipsEmptySlotsButKeepsFirstCodeZero)
{
    QVector<Def> defs = {glyph(0, {2}, "info")};
    defs += basicGlyphs();
    // The order is now info, X, slot, j, I, blank. Both info and slot have code 0; the first is
    // kept and the later one is passed over, which leaves 5 of 6 glyphs.
    defs.insert(2, glyph(0, {8, 1, 1}, "slot"));
    ShxFont f;
    ASSERT_TRUE(f.checkHeader(bigFont(defs)));
    EXPECT_TRUE(f.name.isEmpty());
    EXPECT_EQ(f.glyphs.size(), 5);
    ASSERT_TRUE(f.hasGlyph(0));
    EXPECT_EQ(f.glyphs.at(f.glyphIndex.value(0)).name, QStringLiteral("info"));
    EXPECT_FLOAT_EQ(f.capHeight, 21.0f);
}

TEST(ShxFontRead, UnifontNameAndRecordLimit)
{
    ShxFont f;
    ASSERT_TRUE(f.checkHeader(unifont(basicGlyphs(), "Uni\xe9")));
    EXPECT_EQ(f.name, QString::fromLatin1("Uni\xe9"));
    EXPECT_EQ(f.glyphs.at(f.glyphIndex.value(0)).bytes.size(), 6);
    EXPECT_FLOAT_EQ(f.descent, 7.0f);

    QByteArray tooMany = unifont(basicGlyphs(), "Uni");
    // The count follows the 25-byte header as four bytes, low byte first. Setting bytes 25 to 27
    // to 0, 0, 1 makes it 65536; byte 28 is already 0.
    tooMany[25] = char(0);
    tooMany[26] = char(0);
    tooMany[27] = char(1); // 65536 records
    ShxFont g;
    EXPECT_FALSE(g.checkHeader(tooMany));
}

TEST(ShxFontRead, TruncatedFilesAreRejectedAndLogged)
{
    captured.clear();
    const bool wasLogging = DebugLogging();
    // Logging is switched on for the four reads only. Their results are kept in variables, so the
    // handler and the setting are restored before a check can fail.
    SetDebugLogging(true);
    const QtMessageHandler old = qInstallMessageHandler(captureMessages);
    const QByteArray shapes = shapeFont(basicGlyphs(), QStringLiteral("Basic"));
    ShxFont a;
    // The last definition (index 4, the blank) loses its final byte.
    const bool shapesOk = a.checkHeader(shapes.left(shapes.size() - 1));
    const QByteArray uni = unifont(basicGlyphs(), "Uni");
    ShxFont b;
    const bool uniOk = b.checkHeader(uni.left(uni.size() - 1));
    const QByteArray big = bigFont(basicGlyphs());
    ShxFont c;
    const bool bigOk = c.checkHeader(big.left(big.size() - 1));
    ShxFont d;
    // The index starts at byte 30, after the header and a two-byte count, with four bytes an
    // entry. The second entry covers bytes 34 to 37, so 36 bytes cut it in half.
    const bool indexOk = d.checkHeader(shapes.left(36)); // index cut inside its second entry
    qInstallMessageHandler(old);
    SetDebugLogging(wasLogging);

    EXPECT_FALSE(shapesOk);
    EXPECT_FALSE(uniOk);
    EXPECT_FALSE(bigOk);
    EXPECT_FALSE(indexOk);
    EXPECT_TRUE(captured.contains(QStringLiteral("--Error: Font file corrupt (incomplete data at character 4 )")))
            << captured.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(captured.contains(QStringLiteral("--Error: Font file corrupt (incomplete data at character 4 )")));
}

TEST(ShxFontRead, FileOverTheSizeLimitIsRefused)
{
    QByteArray huge = shapeFont(basicGlyphs(), QStringLiteral("Basic"));
    // The front of the data is still a valid font, so only the size can be the reason for refusing
    // it.
    huge.append(QByteArray(ShxFont::MaxFileSize, '\0'));
    ShxFont f;
    EXPECT_FALSE(f.checkHeader(huge));
}

TEST(ShxGlyphProgram, Commands)
{
    struct Row
    {
        const char *name;
        std::initializer_list<int> codes;
        QVector<QPair<Point2, Point2>> lines; // start and end of each primitive
        int cubics;
    };
    // Some rows traced: 0x14 is length 1 in direction 4, up to (0, 1), and 0x2A is length 2 in
    // direction 10, which adds (-2, -2) and ends at (-2, -1). In the scale row, 4 3 triples the
    // step of 1 to 3, and 3 3 divides it back, so the second line runs from 3 to 4. After the pop
    // the pen is at (0, 0) again, and the jump back draws nothing. A skipped command moves nothing
    // either.
    const Row rows[] = {
        {"skip of a skip skips the first line", {14, 14, 8, 1, 1, 8, 1, 1}, {{{0, 0}, {1, 1}}}, 0},
        {"skipped 9 consumes its pairs", {14, 9, 1, 0, 2, 0, 0, 0, 8, 0, 1}, {{{0, 0}, {0, 1}}}, 0},
        {"pairs of 9 until 0,0", {9, 1, 0, 0, 1, 0, 0, 8, 1, 0},
         {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {2, 1}}}, 0},
        {"pen up moves without drawing", {2, 8, 5, 0, 1, 8, 1, 0}, {{{5, 0}, {6, 0}}}, 0},
        {"vectors", {0x14, 0x2A}, {{{0, 0}, {0, 1}}, {{0, 1}, {-2, -1}}}, 0},
        {"push and pop", {5, 8, 3, 0, 6, 8, 0, 2}, {{{0, 0}, {3, 0}}, {{0, 0}, {0, 2}}}, 0},
        {"scale up then down", {4, 3, 8, 1, 0, 3, 3, 8, 1, 0}, {{{0, 0}, {3, 0}}, {{3, 0}, {4, 0}}}, 0},
        {"divide by zero ignored", {3, 0, 8, 1, 0}, {{{0, 0}, {1, 0}}}, 0},
        {"bulge 0 is a line", {12, 10, 0, 0}, {{{0, 0}, {10, 0}}}, 0},
        {"bulge to the same point draws nothing", {12, 0, 0, 127, 8, 1, 0}, {{{0, 0}, {1, 0}}}, 0},
        {"incomplete 8 moves by nothing", {8, 1}, {}, 0},
        {"sub-shape", {7, 'I'}, {{{0, 0}, {0, 21}}}, 0},
    };
    for (const Row &row : rows) {
        // The programs have no closing 0; a glyph also ends where its bytes end.
        ShxFont f = fontWith(row.codes);
        auto p = draw(f);
        // Fatal, because the loop below would otherwise index past the primitives. The remaining
        // rows are then not run.
        ASSERT_EQ(p->prims.size(), row.lines.size() + row.cubics) << row.name;
        for (int i = 0; i < row.lines.size(); ++i) {
            SCOPED_TRACE(row.name);
            expectNear(primStart(*p, i), row.lines.at(i).first);
            expectNear(primEnd(*p, i), row.lines.at(i).second);
        }
    }
}

TEST(ShxGlyphProgram, OctantArcs)
{
    struct Row
    {
        const char *name;
        int octant;
        int segments;
        // A whole circle ends where it began, so only the end of its first quarter shows which way
        // it turns.
        Point2 firstEnd;
        Point2 lastEnd;
    };
    // The offset along each axis at 45 degrees on a circle of radius 5, about 3.54. For 0x12 the
    // centre is at (-c, -c), and the point at 135 degrees lies at (-2c, 0).
    const float c = 5.0f * std::sqrt(0.5f);
    const Row rows[] = {
        // Whole circles start and end at the current point; the centre lies behind it.
        {"0x00 whole counter-clockwise from 0", 0x00, 4, {-5, 5}, {0, 0}},
        {"0x90 whole clockwise from 45", 0x90, 4, {0, -2 * c}, {0, 0}},
        {"0x12 quarter from 45 to 135", 0x12, 1, {-2 * c, 0}, {-2 * c, 0}},
    };
    for (const Row &row : rows) {
        // The move by 0, 0 in front of the arc must add no primitive, or the count below would be
        // one too high.
        ShxFont f = fontWith({8, 0, 0, 10, 5, row.octant});
        auto p = draw(f);
        SCOPED_TRACE(row.name);
        ASSERT_EQ(p->prims.size(), row.segments);
        for (const PathPrim &prim : p->prims)
            EXPECT_EQ(prim.kind, PathPrim::Cubic);
        expectNear(primStart(*p, 0), {0, 0});
        expectNear(primEnd(*p, 0), row.firstEnd);
        expectNear(primEnd(*p, row.segments - 1), row.lastEnd);
    }
}

TEST(ShxGlyphProgram, HalfCircleBulgeTurnsCounterClockwise)
{
    ShxFont f = fontWith({12, 10, 0, 127});
    auto p = draw(f);
    ASSERT_EQ(p->prims.size(), 2);
    // The chord of 10 gives radius 5 and centre (5, 0). Turning counter-clockwise from the left
    // end passes through the lowest point, (5, -5), where the first of two quarters ends.
    expectNear(primEnd(*p, 0), {5, -5});
    expectNear(primEnd(*p, 1), {10, 0});
}

TEST(ShxGlyphProgram, FractionalArcEndsOnItsCircle)
{
    // Radius 10, start octant 0 with no offsets, two octants counter-clockwise: a quarter.
    ShxFont f = fontWith({11, 0, 0, 0, 10, 0x02});
    auto p = draw(f);
    ASSERT_EQ(p->prims.size(), 1);
    // The arc starts at angle 0, so the centre is at (-10, 0), and a quarter turn ends straight
    // above it.
    expectNear(primEnd(*p, 0), {-10, 10});
}

TEST(ShxGlyphProgram, GlyphsShareThePenAndLetterSpacingFollowsDrawnGlyphs)
{
    // 'A' leaves the pen 3 units up; the 'I' after it starts there.
    ShxFont f = fontWith({2, 8, 2, 3});
    f.setLetterSpacing(6.0f);
    auto p = draw(f, QStringLiteral("A?I"));
    ASSERT_EQ(p->prims.size(), 1);
    // x is the 2 that 'A' advances plus 6 of spacing; '?' has no glyph and adds neither width nor
    // spacing. 'A' also ends with the pen up, yet the stroke is drawn, so each glyph starts with
    // the pen down.
    expectNear(primStart(*p, 0), {8, 3});
    // 'A' 2, spacing 6, 'I' 6, spacing 6: the space after the last glyph counts as well.
    EXPECT_FLOAT_EQ(f.textWidth(QStringLiteral("A?I")), 2 + 6 + 6 + 6);
    EXPECT_FLOAT_EQ(f.charWidth('X'), 24.0f);
    EXPECT_FLOAT_EQ(f.charWidth('?'), 0.0f);
    EXPECT_FLOAT_EQ(f.textWidth(QString()), 0.0f);
    auto empty = draw(f, QString());
    EXPECT_TRUE(empty->prims.isEmpty());
}

TEST(ShxGlyphProgram, SlantIsAFixedShareOfCapHeight)
{
    for (int size : {100, 40}) {
        ShxFont f = basicFont();
        f.setSize(size);
        f.setStyle(2);
        auto p = draw(f, QStringLiteral("I"));
        ASSERT_EQ(p->prims.size(), 1);
        const float s = float(size) / 21.0f;
        // The stroke of 'I' is upright, so its x is all slant: 0.3 * 21 = 6.3 at both sizes, while
        // the height follows the size.
        expectNear(primEnd(*p, 0), {0.3f * 21.0f, 21.0f * s});
    }
}

TEST(ShxGlyphProgram, SizeAndScale)
{
    ShxFont f = basicFont();
    f.setSize(42);
    EXPECT_FLOAT_EQ(f.scale, 2.0f);
    // A size of 0 is ignored, and the size and scale set before stay in force.
    f.setSize(0);
    EXPECT_EQ(f.size, 42);
    EXPECT_FLOAT_EQ(f.scale, 2.0f);
    EXPECT_FLOAT_EQ(f.textWidth(QStringLiteral("X")), 48.0f);

    ShxFont noX;
    ASSERT_TRUE(noX.checkHeader(shapeFont({glyph('I', {8, 0, 21})})));
    EXPECT_FLOAT_EQ(noX.capHeight, 0.0f);
    // The scale is the size over the cap height, 42 / 21 = 2 above. With no 'X' the cap height is
    // 0, so the scale stays at 1 instead of dividing by zero.
    noX.setSize(50);
    EXPECT_FLOAT_EQ(noX.scale, 1.0f);
}

TEST(ShxGlyphProgram, HostileProgramsStayBoundedAndFinite)
{
    struct Row
    {
        const char *name;
        std::initializer_list<int> codes;
    };
    // In the first row 17 factors of 255 make about 8e40, past the float limit of about 3.4e38.
    // The last row has to come back at all, since 'A' calls itself.
    const Row rows[] = {
        {"scale grown past the float range", {4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255,
                                              4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255,
                                              4, 255, 4, 255, 4, 255, 8, 127, 127, 0x1F}},
        {"huge fractional radius", {4, 255, 4, 255, 4, 255, 4, 255, 11, 0, 0, 255, 255, 0x00}},
        {"huge octant arc", {4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 10, 255, 0x00}},
        {"huge bulges", {4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 13, 127, 127, 127, -127, 0, 127, 0, 0}},
        {"calls itself", {8, 1, 0, 7, 'A'}},
    };
    for (const Row &row : rows) {
        ShxFont f = fontWith(row.codes);
        f.setSize(1000);
        // Two glyphs, so that the second one starts from whatever pen position the first has left.
        auto p = draw(f, QStringLiteral("AA"));
        // What gets drawn is left open; the rule is only that no coordinate is infinite or NaN.
        EXPECT_TRUE(allFinite(*p)) << row.name;
        EXPECT_TRUE(std::isfinite(f.textWidth(QStringLiteral("AA")))) << row.name;
    }
}

TEST(ShxGlyphProgram, FanOutOfSubShapesIsBounded)
{
    // Each level calls the next 100 times: 100^4 calls without a limit on the work.
    QVector<Def> extra;
    std::initializer_list<int> none = {};
    Q_UNUSED(none);
    for (int level = 0; level < 4; ++level) {
        // The lone NUL is an empty name. Its length has to be given, or the array would be empty
        // and the program would lack the byte that ends the name.
        QByteArray b("\0", 1);
        for (int k = 0; k < 100; ++k) {
            b.append(char(7));
            b.append(char('a' + level + 1));
        }
        extra.append({quint16('a' + level), b});
    }
    // The only glyph in the chain that draws, one line a call, so the number of primitives counts
    // how often the bottom was reached.
    extra.append(glyph('e', {8, 1, 0}));
    ShxFont f = fontWith({7, 'a'}, extra);
    auto p = draw(f);
    EXPECT_LE(p->prims.size(), ShxFont::MaxCommandsPerCharacter);
    // Reaching the limit cuts the work short but keeps what was drawn until then.
    EXPECT_GT(p->prims.size(), 0);
}

TEST(ShxFontListScan, FindsFontsInSubfoldersAndSkipsLinksAndEmptyFonts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An ASSERT in the lambda leaves only the lambda, not the test. The file closes when f goes
    // out of scope, so its bytes are on disk before the scan.
    auto write = [&](const QString &rel, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(dir.filePath(rel)).path());
        QFile f(dir.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QByteArray good = shapeFont(basicGlyphs(), QStringLiteral("Good"));
    write(QStringLiteral("b.SHX"), good);
    write(QStringLiteral("sub/deeper/a.shx"), good);
    write(QStringLiteral("sub/a.Shx"), shapeFont(basicGlyphs()));
    // A readable font, but without an 'X' it has no cap height, and the scan leaves it out.
    write(QStringLiteral("noX.shx"), shapeFont({glyph('I', {8, 0, 21})}, QStringLiteral("NoX")));
    write(QStringLiteral("broken.shx"), good.left(good.size() - 2));
    write(QStringLiteral("other.txt"), good);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("b.SHX")), dir.filePath(QStringLiteral("link.shx"))));

    ShxFontList list;
    list.scanFolder({dir.path()});
    // The three are b.SHX, sub/a.Shx and sub/deeper/a.shx: the suffix matches in any case, and a
    // folder's own files come before those of its subfolders. Fatal, because the checks below
    // index up to 2.
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(0).baseName, QStringLiteral("b"));
    EXPECT_EQ(list.at(0).fontName, QStringLiteral("Good"));
    // Cap height and descent together: 21 + 7.
    EXPECT_FLOAT_EQ(list.at(0).height, 28.0f);
    EXPECT_EQ(QFileInfo(list.at(1).path).fileName(), QStringLiteral("a.Shx"));
    // A font without a name of its own is still listed.
    EXPECT_TRUE(list.at(1).fontName.isEmpty());
    EXPECT_EQ(list.at(2).baseName, QStringLiteral("a"));
    EXPECT_FALSE(list.loadFile(dir.filePath(QStringLiteral("missing.shx"))));
    list.clear();
    EXPECT_EQ(list.count(), 0);
}
