/*
 * Builds small cut plans, turns them into Ruida job bytes and compares the resulting records with
 * expected ones. The RuidaJob tests drive RuidaJobWriter directly from a DspCutPlan, while the
 * RuidaGenerateCuts tests go through Protocol_Ruida and a CutBuilder. A typical test generates a
 * job, splits it with commands() and picks records by their leading bytes with find(). Both groups
 * compare against ruida_two_layer.bin, so the two routes must agree byte for byte. Plans are in
 * millimetres, seconds or milliseconds; the expected records hold micrometres and microseconds.
 */
#include "CutBuilder.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DspNumbers.h"
#include "DspTestPlans.h"
#include "PathShape.h"
#include "PlanFlags.h"
#include "Protocol_Ruida.h"
#include "RuidaJobWriter.h"
#include "RuidaScramble.h"

#include <QtCore/QFile>
#include <QtCore/QMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <algorithm>
#include <cstdlib>

namespace {

// Total length of a command by its first one or two bytes; -1 when unknown.
int expectedLength(const QByteArray& cmd)
{
    // The cast matters because char may be signed: 0xD8 would then read as a negative number and
    // match no case.
    const int b0 = uint8_t(cmd.at(0));
    // A one-byte command has no second byte, so -1 stands in and drops into the inner default
    // branches. A truncated 0xC9 thus still expects 7 bytes and fails the comparison.
    const int b1 = cmd.size() > 1 ? uint8_t(cmd.at(1)) : -1;
    switch (b0) {
    case 0xD8: case 0xE6: case 0xEA: return 2;
    case 0xF0: case 0xEB: case 0xD7: return 1;
    // One command byte plus two absolute coordinates of five bytes each: 1 + 5 + 5 = 11. The
    // relative forms below use two-byte numbers instead, so X and Y together take 5 bytes and a
    // single axis 3.
    case 0x88: case 0xA8: return 11;
    case 0x89: case 0xA9: return 5;
    case 0x8A: case 0x8B: case 0xAA: case 0xAB: return 3;
    case 0x80: return 7;
    case 0xC7: case 0xC2: case 0xC3: return 3;
    case 0xC0: return 3;
    case 0xE5: return 7;
    // Command byte, three address bytes and two five-byte numbers: 1 + 3 + 5 + 5 = 14, the form
    // CutTravelTotalInFooter checks.
    case 0xDA: return 14;
    case 0xF1: return b1 == 0x03 ? 12 : 3;
    case 0xF2:
        switch (b1) {
        case 0x00: case 0x01: case 0x07: return 3;
        case 0x05: return 16;
        default: return 12;
        }
    // Subcommand 0x04 carries a layer byte before its five-byte value, 2 + 1 + 5 = 8. Forms
    // without a layer byte take 2 + 5 = 7.
    case 0xC9: return b1 == 0x04 || b1 == 0x06 ? 8 : 7;
    case 0xC6:
        switch (b1) {
        // Layer powers: two command bytes, the layer number and a two-byte power.
        case 0x31: case 0x32: case 0x41: case 0x42: return 5;
        case 0x60: return 9;
        case 0x11: case 0x10: case 0x12: case 0x13: return 7;
        default: return 4;
        }
    case 0xCA:
        switch (b1) {
        case 0x06: return 8;
        case 0x41: case 0x30: return 4;
        default: return 3;
        }
    case 0xE7:
        switch (b1) {
        case 0x00: return 2;
        case 0x38: case 0x05: case 0x60: case 0x24: return 3;
        case 0x09: return 7;
        case 0x04: case 0x08: return 16;
        // For 0x52 and 0x53 this is two command bytes, a layer number and an X, Y pair: 2 + 1 + 5
        // + 5 = 13.
        case 0x52: case 0x53: case 0x61: case 0x62: return 13;
        case 0x54: case 0x55: return 8;
        // Preview records have a fixed payload, 1008 bytes for the small picture and 860 for the
        // large one, on top of the two command bytes.
        case 0x11: return 2 + 1008;
        case 0x12: return 2 + 860;
        default: return 12; // 06, 03, 07, 50, 51, 13, 17, 23, 37
        }
    // No command has size -1, so an unlisted first byte makes the callers' size check fail. A new
    // command in the writer therefore needs an entry here.
    default: return -1;
    }
}

// The corner order is relied on by other tests: primitive 0 runs along +X, 1 along +Y, 2 back
// along X and 3 back along Y. The overcut and resume expectations change if it does. The third
// vertex value is the power fraction, 1.0 for full.
DspCutPath squarePath(int layer, float x, float y, float side)
{
    DspCutPath path;
    path.layer = layer;
    path.vertices = {{x, y, 1.0f}, {x + side, y, 1.0f}, {x + side, y + side, 1.0f},
                     {x, y + side, 1.0f}};
    path.prims = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    path.closed = true;
    // Called once the vertices are in place, so that the bounds describe the finished shape.
    path.updateBounds();
    return path;
}

DspCutPath linePath(int layer, float x0, float y0, float x1, float y1)
{
    DspCutPath path;
    path.layer = layer;
    path.vertices = {{x0, y0, 1.0f}, {x1, y1, 1.0f}};
    path.prims = {{0, 1}};
    path.updateBounds();
    return path;
}

// A cut square of 20 mm on layer 0 and a 10 mm engraved square of horizontal scan lines on
// layer 1.
DspCutPlan twoLayerDesign()
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    DspCutLayer scan;
    scan.priority = 1;
    scan.sourceId = 2;
    scan.colorRgb = 0xFF0000;
    scan.main.type = 1;
    scan.main.speedMmS = 200.0f;
    scan.main.minPower = 5.0f;
    scan.main.maxPower = 30.0f;
    scan.main.minPower2 = 5.0f;
    scan.main.maxPower2 = 30.0f;
    scan.main.bidir = true;
    plan.layers.append(scan);
    for (int i = 0; i <= 4; ++i) {
        // Five lines at y = 30, 32.5, 35, 37.5 and 40. Odd ones are drawn right to left, giving
        // the back and forth travel of a bidirectional scan.
        const float y = 30.0f + i * 2.5f;
        plan.paths.append(i % 2 ? linePath(1, 40.0f, y, 30.0f, y) : linePath(1, 30.0f, y, 40.0f, y));
    }
    plan.paths.append(squarePath(0, 10.0f, 10.0f, 20.0f));
    return plan;
}

