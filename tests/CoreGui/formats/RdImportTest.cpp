// Ruida job files read into strokes: the byte reader's number encodings, the magic, moves,
// cuts, layers and the cases where the data runs out.
#include "RDTranslator.h"

#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"
#include "RuidaScramble.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Taking int lets values such as 0xD8 stand in the braces, where a list of char could refuse them
// as narrowing. Bytes are appended one at a time, so zeros are kept and do not end the array.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

class RdImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        GlobalPrefs = prefs.get();
        buildLayerLists();
    }
    // The shapes go first, since they carry the cutSetting of a layer. GlobalPrefs is cleared
    // last, before prefs is destroyed with the fixture.
    void TearDown() override
    {
        result.reset();
        freeLayerLists();
        GlobalPrefs = nullptr;
    }
    // The plain commands after the start byte 0xD8, scrambled as a controller stores them.
    GroupShape *import(const QByteArray &commands, uint8_t magic = 0x11)
    {
        // Scrambling works in place on the whole file, start byte included. The magic is not
        // passed on to the translator, which has to recover it from the scrambled first byte.
        QByteArray file = bytes({0xD8}) + commands;
        ruidaScrambleBytes(file, magic);
        return importRaw(file);
    }
    // The tree belongs to result, so the returned pointer holds only until the next import. A null
    // result stays null through the cast.
    GroupShape *importRaw(const QByteArray &file)
    {
        result.reset(translator.importShapes(file.constData(), file.size()));
        return static_cast<GroupShape *>(result.get());
    }
    // One string for each stroke, its vertices in millimetres separated by blanks. An import that
    // returns null gives an empty list, which is what the rows without any cut expect. Six
    // significant digits hide the rounding of float, so 0.999 prints as such.
    QStringList strokes(const QByteArray &commands)
    {
        QStringList out;
        GroupShape *g = import(commands);
        if (!g)
            return out;
        for (Shape *s = g->firstChild(); s; s = s->nextShape()) {
            QStringList points;
            for (const PathVertex &v : static_cast<PathShape *>(s)->verts)
                points << QStringLiteral("%1,%2").arg(double(v.pos.x), 0, 'g', 6).arg(double(v.pos.y), 0, 'g', 6);
            out << points.join(' ');
        }
        return out;
    }
    std::unique_ptr<Prefs> prefs;
    RDTranslator translator;
    std::unique_ptr<Shape> result;
};

// Five 7-bit groups of 0, 1000 and 2000 micrometres.
#define ZERO 0x00, 0x00, 0x00, 0x00, 0x00
// 0x07 * 128 + 0x68 = 896 + 104 = 1000.
#define ONE_MM 0x00, 0x00, 0x00, 0x07, 0x68
// 0x0F * 128 + 0x50 = 1920 + 80 = 2000.
#define TWO_MM 0x00, 0x00, 0x00, 0x0F, 0x50

