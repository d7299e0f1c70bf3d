#include "CutSetting.h"
#include "DspNumbers.h"
#include "DspPreviewPalette.h"
#include "DspTestPlans.h"
#include "PathShape.h"
#include "Protocol_Trocen.h"
#include "TrocenJobWriter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Length of a Trocen command by its first bytes; -1 when unknown.
int trocenLength(const QByteArray& cmd)
{
    const int b0 = uint8_t(cmd.at(0));
    const int b1 = cmd.size() > 1 ? uint8_t(cmd.at(1)) : -1;
    switch (b0) {
    case 0xD8: return b1 == 0x10 ? 7 : 2;
    case 0xD4: return 2;
    case 0xD0: case 0xD6: case 0xD9: case 0xDE: return 1;
    case 0xD1: return (cmd.size() - 1) % 3 == 0 ? cmd.size() : -1;
    case 0xD2: return 1 + 208 * 208;
    case 0xD3: return 1 + 136 * 136;
    case 0x80: case 0xA0: return 11;
    case 0xA1: return 5;
    case 0xA2: case 0xA3: case 0xC6: case 0xC7: return 3;
    case 0xCB: return b1 == 0x02 ? 4 : 3;
    case 0xC8: case 0xCC: return 7;
    case 0xC9: case 0xCD: return 4;
    case 0xE8:
        switch (b1) {
        case 0x00: return 2;
        case 0x14: case 0x19: return 3;
        case 0x05: case 0x10: case 0x16: return 7;
        case 0x17: return 8;
        case 0x04: return 16;
        default: return 12; // 03 06 07 09 11 12 13 15 18
        }
    case 0xDD:
        switch (b1) {
        case 0x7F: return 2;
        case 0x07: case 0x18: return 3;
        case 0x01: return 5;
        default: return 4;
        }
    default: return -1;
    }
}

void expectWellFormed(const QByteArray& job)
{
    const QVector<QByteArray> cmds = commands(job);
    ASSERT_FALSE(cmds.isEmpty());
    for (const QByteArray& c : cmds) {
        ASSERT_TRUE(uint8_t(c.at(0)) & 0x80) << "operand before any command";
        EXPECT_EQ(c.size(), trocenLength(c)) << c.left(16).toHex(' ').toStdString();
    }
}

QByteArray generateTrocen(const DspCutPlan& plan, const JobParameters& opt = JobParameters(),
                    TrocenJobConfig cfg = TrocenJobConfig(), bool scramble = false)
{
    QByteArray out;
    TrocenJobWriter writer(cfg, plan, opt);
    writer.generate(out, scramble);
    return out;
}

// The body between the header's end (E8 17) and the checksum record.
QVector<QByteArray> bodyCommands(const QByteArray& job)
{
    const QVector<QByteArray> cmds = commands(job);
    QVector<QByteArray> body;
    bool in = false;
    for (const QByteArray& c : cmds) {
        if (c.startsWith(bytes({0xD8, 0x10})))
            break;
        if (in)
            body.append(c);
        if (c.startsWith(bytes({0xE8, 0x17})))
            in = true;
    }
    return body;
}

} // namespace

TEST(TrocenJob, GoldenTwoLayerJobFromThePlannerRecord)
{
    Protocol_Trocen protocol;
    QByteArray job;
    ASSERT_NO_FATAL_FAILURE(expectGoldenTwoLayerJob(protocol, "trocen_two_layer.bin", job));
    expectWellFormed(job);
    EXPECT_EQ(uint8_t(job.back()), 0xD0);
    // The preview found the layers' colours on the white background, in the order the rows
    // meet them (red, then blue), each as 5-6-5 bits.
    const int table = job.indexOf(bytes({0xD9, 0xD1}));
    ASSERT_GT(table, 0);
    EXPECT_EQ(job.mid(table + 2, 7), bytes({0x1F, 0x00, 0x00, 0x00, 0x00, 0x1F, 0xD2}));
}