// Generates into an empty buffer and leaves the bytes unscrambled unless asked, because the tests
// search for plain command bytes.
QByteArray generateRuida(const RuidaJobConfig& cfg, const DspCutPlan& plan,
                    const JobParameters& opt = JobParameters(), bool scramble = false)
{
    QByteArray out;
    RuidaJobWriter writer(cfg, plan, opt);
    writer.generate(out, scramble);
    return out;
}

QString dataPath(const char* name)
{
    // ZT_DSP_TEST_DATA must be a string literal supplied by the build, since it is joined to the
    // slash at compile time.
    return QStringLiteral(ZT_DSP_TEST_DATA "/") + QString::fromLatin1(name);
}

} // namespace

TEST(RuidaJob, EveryCommandByteStartsACommandOfItsLength)
{
    for (int board : {0, 1, 2, 3, 4, 5, 7, 12, 14, 17}) {
        RuidaJobConfig cfg;
        cfg.boardType = board;
        // Boards 2, 12, 14 and 17 run with one laser, the others with two. Z moves and a start
        // delay are switched on as well, so that optional records are also measured.
        cfg.laserCount = board == 2 || board == 12 || board == 14 || board == 17 ? 1 : 2;
        cfg.enableZ = true;
        cfg.jobStartDelay = 1.0f;
        JobParameters opt;
        opt.zStart = 3.0f;
        const QByteArray job = generateRuida(cfg, twoLayerDesign(), opt);
        const QVector<QByteArray> cmds = commands(job);
        ASSERT_FALSE(cmds.isEmpty());
        for (const QByteArray& c : cmds) {
            // Command bytes have the top bit set and operands stay below 0x80. A stream that
            // begins with an operand could not be split into commands, hence the hard stop here.
            ASSERT_TRUE(uint8_t(c.at(0)) & 0x80) << "board " << board << ": operand before a command";
            EXPECT_EQ(c.size(), expectedLength(c))
                << "board " << board << " command " << c.toHex(' ').toStdString();
        }
        EXPECT_EQ(uint8_t(job.back()), 0xD7) << board;
    }
}