TEST(RDByteReader, NumberEncodings)
{
    // Two groups of seven bits, high group first, with bit 13 as the sign: 0x40 0x00 is 8192, less
    // 16384 gives -8192, and 0x3F 0x7F is the largest value, 63 * 128 + 127 = 8191. A lone 0x07
    // keeps its place as the high group, so it reads as 896 and not as 7.
    const struct { QByteArray data; int value; } read14Cases[] = {
        {bytes({0x00, 0x01}), 1}, {bytes({0x7F, 0x7F}), -1}, {bytes({0x40, 0x00}), -8192},
        {bytes({0x3F, 0x7F}), 8191}, {bytes({0x07, 0x68}), 1000},
        // Cut off by the end: the missing byte reads as 0.
        {bytes({0x07}), 896}, {QByteArray(), 0},
    };
    for (const auto &c : read14Cases) {
        RDByteReader r{reinterpret_cast<const quint8 *>(c.data.constData()), int(c.data.size()), 0};
        EXPECT_EQ(r.read14(), c.value) << c.data.toHex().constData();
        EXPECT_EQ(r.position, c.data.size()) << "never past the end";
    }
    // Five groups hold 35 bits, three more than the result has. The first is shifted by 28, so
    // 0x08 sets just the sign bit and 0x10 falls out at the top. The lowest value is written as a
    // subtraction because 2147483648 does not fit an int literal.
    const struct { QByteArray data; qint32 value; } read5x7Cases[] = {
        {bytes({0x00, 0x00, 0x00, 0x07, 0x68}), 1000},
        {bytes({0x0F, 0x7F, 0x7F, 0x7F, 0x7F}), -1},
        {bytes({0x07, 0x7F, 0x7F, 0x7F, 0x7F}), 2147483647},
        {bytes({0x08, 0x00, 0x00, 0x00, 0x00}), -2147483647 - 1},
        // Only the low four bits of the first group reach the 32 bits.
        {bytes({0x10, 0x00, 0x00, 0x00, 0x05}), 5},
        {bytes({0x7F, 0x7F, 0x7F, 0x7F, 0x7F}), -1},
        // 1000 << 21 when the last three groups are cut off.
        {bytes({0x07, 0x68}), 2097152000},
    };
    for (const auto &c : read5x7Cases) {
        RDByteReader r{reinterpret_cast<const quint8 *>(c.data.constData()), int(c.data.size()), 0};
        EXPECT_EQ(r.read5x7(), c.value) << c.data.toHex().constData();
    }
    const QByteArray two = bytes({0x12, 0x34});
    RDByteReader r{reinterpret_cast<const quint8 *>(two.constData()), 2, 0};
    // peek counts from the current position and does not move it. Offsets before the start or
    // beyond the end give 0, and next at the end gives 0 and leaves position where it is, so a
    // caller can read on past the data without a check of its own.
    EXPECT_EQ(r.peek(1), 0x34);
    EXPECT_EQ(r.peek(2), 0);
    EXPECT_EQ(r.peek(-1), 0);
    EXPECT_EQ(r.next(), 0x12);
    EXPECT_EQ(r.next(), 0x34);
    EXPECT_EQ(r.next(), 0);
    EXPECT_EQ(r.position, 2);
}

TEST(RDByteReader, MagicMakesTheFirstByteTheStartCommand)
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b) {
        const uint8_t m = ruidaFindMagic(uint8_t(b), 0xD8);
        // For a first byte of 0xD2 this is 0xD1 ^ 0x59 = 0x88, the magic of the hand-scrambled
        // file below.
        EXPECT_EQ(m, uint8_t(((b - 1) & 0xFF) ^ 0x59)) << b;
        EXPECT_EQ(ruidaDescrambleByte(m, uint8_t(b)), 0xD8) << b;
    }
}

// The other tests scramble with ruidaScrambleBytes, so a mistake made alike in both directions
// would cancel out there. These fixed bytes do not depend on it. Each 0x89 in them is a scrambled
// zero.
TEST_F(RdImport, HandScrambledFile)
{
    // D8, move to (1 mm, 0), cut to (2 mm, 0), scrambled by hand with the magic 0x88.
    const QByteArray file = bytes({0xD2, 0x82, 0x89, 0x89, 0x89, 0x0F, 0xE1, 0x89, 0x89, 0x89, 0x89, 0x89,
                                   0xA2, 0x89, 0x89, 0x89, 0x07, 0xD9, 0x89, 0x89, 0x89, 0x89, 0x89});
    GroupShape *g = importRaw(file);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->childCount(), 1);
    auto *p = static_cast<PathShape *>(g->firstChild());
    ASSERT_EQ(p->verts.size(), 2);
    EXPECT_EQ(p->verts[0].pos, Point2(1, 0));
    EXPECT_EQ(p->verts[1].pos, Point2(2, 0));
    ASSERT_EQ(p->prims.size(), 1);
    EXPECT_EQ(p->prims[0], (PathPrim{PathPrim::Line, 0, 1}));
    EXPECT_EQ(p->cutSetting, layerCutSetting(0, false));
}