TEST(TrocenJob, CountAndChecksumAreFilledInAtTheEnd)
{
    TwoLayerPlan plan;
    Protocol_Trocen protocol;
    QByteArray job;
    ASSERT_TRUE(protocol.GenerateCuts(&plan.builder, JobParameters(), job, false));

    // Count cut records independently: absolute ones count 1, relative ones 2.
    unsigned count = 0;
    for (const QByteArray& c : commands(job)) {
        const int b = uint8_t(c.at(0));
        if (b == 0xA0)
            count += 1;
        else if (b >= 0xA1 && b <= 0xA3)
            count += 2;
    }
    EXPECT_GT(count, 0u);
    EXPECT_EQ(job.mid(6, 2), bytes({0xE8, 0x05}));
    EXPECT_EQ(job.mid(8, 5), abs35(qint32(count)));

    // The checksum covers byte 4 up to the E8 00 that ends the body, count included.
    const int at = job.indexOf(bytes({0xD8, 0x10}));
    ASSERT_GT(at, 13);
    EXPECT_EQ(job.mid(at - 2, 2), bytes({0xE8, 0x00}));
    quint32 sum = 0;
    for (int i = 4; i < at; ++i)
        sum += uint8_t(job.at(i));
    EXPECT_EQ(job.mid(at + 2, 5), abs35(qint32(sum)));
    EXPECT_EQ(uint8_t(job.at(at + 7)), 0xD9) << "preview and layer table follow, unsummed";
}

TEST(TrocenJob, ThreeRelativeCutsAndOneAbsoluteCountSeven)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer());
    // Three short sides are relative; the 20 mm side is absolute.
    plan.paths.append(polyline(0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 21}}));
    TrocenJobWriter writer(TrocenJobConfig(), plan, JobParameters());
    QByteArray job;
    writer.generate(job, false);
    EXPECT_EQ(writer.cutRecordCount(), 7u);
    EXPECT_EQ(job.mid(8, 5), abs35(7));
    EXPECT_EQ(writer.cutLengthX(), 2000);
    EXPECT_EQ(writer.cutLengthY(), 21000);
}

TEST(TrocenJob, MoveAndCutForms)
{
    struct Row
    {
        const char* name;
        QPointF from, to; // mm
        QByteArray cut;
    };
    const Row rows[] = {
        {"X only at the relative limit", {0, 0}, {7.999, 0}, bytes({0xA2, 0x3E, 0x3F})},
        {"negative X at the limit", {10, 0}, {2.001, 0}, bytes({0xA2, 0x41, 0x41})},
        {"Y only", {0, 0}, {0, -1}, bytes({0xA3, 0x78, 0x18})},
        {"both", {0, 0}, {1, 2}, bytes({0xA1, 0x07, 0x68, 0x0F, 0x50})},
        {"8 mm is absolute", {0, 0}, {8, 0}, bytes({0xA0}) + abs35(8000) + abs35(0)},
        {"negative absolute", {0, 0}, {-9, -10},
         bytes({0xA0, 0x0F, 0x7F, 0x7F, 0x39, 0x58, 0x0F, 0x7F, 0x7F, 0x31, 0x70})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DspCutPlan plan;
        plan.layers.append(cutLayer());
        plan.paths.append(polyline(0, {r.from, r.to}));
        const QVector<QByteArray> body = bodyCommands(generateTrocen(plan));
        const QVector<QByteArray> moves = find(body, {0x80});
        ASSERT_EQ(moves.size(), 1);
        EXPECT_EQ(moves[0], bytes({0x80}) + abs35(qint32(qRound(r.from.x() * 1000)))
                                + abs35(qint32(qRound(r.from.y() * 1000))));
        const QVector<QByteArray> cuts = cutCommands(body);
        ASSERT_EQ(cuts.size(), 1);
        EXPECT_EQ(cuts[0].toHex(' ').toStdString(), r.cut.toHex(' ').toStdString());
    }
}

TEST(TrocenJob, NoMoveOrCutToTheLastPosition)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer());
    // Two lines joined end to start, and a zero-length segment.
    plan.paths.append(polyline(0, {{0, 0}, {5, 0}}));
    plan.paths.append(polyline(0, {{5, 0}, {5, 5}, {5, 5}}));
    const QVector<QByteArray> body = bodyCommands(generateTrocen(plan));
    EXPECT_EQ(find(body, {0x80}).size(), 1);
    EXPECT_EQ(find(body, {0xA2}).size(), 1);
    EXPECT_EQ(find(body, {0xA3}).size(), 1);
}