TEST(RuidaJob, GoldenTwoLayerJob)
{
    RuidaJobConfig cfg; // RDC644XG
    const QByteArray job = generateRuida(cfg, twoLayerDesign());
    const QString path = dataPath("ruida_two_layer.bin");
    // With this variable set, the file is rewritten from the current output and then read back, so
    // that run compares the job with itself. Use it only after an intended change of format, and
    // check the new bytes by other means.
    if (qEnvironmentVariableIsSet("ZT_REGEN_GOLDEN")) {
        // The stream lives in this block only: its destructor flushes and closes the file before
        // it is opened again for reading below.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(job);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray golden = file.readAll();
    // Compared as hex text so that a mismatch prints readable bytes.
    EXPECT_EQ(job.toHex(' ').toStdString(), golden.toHex(' ').toStdString());
}

TEST(RuidaJob, ScrambledJobDescramblesToThePlainJob)
{
    RuidaJobConfig cfg;
    // The same magic must go to the writer and to ruidaDescrambleBytes below, or the bytes do not
    // come back.
    cfg.magic = 0x11;
    const QByteArray plain = generateRuida(cfg, twoLayerDesign());
    QByteArray scrambled = generateRuida(cfg, twoLayerDesign(), JobParameters(), true);
    // Scrambling replaces bytes one for one, so the length must not change. The inequality that
    // follows makes sure that the flag had an effect at all.
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_NE(scrambled, plain);
    ruidaDescrambleBytes(scrambled, 0x11);
    EXPECT_EQ(scrambled, plain);
}

TEST(RuidaJob, ChecksumIsByteSumPlusFinalByteOnChecksumBoards)
{
    struct Row { int board; bool hasChecksum; };
    for (const Row& r : {Row{5, true}, Row{3, true}, Row{12, true}, Row{4, false}, Row{11, false},
                         Row{0, false}, Row{1, false}}) {
        RuidaJobConfig cfg;
        cfg.boardType = r.board;
        const QByteArray job = generateRuida(cfg, twoLayerDesign());
        // The search runs from the end because the checksum record belongs at the tail. A board
        // without a checksum must not contain the pair anywhere.
        const int at = job.lastIndexOf(bytes({0xE5, 0x05}));
        if (!r.hasChecksum) {
            EXPECT_EQ(at, -1) << r.board;
            continue;
        }
        // The tail is 0xE5 0x05, five checksum bytes and the closing 0xD7: 2 + 5 + 1 = 8 bytes.
        ASSERT_EQ(at, job.size() - 8) << r.board;
        // The sum starts with the closing 0xD7, which comes after the record, and then adds the
        // bytes in front of it. The seven bytes of the checksum record itself are left out.
        quint32 sum = 0xD7;
        for (int i = 0; i < at; ++i)
            sum += uint8_t(job.at(i));
        EXPECT_EQ(job.mid(at + 2, 5), abs35(qint32(sum))) << r.board;
    }
}

TEST(RuidaJob, StartFromRecords)
{
    struct Row { int mode; int board; QByteArray start; };
    // Each row gives the opening bytes for an origin mode on a board. Mode 3 writes no 0xD8 record
    // at all, and mode 2 appears twice because board 1 replaces the 0xE6 0x01 0xF0 part with a
    // second 0xD8 record.
    const Row rows[] = {
        {0, 5, bytes({0xD8, 0x12, 0xF0})},
        {1, 5, bytes({0xD8, 0x11, 0xF0})},
        {2, 5, bytes({0xD8, 0x10, 0xE6, 0x01, 0xF0})},
        {3, 5, bytes({0xF0})},
        {2, 1, bytes({0xD8, 0x10, 0xD8, 0x00})},
    };
    for (const Row& r : rows) {
        RuidaJobConfig cfg;
        cfg.boardType = r.board;
        JobParameters opt;
        opt.originMode = r.mode;
        EXPECT_TRUE(generateRuida(cfg, twoLayerDesign(), opt).startsWith(r.start)) << r.mode;
    }
}

TEST(RuidaJob, LayerTableByBoard)
{
    for (int board : {1, 2}) {
        RuidaJobConfig cfg;
        cfg.boardType = board;
        const QVector<QByteArray> cmds = commands(generateRuida(cfg, twoLayerDesign()));
        EXPECT_TRUE(find(cmds, {0xC9, 0x04}).isEmpty()) << board;
        EXPECT_TRUE(find(cmds, {0xCA, 0x06}).isEmpty()) << board;
        // Boards 1 and 2 both lack the table records checked above, but differ here: board 1 has
        // one 0xE7 0x05 record and board 2 has none.
        EXPECT_EQ(find(cmds, {0xE7, 0x05}).size(), board == 2 ? 0 : 1) << board;
    }
    RuidaJobConfig cfg;
    const QVector<QByteArray> cmds = commands(generateRuida(cfg, twoLayerDesign()));
    // Checked with ASSERT because front() below must not be called on an empty list.
    ASSERT_EQ(find(cmds, {0xC9, 0x04}).size(), 2);
    EXPECT_EQ(find(cmds, {0xC9, 0x04, 0x00}).front(), bytes({0xC9, 0x04, 0}) + abs35(20000));
    // Colour 0x0000FF (blue) is written as 0x00BBGGRR = 0xFF0000.
    EXPECT_EQ(find(cmds, {0xCA, 0x06, 0x00}).front(), bytes({0xCA, 0x06, 0}) + abs35(0xFF0000));
    // Scan layer at 0 degrees, bidirectional: mode 2 in the table.
    EXPECT_EQ(find(cmds, {0xCA, 0x41, 0x01}).front(), bytes({0xCA, 0x41, 0x01, 0x02}));
    // The cut layer gets mode 0, which sets it apart from the scan layer in the same kind of
    // record.
    EXPECT_EQ(find(cmds, {0xCA, 0x41, 0x00}).front(), bytes({0xCA, 0x41, 0x00, 0x00}));
    // Layer 0 bounds: the 20 mm square at 10, 10.
    EXPECT_EQ(find(cmds, {0xE7, 0x52, 0x00}).front(),
              bytes({0xE7, 0x52, 0}) + abs35(10000) + abs35(10000));
    // The opposite corner, in micrometres: 10 mm + 20 mm = 30000 on both axes.
    EXPECT_EQ(find(cmds, {0xE7, 0x53, 0x00}).front(),
              bytes({0xE7, 0x53, 0}) + abs35(30000) + abs35(30000));
}

TEST(RuidaJob, PowerForms)
{
    DspCutPlan plan = twoLayerDesign();
    plan.layers[0].main.defaultPower1 = true;
    plan.layers[0].main.defaultPower2 = true;
    plan.layers[1].main.minPower = 0.05f;
    RuidaJobConfig cfg;
    const QVector<QByteArray> cmds = commands(generateRuida(cfg, plan));
    // A layer set to the default power is written with a zero value, whatever percentages it
    // stores.
    EXPECT_EQ(find(cmds, {0xC6, 0x31, 0x00}).front(), bytes({0xC6, 0x31, 0, 0, 0}));
    EXPECT_EQ(find(cmds, {0xC6, 0x42, 0x00}).front(), bytes({0xC6, 0x42, 0, 0, 0}));
    // Scaling alone would give round(0.05 * 163.83) = 8, but 16 is expected, the value that 0.1 %
    // scales to. The test thus pins a lower limit for very small powers that are not zero.
    EXPECT_EQ(find(cmds, {0xC6, 0x31, 0x01}).front(), bytes({0xC6, 0x31, 1, 0x00, 0x10}));
    // 30 % -> round(30 * 163.83) = 4915 = 0x1333.
    EXPECT_EQ(find(cmds, {0xC6, 0x32, 0x01}).front(), bytes({0xC6, 0x32, 1, 0x26, 0x33}));
}

TEST(RuidaJob, LayersFromThirtyTwoUpGetNoTableRecords)
{
    DspCutPlan plan;
    // Makes 33 layers, numbered 0 to 32, so that exactly one lies past the end of the table.
    for (int i = 0; i <= 32; ++i) {
        plan.layers.append(cutLayer(i));
        plan.paths.append(squarePath(i, float(i), 0.0f, 1.0f));
    }
    RuidaJobConfig cfg;
    const QByteArray job = generateRuida(cfg, plan);
    const QVector<QByteArray> cmds = commands(job);
    EXPECT_EQ(find(cmds, {0xC9, 0x04}).size(), 32);
    // This record holds the highest layer number in the table, 31, and not the number of layers.
    EXPECT_EQ(find(cmds, {0xCA, 0x22}).front(), bytes({0xCA, 0x22, 31}));
    for (const QByteArray& c : cmds)
        ASSERT_EQ(c.size(), expectedLength(c)) << c.toHex(' ').toStdString();
}

TEST(RuidaJob, HighLayerNumberNeverWritesACommandByteAsLayer)
{
    DspCutPlan plan;
    // 200 is 0xC8, which has the top bit set. Written as a layer operand it would split its record
    // in two, and the length check below would then fail on the pieces.
    plan.layers.append(cutLayer(200));
    // The path's layer is an index into plan.layers, so 0 refers to the entry numbered 200.
    plan.paths.append(squarePath(0, 0.0f, 0.0f, 5.0f));
    RuidaJobConfig cfg;
    const QVector<QByteArray> cmds = commands(generateRuida(cfg, plan));
    EXPECT_TRUE(find(cmds, {0xC9, 0x04}).isEmpty());
    for (const QByteArray& c : cmds)
        ASSERT_EQ(c.size(), expectedLength(c)) << c.toHex(' ').toStdString();
    // The layer block falls back to layer 0.
    EXPECT_FALSE(find(cmds, {0xCA, 0x02, 0x00}).isEmpty());
}

TEST(RuidaJob, MoveAndCutForms)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    DspCutPath path;
    path.layer = 0;
    // Start at 0,0; cut 7.999 mm in X (relative), then 8 mm in Y (absolute), then diagonal,
    // then back to the same point (nothing), then a 1 mm Y-only cut.
    path.vertices = {{0, 0, 1}, {7.999f, 0, 1}, {7.999f, 8.0f, 1}, {8.999f, 9.0f, 1},
                     {8.999f, 10.0f, 1}};
    path.prims = {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {3, 4}};
    path.updateBounds();
    plan.paths.append(path);
    RuidaJobConfig cfg;
    // The writer is created here rather than through generateRuida because its travel totals are
    // read after the job is generated.
    RuidaJobWriter writer(cfg, plan, JobParameters());
    QByteArray job;
    writer.generate(job, false);
    const QVector<QByteArray> cmds = commands(job);
    QByteArray rel7999;
    dspAppendNumber14(rel7999, 7999);
    // value(0) yields an empty array when nothing matched, so a missing record shows up as a
    // failed comparison.
    EXPECT_EQ(find(cmds, {0xAA}).value(0), bytes({0xAA}) + rel7999);
    EXPECT_EQ(find(cmds, {0xA8}).value(0), bytes({0xA8}) + abs35(7999) + abs35(8000));
    QByteArray d;
    dspAppendNumber14(d, 1000);
    dspAppendNumber14(d, 1000);
    EXPECT_EQ(find(cmds, {0xA9}).value(0), bytes({0xA9}) + d);
    // Exactly one Y-only cut: the primitive from vertex 3 to itself must not leave a zero-length
    // record behind.
    EXPECT_EQ(find(cmds, {0xAB}).size(), 1);
    EXPECT_EQ(find(cmds, {0x88}).value(0), bytes({0x88}) + abs35(0) + abs35(0));
    // Travel is counted per axis in micrometres over relative and absolute cuts alike; the
    // diagonal adds 1000 to both.
    EXPECT_EQ(writer.cutTravelX(), 7999 + 1000);
    EXPECT_EQ(writer.cutTravelY(), 8000 + 1000 + 1000);

    // Gaps inside a path: a move of 7.999 mm in X alone is relative, one of 8 mm absolute; the
    // first primitive of every pass is reached by an absolute move.
    DspCutPlan moves;
    moves.layers.append(cutLayer(0));
    DspCutPath gaps;
    gaps.layer = 0;
    // The first gap runs from 1 to 8.999 mm, 7999 micrometres, and the second from 9.5 to 17.5 mm,
    // 8000 micrometres. They sit on either side of the limit for relative moves.
    gaps.vertices = {{0, 0, 1}, {1, 0, 1}, {8.999f, 0, 1}, {9.5f, 0, 1}, {17.5f, 0, 1}, {18, 0, 1}};
    gaps.prims = {{0, 1}, {2, 3}, {4, 5}};
    gaps.updateBounds();
    moves.paths.append(gaps);
    // Two passes double each expected record and show that the second pass also starts with an
    // absolute move to 0, 0.
    moves.layers[0].main.numPasses = 2;
    const QVector<QByteArray> m = commands(generateRuida(cfg, moves));
    QByteArray rel;
    dspAppendNumber14(rel, 7999);
    EXPECT_EQ(find(m, {0x8A}), (QVector<QByteArray>{bytes({0x8A}) + rel, bytes({0x8A}) + rel}));
    EXPECT_EQ(find(m, {0x88}),
              (QVector<QByteArray>{bytes({0x88}) + abs35(0) + abs35(0),
                                   bytes({0x88}) + abs35(17500) + abs35(0),
                                   bytes({0x88}) + abs35(0) + abs35(0),
                                   bytes({0x88}) + abs35(17500) + abs35(0)}));
}