TEST_F(RdImport, StrokesOfTheJob)
{
    // The rows show two number forms: 0x88 and 0xA8 take absolute coordinates of five bytes, while
    // the relative commands take two bytes for each axis. 0x89 and 0xA9 change both axes, 0x8A and
    // 0xAA only x, 0x8B and 0xAB only y. In the row with minus one micrometre, y goes from 1 mm by
    // 8191 micrometres to 9.191.
    const struct { const char *name; QByteArray commands; QStringList expected; } cases[] = {
        {"absolute move and cuts", bytes({0x88, ONE_MM, ZERO, 0xA8, TWO_MM, ZERO, 0xA8, TWO_MM, ONE_MM}),
         {"1,0 2,0 2,1"}},
        {"relative cut", bytes({0x88, ZERO, ZERO, 0xA9, 0x07, 0x68, 0x07, 0x68}), {"0,0 1,1"}},
        {"relative in x and y, minus one micrometre",
         bytes({0x88, ONE_MM, ONE_MM, 0xAA, 0x7F, 0x7F, 0xAB, 0x3F, 0x7F}), {"1,1 0.999,1 0.999,9.191"}},
        {"relative moves", bytes({0x89, 0x07, 0x68, 0x00, 0x00, 0x8A, 0x07, 0x68, 0x8B, 0x07, 0x68, 0xAA, 0x07, 0x68}),
         {"2,1 3,1"}},
        {"two moves: the first is dropped", bytes({0x88, ONE_MM, ZERO, 0x88, TWO_MM, ZERO, 0xA8, TWO_MM, TWO_MM}),
         {"2,0 2,2"}},
        {"a cut first draws from the origin", bytes({0xA8, ONE_MM, ONE_MM}), {"0,0 1,1"}},
        {"two runs", bytes({0x88, ZERO, ZERO, 0xAA, 0x07, 0x68, 0x88, TWO_MM, ZERO, 0xAB, 0x07, 0x68}),
         {"0,0 1,0", "2,0 2,1"}},
        {"unknown commands and stray data are skipped",
         bytes({0x12, 0xC6, 0x01, 0x02, 0x88, ZERO, ZERO, 0x05, 0xE7, 0x00, 0xA8, ONE_MM, ZERO}), {"0,0 1,0"}},
        {"a cut cut off by the end", bytes({0x88, ZERO, ZERO, 0xA8, 0x00, 0x00, 0x00, 0x07, 0x68}), {"0,0 1,0"}},
        {"moves only", bytes({0x88, ONE_MM, ZERO, 0x89, 0x00, 0x01, 0x00, 0x01}), {}},
        {"the start byte alone", QByteArray(), {}},
    };
    // One translator serves all the rows, so the position must return to the origin for each
    // import: the row that begins with a cut follows one that ended at (2, 2).
    for (const auto &c : cases)
        EXPECT_EQ(strokes(c.commands), c.expected) << c.name;
}

TEST_F(RdImport, PositionWrapsAt32Bits)
{
    // 2147483647 micrometres, then one more: the controller's 32 bits wrap to the lowest value.
    GroupShape *g = import(bytes({0x88, 0x07, 0x7F, 0x7F, 0x7F, 0x7F, ZERO, 0xAA, 0x00, 0x01}));
    ASSERT_TRUE(g);
    auto *p = static_cast<PathShape *>(g->firstChild());
    // A float holds about seven digits, too few for these values, so they are compared within its
    // rounding.
    EXPECT_FLOAT_EQ(p->verts[0].pos.x, 2147483.647f);
    EXPECT_FLOAT_EQ(p->verts[1].pos.x, -2147483.648f);
}