TEST(TrocenJob, HeaderBoundsFollowTheFlips)
{
    struct Row
    {
        bool flipX, flipY;
        int anchorX, anchorY;
        QPoint e803, e807; // um
        int placement;
    };
    // Bounds x 10..30, y 20..50 mm.
    const Row rows[] = {
        {false, false, 0, 0, {10000, 50000}, {30000, 20000}, 11},
        {true, false, 1, 0, {30000, 50000}, {10000, 20000}, 8 + 2 + 1 + 9},
        {false, true, 0, 2, {10000, 20000}, {30000, 50000}, 48 + 9},
        {true, true, 2, 2, {30000, 20000}, {10000, 50000}, 64 + 1 + 9},
        {false, false, 7, -3, {10000, 50000}, {30000, 20000}, 16 + 2 + 9}, // held to 0..2
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.flipX << r.flipY << r.anchorX << r.anchorY);
        DspCutPlan plan;
        plan.layers.append(cutLayer());
        plan.paths.append(polyline(0, {{10, 20}, {30, 50}}));
        JobParameters opt;
        opt.flipX = r.flipX;
        opt.flipY = r.flipY;
        opt.anchorX = r.anchorX;
        opt.anchorY = r.anchorY;
        const QVector<QByteArray> cmds = commands(generateTrocen(plan, opt));
        auto pair = [](int a, int b) { return abs35(a) + abs35(b); };
        EXPECT_EQ(find(cmds, {0xE8, 0x03}).value(0), bytes({0xE8, 0x03}) + pair(r.e803.x(), r.e803.y()));
        EXPECT_EQ(find(cmds, {0xE8, 0x07}).value(0), bytes({0xE8, 0x07}) + pair(r.e807.x(), r.e807.y()));
        EXPECT_EQ(find(cmds, {0xE8, 0x11}).value(0), bytes({0xE8, 0x11}) + pair(10000, 20000));
        EXPECT_EQ(find(cmds, {0xE8, 0x12}).value(0), bytes({0xE8, 0x12}) + pair(30000, 50000));
        EXPECT_EQ(find(cmds, {0xE8, 0x04}).value(0),
                  bytes({0xE8, 0x04, 0, 1, 0, 1}) + pair(20000, 30000));
        EXPECT_EQ(find(cmds, {0xE8, 0x15}).value(0), bytes({0xE8, 0x15}) + pair(10000, 30000));
        EXPECT_EQ(find(cmds, {0xE8, 0x17}).value(0), bytes({0xE8, 0x17, r.placement, 0, 0, 0, 0, 0}));
    }
}

TEST(TrocenJob, OriginAndProcessOffsetMoveTheCoordinates)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer());
    plan.paths.append(polyline(0, {{10, 20}, {30, 20}}));
    JobParameters opt;
    opt.startX = 5.0f;
    opt.startY = 4.0f;
    TrocenJobConfig cfg;
    cfg.enableProcessOffset = true;
    cfg.processOffsetX = 1.0f;
    cfg.processOffsetY = -1.0f;
    const QVector<QByteArray> cmds = commands(generateTrocen(plan, opt, cfg));
    // origin = (5 - 1, 4 + 1)
    EXPECT_EQ(find(cmds, {0xE8, 0x09}).value(0), bytes({0xE8, 0x09}) + abs35(4000) + abs35(5000));
    EXPECT_EQ(find(cmds, {0xE8, 0x11}).value(0), bytes({0xE8, 0x11}) + abs35(6000) + abs35(15000));
    EXPECT_EQ(find(cmds, {0x80}).value(0), bytes({0x80}) + abs35(6000) + abs35(15000));
}