TEST(RuidaJob, CutTravelTotalInFooter)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    // 2.5 m in X as 100 mm steps, 1.2 m in Y.
    for (int i = 0; i < 25; ++i)
        plan.paths.append(linePath(0, 0, float(i), 100.0f, float(i)));
    for (int i = 0; i < 12; ++i)
        plan.paths.append(linePath(0, 200.0f + i, 0, 200.0f + i, 100.0f));
    RuidaJobConfig cfg;
    const QVector<QByteArray> cmds = commands(generateRuida(cfg, plan));
    // 25 * 100 mm in X plus 12 * 100 mm in Y gives 3700, here in millimetres and in both fields.
    // The moves between the lines are not counted, otherwise the total would be larger.
    EXPECT_EQ(find(cmds, {0xDA, 0x01, 0x06, 0x20}).value(0),
              bytes({0xDA, 0x01, 0x06, 0x20}) + abs35(3700) + abs35(3700));
}

TEST(RuidaJob, JobEndDelaySplitsIntoTenSecondDwells)
{
    RuidaJobConfig cfg;
    cfg.jobEndDelay = 25.0f;
    const QByteArray job = generateRuida(cfg, twoLayerDesign());
    // One continuous run of bytes, so the test also requires that the dwells follow each other
    // directly and stand right before 0xEB and 0xE7 0x00.
    const QByteArray expected = bytes({0xC6, 0x11}) + abs35(10000000) + bytes({0xC6, 0x11})
                                + abs35(10000000) + bytes({0xC6, 0x11}) + abs35(5000000)
                                + bytes({0xEB, 0xE7, 0x00});
    EXPECT_TRUE(job.contains(expected));
}