TEST_F(RdImport, LayersByColour)
{
    // The shortest job that leaves a stroke: a move to the origin and a cut of 1 mm along x.
    const auto run = bytes({0x88, ZERO, ZERO, 0xAA, 0x07, 0x68});
    // Layer 3 red (red in the low eight bits), layer 4 blue (in bits 16 to 23).
    const auto colours = bytes({0xCA, 0x06, 0x03, 0x00, 0x00, 0x00, 0x01, 0x7F,
                                0xCA, 0x06, 0x04, 0x00, 0x07, 0x7C, 0x00, 0x00});
    // CA 06 gives a layer its colour and CA 02 selects the layer for what follows. The colour is a
    // five-group number: 0x01 0x7F at the end is 128 + 127 = 255, red, while 0x07 and 0x7C in the
    // second and third groups make 0xFF0000. The expected values are palette indices, one for each
    // stroke, and 0 stands for a layer without a known colour. A change between a move and its cut
    // leaves that stroke in the old layer, hence {0, 2}.
    const struct { const char *name; QByteArray commands; QVector<int> expected; } cases[] = {
        {"red layer", colours + bytes({0xCA, 0x02, 0x03}) + run, {2}},
        {"blue layer", colours + bytes({0xCA, 0x02, 0x04}) + run, {1}},
        {"layer without a colour", colours + bytes({0xCA, 0x02, 0x07}) + run, {0}},
        {"no layer command", colours + run, {0}},
        {"a layer change waits for the next move",
         colours + bytes({0x88, ZERO, ZERO, 0xCA, 0x02, 0x03, 0xAA, 0x07, 0x68}) + run, {0, 2}},
        {"CA with another second byte", colours + bytes({0xCA, 0x05, 0x03}) + run, {0}},
    };
    for (const auto &c : cases) {
        GroupShape *g = import(c.commands);
        ASSERT_TRUE(g) << c.name;
        QVector<int> got;
        for (Shape *s = g->firstChild(); s; s = s->nextShape())
            got << paletteIndexOf(s->cutSetting);
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // A QRgb has red in bits 16 to 23 and blue in the lowest eight, the reverse of the file, so a
    // colour stored without swapping the two would fail here.
    EXPECT_EQ(translator.layerColours.value(3), qRgb(255, 0, 0));
    EXPECT_EQ(translator.layerColours.value(4), qRgb(0, 0, 255));
}

TEST_F(RdImport, StartLayerPathKeepsOnlyPathsWithPrimitives)
{
    GroupShape group;
    translator.group = &group;
    translator.layerColours[3] = qRgb(255, 0, 0);
    // Each call closes the path that is open and starts another, returning the cut setting of the
    // layer asked for. Layer 9 has no colour and gets that of palette index 0; layer 3 is red and
    // gets index 2.
    EXPECT_EQ(translator.startLayerPath(9), layerCutSetting(0, false));
    EXPECT_EQ(translator.startLayerPath(3), layerCutSetting(2, false));
    EXPECT_EQ(group.childCount(), 0) << "an empty path is deleted, not added";
    translator.path->verts.edit() << PathVertex(Point2(0, 0)) << PathVertex(Point2(1, 0));
    translator.path->prims.edit() << PathPrim{PathPrim::Line, 0, 1};
    // Now the open path has a primitive, so closing it puts it into the group.
    translator.startLayerPath(3);
    EXPECT_EQ(group.childCount(), 1);
    // The path opened by the last call was never added to the group, so it has to be deleted here.
    // Both pointers are then cleared, since the translator outlives the local group.
    delete translator.path;
    translator.path = nullptr;
    translator.group = nullptr;
}

TEST_F(RdImport, NullResultsKeepTheirReason)
{
    EXPECT_EQ(translator.importShapes("", 0), nullptr);
    EXPECT_EQ(translator.nullReason, RDTranslator::Null_Empty);
    EXPECT_EQ(import(bytes({0x88, ONE_MM, ZERO})), nullptr);
    EXPECT_EQ(translator.nullReason, RDTranslator::Null_NoCuts);

    // A run has one vertex more than it has cuts: three cuts make four vertices and exceed the
    // limit, while the two cuts further down make exactly three and pass. That success must also
    // clear the reason left by the failure.
    translator.maxVertices = 3;
    EXPECT_EQ(import(bytes({0x88, ZERO, ZERO, 0xAA, 0x00, 0x01, 0xAA, 0x00, 0x01, 0xAA, 0x00, 0x01})), nullptr);
    EXPECT_EQ(translator.nullReason, RDTranslator::Null_Limit);
    EXPECT_TRUE(translator.nullMessage.contains(QLatin1String("3"))) << translator.nullMessage.toStdString();
    EXPECT_TRUE(import(bytes({0x88, ZERO, ZERO, 0xAA, 0x00, 0x01, 0xAA, 0x00, 0x01})));
    EXPECT_EQ(translator.nullReason, RDTranslator::Null_None);

    // The start byte counts too: eight bytes of commands make a file of nine.
    translator.maxBytes = 8;
    EXPECT_EQ(import(QByteArray(8, 0x00)), nullptr);
    EXPECT_EQ(translator.nullReason, RDTranslator::Null_Limit);
    EXPECT_FALSE(translator.nullMessage.isEmpty());
}

} // namespace