TEST(TrocenJob, FeederRecords)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer());
    plan.paths.append(polyline(0, {{0, 0}, {1, 0}}));
    const QVector<QByteArray> off = commands(generateTrocen(plan));
    EXPECT_EQ(find(off, {0xE8, 0x06}).value(0), bytes({0xE8, 0x06}) + abs35(0) + abs35(0));
    EXPECT_EQ(find(off, {0xE8, 0x10}).value(0), bytes({0xE8, 0x10}) + abs35(0));

    JobParameters opt;
    opt.Feeder_Enable = true;
    opt.Feeder_RepeatCount = 3;
    opt.feedDistance = 120.25f;
    opt.Feeder_FeedDelay = 1.5f;
    const QVector<QByteArray> on = commands(generateTrocen(plan, opt));
    EXPECT_EQ(find(on, {0xE8, 0x06}).value(0), bytes({0xE8, 0x06}) + abs35(3) + abs35(120250));
    EXPECT_EQ(find(on, {0xE8, 0x10}).value(0), bytes({0xE8, 0x10}) + abs35(1500));
}

// The wire's feeder fields are unsigned: each value is held to what the controller takes.
// Expected numbers by hand: repeat as given (0 to 999999), feed mm x 1000, wait s x 1000 (0 to
// 1000 s); no feeder, or no feed distance above 0, writes all three as 0.
TEST(TrocenJob, FeederValuesAreHeldToTheirRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        bool enable;
        int repeat;
        float feedMm;
        float delaySecs;
        qint32 r, f, t;
    } rows[] = {
        {"feeder off", false, 3, 120.25f, 1.5f, 0, 0, 0},
        {"plain values", true, 3, 120.25f, 1.5f, 3, 120250, 1500},
        {"no wait", true, 1, 10.0f, 0.0f, 1, 10000, 0},
        {"negative wait", true, 1, 10.0f, -1000.0f, 1, 10000, 0},
        {"smallest wait", true, 1, 10.0f, 0.001f, 1, 10000, 1},
        {"longest wait", true, 1, 10.0f, 1000.0f, 1, 10000, 1000000},
        {"wait beyond the longest", true, 1, 10.0f, 5000.0f, 1, 10000, 1000000},
        {"wait not a number", true, 1, 10.0f, nan, 1, 10000, 0},
        {"negative repeat", true, -2, 10.0f, 0.25f, 0, 10000, 250},
        {"most repeats", true, 999999, 10.0f, 0.25f, 999999, 10000, 250},
        {"repeats beyond the most", true, 2000000, 10.0f, 0.25f, 999999, 10000, 250},
        {"no feed distance", true, 3, 0.0f, 1.5f, 0, 0, 0},
        {"negative feed distance", true, 3, -5.0f, 1.5f, 0, 0, 0},
        {"feed distance not a number", true, 3, nan, 1.5f, 0, 0, 0},
        // 3 km is 3e9 um, beyond the 31 bits a positive number has.
        {"feed distance beyond the wire", true, 3, 3.0e6f, 1.5f, 0, 0, 0},
    };
    DspCutPlan plan;
    plan.layers.append(cutLayer());
    plan.paths.append(polyline(0, {{0, 0}, {1, 0}}));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        JobParameters opt;
        opt.Feeder_Enable = row.enable;
        opt.Feeder_RepeatCount = row.repeat;
        opt.feedDistance = row.feedMm;
        opt.Feeder_FeedDelay = row.delaySecs;
        const QVector<QByteArray> cmds = commands(generateTrocen(plan, opt));
        EXPECT_EQ(find(cmds, {0xE8, 0x06}).value(0), bytes({0xE8, 0x06}) + abs35(row.r) + abs35(row.f));
        EXPECT_EQ(find(cmds, {0xE8, 0x10}).value(0), bytes({0xE8, 0x10}) + abs35(row.t));
    }
}