TEST(RuidaJob, JobDelaysAreHeldToAnHour)
{
    // Finite values above an hour are cut to 3600 s, while negative, NaN and infinite ones give no
    // dwell at all. Infinity is therefore not treated as a very long delay.
    const struct { float seconds; int tenSecondRecords; qint32 lastUs; } rows[] = {
        {1e9f, 360, 10000000},   // an hour: 360 records of 10 s
        {3600.5f, 360, 10000000},
        {-5.0f, 0, 0},
        {std::nanf(""), 0, 0},
        {std::numeric_limits<float>::infinity(), 0, 0},
        {0.5f, 0, 500000},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.seconds);
        // The conditional expression below selects one of the two delay fields by reference, so
        // each row is tried once as a start delay and once as an end delay.
        for (bool atStart : {true, false}) {
            RuidaJobConfig cfg;
            (atStart ? cfg.jobStartDelay : cfg.jobEndDelay) = r.seconds;
            const QVector<QByteArray> dwells = find(commands(generateRuida(cfg, twoLayerDesign())),
                                                    {0xC6, 0x11});
            const int full = int(std::count(dwells.begin(), dwells.end(),
                                            bytes({0xC6, 0x11}) + abs35(10000000)));
            EXPECT_EQ(full, r.tenSecondRecords);
            // Adds one record for a remainder shorter than 10 s. For 0.5 s that is 0 + 1; in the
            // hour rows the last dwell is a full one and already among the 360.
            const int expectedRecords = r.tenSecondRecords + (r.lastUs > 0 && r.lastUs < 10000000);
            EXPECT_EQ(dwells.size(), expectedRecords);
            if (r.lastUs > 0 && r.lastUs < 10000000)
                EXPECT_TRUE(dwells.contains(bytes({0xC6, 0x11}) + abs35(r.lastUs)));
        }
    }
}

TEST(RuidaJob, OvercutContinuesAlongTheFirstSides)
{
    struct Row { float overcut; int absoluteCuts; QVector<QByteArray> xCuts, yCuts; };
    QByteArray r5;
    dspAppendNumber14(r5, 5000);
    // Sides of 10 mm exceed the relative limit and come out as 0xA8, while a 5 mm rest is
    // relative. The opcode thus tells whole sides from the partial one, and 0xAA or 0xAB tells
    // which side it lies on.
    const Row rows[] = {
        // The four 10 mm sides are absolute cuts; 5 mm more ends in the middle of the first side.
        {5.0f, 4, {bytes({0xAA}) + r5}, {}},
        // 15 mm: the whole first side again and half of the second.
        {15.0f, 5, {}, {bytes({0xAB}) + r5}},
    };
    for (const Row& row : rows) {
        DspCutPlan plan;
        plan.layers.append(cutLayer(0));
        plan.layers[0].main.overcutMm = row.overcut;
        plan.paths.append(squarePath(0, 0, 0, 10.0f));
        RuidaJobConfig cfg;
        const QVector<QByteArray> cmds = commands(generateRuida(cfg, plan));
        EXPECT_EQ(find(cmds, {0xA8}).size(), row.absoluteCuts) << row.overcut;
        EXPECT_EQ(find(cmds, {0xAA}), row.xCuts) << row.overcut;
        EXPECT_EQ(find(cmds, {0xAB}), row.yCuts) << row.overcut;
    }
}

TEST(RuidaJob, OvercutOnAZeroLengthLoopEnds)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    plan.layers[0].main.overcutMm = 5.0f;
    DspCutPath dot;
    dot.layer = 0;
    // Both vertices coincide, so a trip round the loop uses up none of the 5 mm overcut. Walking
    // on until the distance is spent would never finish; that generate returns is the main point
    // of this test.
    dot.vertices = {{3, 3, 1}, {3, 3, 1}};
    dot.prims = {{0, 1}, {1, 0}};
    dot.closed = true;
    dot.updateBounds();
    plan.paths.append(dot);
    RuidaJobConfig cfg;
    const QByteArray job = generateRuida(cfg, plan);
    EXPECT_EQ(uint8_t(job.back()), 0xD7);
}

TEST(RuidaJob, DotModeWritesOneDotPerPrimitive)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    plan.layers[0].main.dotMode = true;
    plan.layers[0].main.dotTimeMs = 2.0f;
    plan.layers[0].main.numPasses = 2;
    plan.paths.append(squarePath(0, 0, 0, 5.0f));
    RuidaJobConfig cfg;
    const QVector<QByteArray> cmds = commands(generateRuida(cfg, plan));
    const QVector<QByteArray> dots = find(cmds, {0xC6, 0x10});
    // Four sides times two passes; the 2 ms dot time appears below as 2000 microseconds.
    ASSERT_EQ(dots.size(), 8);
    EXPECT_EQ(dots.front(), bytes({0xC6, 0x10}) + abs35(2000));
    EXPECT_TRUE(find(cmds, {0xA8}).isEmpty());
    EXPECT_TRUE(find(cmds, {0xAA}).isEmpty());
}

TEST(RuidaJob, ZMovesRelativeAndYstrom)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    plan.layers[0].main.zOffset = 2.0f;
    plan.paths.append(squarePath(0, 0, 0, 5.0f));
    JobParameters opt;
    opt.zStart = 5.0f;

    RuidaJobConfig relative;
    relative.enableZ = true;
    const QVector<QByteArray> r = commands(generateRuida(relative, plan, opt));
    const QVector<QByteArray> z = find(r, {0x80, 0x03});
    ASSERT_EQ(z.size(), 2);
    // The working height is zStart minus zOffset, 5 - 2 = 3 mm. The records hold differences: 3 mm
    // to reach that height, then 2 mm more to arrive at 5 mm.
    EXPECT_EQ(z[0], bytes({0x80, 0x03}) + abs35(3000));
    EXPECT_EQ(z[1], bytes({0x80, 0x03}) + abs35(2000)) << "back to the Z start";

    RuidaJobConfig ystrom;
    ystrom.enableZ = true;
    ystrom.relativeZOnly = false;
    ystrom.ystromVorta = true;
    // This setup uses subcommand 0x0B and counts down from 17 mm instead of sending differences,
    // so the final value is 17 - 17 = 0.
    const QVector<QByteArray> y = find(commands(generateRuida(ystrom, plan, opt)), {0x80, 0x0B});
    ASSERT_EQ(y.size(), 2);
    EXPECT_EQ(y[0], bytes({0x80, 0x0B}) + abs35(14000)) << "17 mm minus the 3 mm height";
    EXPECT_EQ(y[1], bytes({0x80, 0x0B}) + abs35(0)) << "Z sent to 17 mm after the last shape";
}

TEST(RuidaJob, GreyscalePathWritesImmediatePowers)
{
    DspCutPlan plan;
    DspCutLayer image = cutLayer(0);
    image.hasCutSubLayer = false;
    image.main.type = 4;
    plan.layers.append(image);
    DspCutPath scan = linePath(0, 0, 0, 1, 0);
    scan.vertices.append({2, 0, 0.5f});
    scan.prims.append({1, 2});
    // Each segment takes its power from the vertex it ends on: the first uses 0.25 and the second
    // 0.5. The full power of the starting vertex does not show up in the records.
    scan.vertices[1].powerFraction = 0.25f;
    scan.imageScan = true;
    scan.updateBounds();
    plan.paths.append(scan);
    RuidaJobConfig cfg;
    const QVector<QByteArray> cmds = commands(generateRuida(cfg, plan));
    QByteArray quarter, half;
    // On a full scale of 16383, a quarter rounds to 4096 and a half to 8192.
    dspAppendPower(quarter, 4096);
    dspAppendPower(half, 8192);
    EXPECT_EQ(find(cmds, {0xC7}), (QVector<QByteArray>{bytes({0xC7}) + quarter,
                                                       bytes({0xC7}) + half}));
    EXPECT_EQ(find(cmds, {0xC2}).size(), 2);
    EXPECT_EQ(find(cmds, {0xE7, 0x00}).size(), 2) << "block end after the image path and the job";
}

TEST(RuidaJob, ResumeSkipsShapesPassesAndPrimitives)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    plan.layers[0].main.numPasses = 2;
    for (int i = 0; i < 3; ++i)
        plan.paths.append(squarePath(0, float(i) * 20.0f, 0, 10.0f));
    JobParameters opt;
    opt.resume = true;
    // The resume positions count from zero: the third square, its second pass and its third side.
    opt.resumeShape = 2;
    opt.resumePass = 1;
    opt.resumePrim = 2;
    RuidaJobConfig cfg;
    const QVector<QByteArray> cmds = commands(generateRuida(cfg, plan, opt));
    // Only primitives 2 and 3 of the last square's second pass are cut.
    const QVector<QByteArray> cuts = find(cmds, {0xA8});
    ASSERT_EQ(cuts.size(), 2);
    // The third square spans x = 40 to 50. Side 2 ends at 40, 10 and side 3 at 40, 0, which are
    // the two end points expected here.
    EXPECT_EQ(cuts[0], bytes({0xA8}) + abs35(40000) + abs35(10000));
    EXPECT_EQ(cuts[1], bytes({0xA8}) + abs35(40000) + abs35(0));
}

TEST(RuidaJob, LayerBlocksOnlyWhenSomethingChanges)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    plan.paths.append(squarePath(0, 0, 0, 5.0f));
    plan.paths.append(squarePath(0, 10, 0, 5.0f));
    RuidaJobConfig cfg;
    // 0xC9 0x02 is counted as the sign of a layer block. Two shapes in a row on one layer need a
    // single block.
    EXPECT_EQ(find(commands(generateRuida(cfg, plan)), {0xC9, 0x02}).size(), 1);

    // A Z change between the two shapes forces a second block.
    plan.layers.append(cutLayer(1));
    // Both entries keep the same source, so a shared source alone must not merge the blocks when
    // the Z offsets differ.
    plan.layers[1].sourceId = plan.layers[0].sourceId;
    plan.layers[1].main.zOffset = 1.0f;
    plan.paths[1].layer = 1;
    cfg.enableZ = true;
    const QVector<QByteArray> cmds = commands(generateRuida(cfg, plan));
    EXPECT_EQ(find(cmds, {0xC9, 0x02}).size(), 2);
    EXPECT_EQ(find(cmds, {0x80, 0x03}).size(), 2) << "down for the second shape and back";
}