TEST(TrocenJob, LayerBlockValues)
{
    DspCutPlan plan;
    DspCutLayer layer = cutLayer(2);
    layer.main.enablePPI = true;
    layer.main.PPI = 300;
    layer.main.runBlower = false;
    layer.main.enableCutThroughStart = true;
    layer.main.startDelayMs = 0.25f;
    layer.main.enableLaser2 = true;
    layer.main.minPower2 = 1.0f;
    layer.main.maxPower2 = 2.0f;
    plan.layers.append(layer);
    DspCutLayer stray = cutLayer(0);
    stray.planIndex = -1;
    stray.sourceId = 99;
    plan.layers.append(stray);
    plan.paths.append(polyline(0, {{0, 0}, {1, 0}}));
    plan.paths.append(polyline(1, {{2, 0}, {3, 0}}));
    TrocenJobConfig cfg;
    cfg.laser2Enabled = true;
    const QVector<QByteArray> body = bodyCommands(generateTrocen(plan, JobParameters(), cfg));
    EXPECT_EQ(find(body, {0xCB, 0x02}), (QVector<QByteArray>{bytes({0xCB, 0x02, 0, 3}),
                                                             bytes({0xCB, 0x02, 0, 0})}))
        << "plan position + 1; 0 for a layer outside the plan's list";
    EXPECT_EQ(find(body, {0xE8, 0x00}).size(), 2) << "between the layers and at the end";
    EXPECT_EQ(find(body, {0xCB, 0x01, 0x12}).size(), 1);
    EXPECT_EQ(find(body, {0xCB, 0x01, 0x13}).size(), 1);
    EXPECT_EQ(find(body, {0xC8, 0x02}).value(0), bytes({0xC8, 0x02}) + abs35(20000));
    EXPECT_EQ(find(body, {0xC8, 0x03}).value(0), bytes({0xC8, 0x03}) + abs35(300));
    EXPECT_EQ(find(body, {0xC9, 0x01}).value(0), bytes({0xC9, 0x01, 0x0C, 0x66})); // 10 % = 1638
    EXPECT_EQ(find(body, {0xCD, 0x02}).value(0), bytes({0xCD, 0x02, 0x02, 0x48})); // 2 % = 328
    EXPECT_EQ(find(body, {0xCC, 0x12}).value(0), bytes({0xCC, 0x12}) + abs35(250));
    EXPECT_EQ(find(body, {0xCC, 0x13}).value(0), bytes({0xCC, 0x13}) + abs35(0));
    // Laser 2 off on the device: no laser-2 powers.
    const QVector<QByteArray> single = bodyCommands(generateTrocen(plan));
    EXPECT_EQ(find(single, {0xCD, 0x00, 0x00, 0x00}).size(), 2);
}

TEST(TrocenJob, PowerForms)
{
    struct Row
    {
        float percent;
        QByteArray value;
    };
    const Row rows[] = {
        {100.0f, bytes({0x7F, 0x7F})}, // 16383
        {25.0f, bytes({0x20, 0x00})},  // 4095.75 -> 4096
        {0.0f, bytes({0x00, 0x10})},   // raised to 16
        {0.05f, bytes({0x00, 0x10})},  // 8 raised to 16
        {120.0f, bytes({0x7F, 0x7F})}, // held to 100 %, never wrapped to a low power
        {-5.0f, bytes({0x00, 0x10})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.percent);
        DspCutPlan plan;
        DspCutLayer layer = cutLayer(0);
        layer.main.maxPower = r.percent;
        plan.layers.append(layer);
        plan.paths.append(polyline(0, {{0, 0}, {1, 0}}));
        EXPECT_EQ(find(bodyCommands(generateTrocen(plan)), {0xC9, 0x02}).value(0),
                  bytes({0xC9, 0x02}) + r.value);
    }
}