TEST(RuidaJob, SecondLaserOffsetsMoveItsLayerAndHead)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    plan.layers[0].main.enableLaser1 = false;
    plan.layers[0].main.enableLaser2 = true;
    plan.paths.append(linePath(0, 10.0f, 10.0f, 12.0f, 10.0f));
    RuidaJobConfig cfg;
    cfg.laser2Enabled = true;
    cfg.laser2OffsetEnabled = true;
    cfg.laser2OffsetX = 1.0f;
    cfg.laser2OffsetY = 2.0f;
    cfg.laserMask = 3;
    const QVector<QByteArray> cmds = commands(generateRuida(cfg, plan));
    // The offsets are subtracted from the bounds, 10 - 1 = 9 and 10 - 2 = 8, but added to the path
    // further down. The 0xE7 0x50 record keeps the plain 10, 10 corner.
    EXPECT_EQ(find(cmds, {0xE7, 0x52, 0x00}).value(0),
              bytes({0xE7, 0x52, 0}) + abs35(9000) + abs35(8000));
    EXPECT_EQ(find(cmds, {0xE7, 0x03}).value(0), bytes({0xE7, 0x03}) + abs35(9000) + abs35(8000));
    EXPECT_EQ(find(cmds, {0xE7, 0x50}).value(0), bytes({0xE7, 0x50}) + abs35(10000) + abs35(10000));
    EXPECT_FALSE(find(cmds, {0xCA, 0x01, 0x31}).isEmpty()) << "the second head is selected";
    // The head offset is added to the path: the first move goes to 11, 12.
    EXPECT_EQ(find(cmds, {0x88}).value(0), bytes({0x88}) + abs35(11000) + abs35(12000));
    EXPECT_EQ(find(cmds, {0xCA, 0x03}).value(0), bytes({0xCA, 0x03, 0x02}));

    // Without the option nothing moves, whatever offsets are stored.
    cfg.laser2OffsetEnabled = false;
    const QVector<QByteArray> plain = commands(generateRuida(cfg, plan));
    EXPECT_EQ(find(plain, {0xE7, 0x03}).value(0), bytes({0xE7, 0x03}) + abs35(10000) + abs35(10000));
    // Without the option the selection record ends in 0x30 instead of 0x31, although laser 2 is
    // still the one enabled for the layer.
    EXPECT_FALSE(find(plain, {0xCA, 0x01, 0x30}).isEmpty());
}