TEST(TrocenJob, LayerTableEntries)
{
    DspCutPlan plan;
    DspCutLayer scanCut = cutLayer(0);
    scanCut.main.type = 3;
    scanCut.main.speedMmS = 123.5f;
    scanCut.colorRgb = 0xFF8000;
    plan.layers.append(scanCut);
    DspCutLayer grey = cutLayer(1);
    grey.main.type = 4;
    grey.ditherMode = 9;
    grey.main.speedMmS = 5000.0f; // more than the field holds
    plan.layers.append(grey);
    plan.paths.append(polyline(0, {{0, 0}, {1, 0}}));
    plan.paths.append(polyline(1, {{0, 1}, {1, 1}}));
    const QByteArray job = generateTrocen(plan);
    const QByteArray table = job.mid(job.indexOf(bytes({0xDE})) + 1);
    const QVector<QByteArray> cmds = commands(table);
    EXPECT_EQ(find(cmds, {0xDD, 0x00}), (QVector<QByteArray>{bytes({0xDD, 0, 0, 1}),
                                                             bytes({0xDD, 0, 0, 1}),
                                                             bytes({0xDD, 0, 0, 2})}));
    EXPECT_EQ(find(cmds, {0xDD, 0x07}), (QVector<QByteArray>{bytes({0xDD, 7, 0}),
                                                             bytes({0xDD, 7, 1}),
                                                             bytes({0xDD, 7, 0})}));
    EXPECT_EQ(find(cmds, {0xDD, 0x01}).value(0), bytes({0xDD, 0x01, 0x1F, 0x20, 0x00}));
    EXPECT_EQ(find(cmds, {0xDD, 0x02}).value(0), bytes({0xDD, 0x02, 0x09, 0x53})); // 1235
    EXPECT_EQ(find(cmds, {0xDD, 0x02}).value(2), bytes({0xDD, 0x02, 0x7F, 0x7F}));
    EXPECT_EQ(find(cmds, {0xDD, 0x03}).value(0), bytes({0xDD, 0x03, 0x04, 0x58})); // 600
    EXPECT_EQ(find(cmds, {0xDD, 0x18}).size(), 1);
    EXPECT_EQ(find(cmds, {0xDD, 0x17}).size(), 1);
    EXPECT_EQ(find(cmds, {0xDD, 0x7F}).size(), 3);
    expectWellFormed(job);
}

TEST(TrocenJob, ExtraPassMovesAreBracketed)
{
    DspCutPlan plan;
    DspCutLayer pass = cutLayer(0);
    pass.subLayerIndex = 1;
    plan.layers.append(pass);
    DspCutPath two = polyline(0, {{0, 0}, {1, 0}, {5, 5}, {6, 5}});
    two.prims = {{0, 1}, {2, 3}};
    plan.paths.append(two);
    QByteArray seq;
    for (const QByteArray& c : bodyCommands(generateTrocen(plan))) {
        const int b = uint8_t(c.at(0));
        if (b == 0x80 || b == 0xD6 || (b & 0xF0) == 0xA0)
            seq.append(char(b));
    }
    EXPECT_EQ(seq.toHex(' ').toStdString(), "80 d6 a2 d6 80 d6 a2 d6");
}

TEST(TrocenJob, ImmediatePowersOfAGreyscaleScan)
{
    DspCutPlan plan;
    DspCutLayer scan = cutLayer(0);
    scan.hasCutSubLayer = false;
    scan.main.type = 1;
    plan.layers.append(scan);
    DspCutPath line = polyline(0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    line.imageScan = true;
    line.vertices[1].powerFraction = 0.5f;
    line.vertices[2].powerFraction = 0.5f;
    line.vertices[3].powerFraction = 1.0f;
    plan.paths.append(line);
    QByteArray seq;
    for (const QByteArray& c : bodyCommands(generateTrocen(plan))) {
        const int b = uint8_t(c.at(0));
        if (b == 0xC6 || b == 0xC7)
            seq.append(c);
    }
    // 0.5 -> 8192 (40 00), 1.0 -> 16383 (7f 7f): C6 only on a change, C7 always.
    EXPECT_EQ(seq.toHex(' ').toStdString(),
              "c6 40 00 c7 40 00 c7 40 00 c7 40 00 c6 7f 7f c7 7f 7f");
}

TEST(TrocenJob, OvercutWalksOnAlongTheFirstSide)
{
    DspCutPlan plan;
    DspCutLayer layer = cutLayer(0);
    layer.main.overcutMm = 1.5f;
    plan.layers.append(layer);
    plan.paths.append(polyline(0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true));
    const QVector<QByteArray> body = bodyCommands(generateTrocen(plan));
    const QVector<QByteArray> cuts = cutCommands(body);
    ASSERT_EQ(cuts.size(), 6);
    EXPECT_EQ(cuts[4], bytes({0xA2, 0x07, 0x68})); // the whole first side
    EXPECT_EQ(cuts[5], bytes({0xA3, 0x03, 0x74})); // half of the second
}

TEST(TrocenJob, OvercutOnALoopWithoutLengthEnds)
{
    DspCutPlan plan;
    DspCutLayer layer = cutLayer(0);
    layer.main.overcutMm = 2.0f;
    plan.layers.append(layer);
    plan.paths.append(polyline(0, {{1, 1}, {1, 1}, {1, 1}}, true));
    const QByteArray job = generateTrocen(plan);
    EXPECT_EQ(uint8_t(job.back()), 0xD0);
    EXPECT_EQ(find(bodyCommands(job), {0x80}).size(), 1);
}

TEST(TrocenJob, OnlyPathsOnAKnownLayerAreWritten)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    DspCutPath group = polyline(0, {{0, 0}, {1, 0}});
    group.shapeType = 5; // not a path: skipped
    plan.paths.append(group);
    DspCutPath broken = polyline(0, {{0, 0}, {1, 0}});
    broken.prims = {{0, 7}}; // vertex index out of range
    plan.paths.append(broken);
    plan.paths.append(polyline(3, {{0, 0}, {1, 0}})); // no such layer
    Protocol_Trocen protocol;
    QByteArray out;
    EXPECT_FALSE(protocol.GenerateJob(plan, JobParameters(), out, false));
    EXPECT_TRUE(out.isEmpty());
    plan.paths.append(polyline(0, {{0, 2}, {1, 2}}));
    ASSERT_TRUE(protocol.GenerateJob(plan, JobParameters(), out, false));
    const QVector<QByteArray> body = bodyCommands(out);
    EXPECT_EQ(find(body, {0x80}).size(), 1);
    EXPECT_EQ(find(body, {0x80}).value(0), bytes({0x80}) + abs35(0) + abs35(2000));
}

TEST(TrocenJob, ScrambledJobIsThePlainJobXoredWithTheKey)
{
    Protocol_Trocen protocol;
    QByteArray plain, scrambled;
    ASSERT_NO_FATAL_FAILURE(expectScrambledTwoLayerJob(protocol, plain, scrambled));
    protocol.Descramble(scrambled);
    EXPECT_EQ(scrambled, plain);
}

TEST(TrocenJob, MissingOrEmptyPlanFails)
{
    Protocol_Trocen protocol;
    QByteArray out("kept");
    EXPECT_FALSE(protocol.GenerateCuts(nullptr, JobParameters(), out, false));
    CutBuilder empty;
    EXPECT_FALSE(protocol.GenerateCuts(&empty, JobParameters(), out, false));
    TwoLayerPlan plan;
    for (Shape*& s : plan.builder.output) {
        delete s;
        s = nullptr; // slots a caller emptied
    }
    EXPECT_FALSE(protocol.GenerateCuts(&plan.builder, JobParameters(), out, false));
    EXPECT_EQ(out, QByteArray("kept"));
}

TEST(DspPreviewPalette, ManyColoursStayBelowTheBackgroundIndex)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int i = 0; i < 300; ++i)
        image.setPixel(i % 20, i / 20, qRgb(i % 256, (i * 7) % 200, i / 2));
    DspPreviewPalette palette;
    EXPECT_EQ(palette.countColors(image, 127), 127);
    const QByteArray indexed = palette.toIndexed(image, 20, 20);
    ASSERT_EQ(indexed.size(), 400);
    for (char c : indexed)
        ASSERT_LT(uint8_t(c), 128);
    EXPECT_EQ(uint8_t(indexed.back()), 127) << "white is the background";
    EXPECT_EQ(palette.toIndexed(QImage(), 3, 2), QByteArray(6, char(127)));
}