TEST(RuidaJob, PreviewImagesOfTheOneGigabyteBoard)
{
    RuidaJobConfig cfg;
    cfg.boardType = 7;
    cfg.previewSmall = QImage(144, 144, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled before single dots are set.
    cfg.previewSmall.fill(Qt::white);
    cfg.previewSmall.setPixel(0, 143, qRgb(0, 0, 0));   // bottom-left: first bit of the first row
    cfg.previewSmall.setPixel(7, 143, qRgb(0, 0, 0));   // first bit of the second byte
    const QVector<QByteArray> cmds = commands(generateRuida(cfg, twoLayerDesign()));
    const QVector<QByteArray> small = find(cmds, {0xE7, 0x11});
    const QVector<QByteArray> large = find(cmds, {0xE7, 0x12});
    // Operands hold seven bits, so a row of 144 pixels takes 21 bytes, and 144 * 21 = 3024 = 3 *
    // 1008.
    ASSERT_EQ(small.size(), 3);
    ASSERT_EQ(large.size(), 15);
    EXPECT_EQ(small[0].size(), 2 + 1008);
    // 0x40 is the highest of the seven usable bits, and the two command bytes are skipped. Pixel 0
    // opens the first data byte and pixel 7 the second.
    EXPECT_EQ(uint8_t(small[0].at(2)), 0x40);
    EXPECT_EQ(uint8_t(small[0].at(3)), 0x40);
    for (int i = 4; i < small[0].size(); ++i)
        ASSERT_EQ(small[0].at(i), 0) << i;
    for (const QByteArray& record : large)
        EXPECT_EQ(record.count(char(0)), 860) << "no large preview given: blank";
}

namespace {

QByteArray goldenJob()
{
    QFile file(dataPath("ruida_two_layer.bin"));
    // An unreadable file gives an empty array, which the caller rejects before comparing anything.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

TEST(RuidaGenerateCuts, PlannerRecordGivesTheGoldenJob)
{
    TwoLayerPlan plan;
    Protocol_Ruida protocol; // RDC644XG, default magic
    const QByteArray golden = goldenJob();
    ASSERT_FALSE(golden.isEmpty());

    // The explicit length keeps the terminating zero out. The prefix must survive, and as the rest
    // still equals the golden job, the checksum cannot have counted it.
    QByteArray plain("kept", 4);
    ASSERT_TRUE(protocol.GenerateCuts(&plan.builder, JobParameters(), plain, false));
    ASSERT_TRUE(plain.startsWith("kept")) << "the job is appended";
    plain.remove(0, 4);
    EXPECT_EQ(plain.toHex(' ').toStdString(), golden.toHex(' ').toStdString());

    QByteArray scrambled;
    ASSERT_TRUE(protocol.GenerateCuts(&plan.builder, JobParameters(), scrambled, true));
    ASSERT_EQ(scrambled.size(), golden.size());
    EXPECT_NE(scrambled, golden);
    protocol.Descramble(scrambled);
    EXPECT_EQ(scrambled, golden);

    const QVector<QByteArray> cmds = commands(plain);
    ASSERT_FALSE(cmds.isEmpty());
    for (const QByteArray& c : cmds) {
        ASSERT_TRUE(uint8_t(c.at(0)) & 0x80) << "operand before a command";
        EXPECT_EQ(c.size(), expectedLength(c)) << c.toHex(' ').toStdString();
    }
    // Header first, then the layer table, the cut stream and the footer.
    const int header = plain.indexOf(bytes({0xE7, 0x03}));
    const int table = plain.indexOf(bytes({0xC9, 0x04, 0x00}));
    const int stream = plain.indexOf(bytes({0xCA, 0x22}));
    const int footer = plain.lastIndexOf(bytes({0xE7, 0x00, 0xDA, 0x01, 0x06, 0x20}));
    EXPECT_TRUE(header >= 0 && header < table && table < stream && stream < footer);
    const int at = plain.lastIndexOf(bytes({0xE5, 0x05}));
    ASSERT_EQ(at, plain.size() - 8);
    quint32 sum = 0xD7;
    for (int i = 0; i < at; ++i)
        sum += uint8_t(plain.at(i));
    EXPECT_EQ(plain.mid(at + 2, 5), abs35(qint32(sum)));
    EXPECT_EQ(uint8_t(plain.back()), 0xD7);
}

TEST(RuidaGenerateCuts, EmptiedSlotsAndMissingPlanAreHandled)
{
    TwoLayerPlan plan;
    Protocol_Ruida protocol;
    QByteArray out;
    EXPECT_FALSE(protocol.GenerateCuts(nullptr, JobParameters(), out, false));
    EXPECT_TRUE(out.isEmpty());

    // A caller that took a shape out of the plan leaves a null slot behind.
    Shape* taken = plan.builder.output.takeAt(2);
    plan.builder.output.insert(2, nullptr);
    ASSERT_TRUE(protocol.GenerateCuts(&plan.builder, JobParameters(), out, false));
    const QVector<QByteArray> cmds = commands(out);
    EXPECT_EQ(find(cmds, {0xC9, 0x04}).size(), 2) << "both layers stay in the table";
    int cuts = 0;
    for (const QByteArray& c : cmds)
        cuts += (uint8_t(c.at(0)) & 0xE0) == 0xA0 ? 1 : 0;
    // One of the five scan lines sat in slot 2, which leaves four.
    EXPECT_EQ(cuts, 4 + 4) << "four scan lines and the four sides of the square";
    delete taken;
}

TEST(RuidaGenerateCuts, ShapeOnASettingOutsideThePlanListIsStillCut)
{
    CutLayer record{2, QColor(0, 255, 0), 0, false};
    CutSetting stray;
    // The setting is deliberately not added to the plan's settings; the path added below is the
    // only thing that leads to it.
    stray.setLayer(&record);
    stray.priority = 2;
    // Declared after the setting and its record, so the plan is destroyed first and its path does
    // not outlive what it points to.
    TwoLayerPlan plan;
    plan.builder.output << planPath(&stray, {{50, 50}, {60, 50}}, false, false);
    Protocol_Ruida protocol;
    QByteArray out;
    ASSERT_TRUE(protocol.GenerateCuts(&plan.builder, JobParameters(), out, false));
    const QVector<QByteArray> cmds = commands(out);
    EXPECT_EQ(find(cmds, {0xCA, 0x02, 0x02}).size(), 1) << "its own layer block";
    stray.setLayer(nullptr);
}

TEST(RuidaGenerateCuts, FilledBitMakesAScanOnlyOnScanPasses)
{
    struct Row { const char* name; int type; bool immediatePowers; };
    const Row rows[] = {
        {"scan pass", 1, true},
        {"line pass of a filled outline", 0, false},
    };
    for (const Row& r : rows) {
        CutLayer record{0, QColor(0, 0, 255), 0, false};
        auto* setting = new CutSetting;
        setting->setLayer(&record);
        setting->subLayers[0].type = r.type;
        setting->subLayers[0].maxPower = 50.0f;
        CutBuilder builder;
        builder.planSettings << setting;
        // Both rows use the same filled, open path, so the sublayer type alone decides whether
        // immediate powers are written.
        PathShape* path = planPath(setting, {{0, 0}, {10, 0}, {20, 0}}, false, true);
        path->verts.edit()[2].cp1.x = 0.5f; // the second segment at half power
        // The vertex was edited directly, so the shape has to be told about the change.
        path->markChanged();
        builder.output << path;
        Protocol_Ruida protocol;
        QByteArray out;
        ASSERT_TRUE(protocol.GenerateCuts(&builder, JobParameters(), out, false)) << r.name;
        const QVector<QByteArray> cmds = commands(out);
        EXPECT_EQ(!find(cmds, {0xC7}).isEmpty(), r.immediatePowers) << r.name;
        EXPECT_EQ(find(cmds, {0xCA, 0x01, 0x05}).isEmpty(), r.immediatePowers) << r.name;
        setting->setLayer(nullptr);
    }
}

TEST(RuidaGenerateCuts, TheOneGigabyteBoardShowsThePlanInItsPreviews)
{
    TwoLayerPlan plan;
    Protocol_Ruida protocol;
    protocol.boardType = 7;
    QByteArray plain;
    ASSERT_TRUE(protocol.GenerateCuts(&plan.builder, JobParameters(), plain, false));
    const QVector<QByteArray> cmds = commands(plain);
    // Pairs of preview subcommand and number of records, small picture first.
    for (const auto& prefix : {std::make_pair(0x11, 3), std::make_pair(0x12, 15)}) {
        const QVector<QByteArray> records = find(cmds, {0xE7, prefix.first});
        ASSERT_EQ(records.size(), prefix.second);
        int dark = 0;
        for (const QByteArray& record : records) {
            for (int i = 2; i < record.size(); ++i)
                dark += record.at(i) != 0;
        }
        // The two squares are drawn; most of the picture stays light.
        EXPECT_GT(dark, 10) << prefix.first;
        // The limit is half of the data bytes: 3 * 1008 / 2 = 1512 for the small picture and 15 *
        // 860 / 2 = 6450 for the large one. An inverted picture would exceed it.
        EXPECT_LT(dark, (records.first().size() - 2) * prefix.second / 2) << prefix.first;
    }
}
