#include "DspNumbers.h"
#include "DspTestPlans.h"
#include "Protocol_Topwisdom.h"
#include "TopwisdomJobWriter.h"

#include <gtest/gtest.h>

namespace {

QByteArray abs7(qint32 v)
{
    QByteArray out;
    dspAppendNumber35Signed(out, v);
    return out;
}

// Length of a TopWisdom body command by its first bytes; -1 when unknown.
int topwisdomLength(const QByteArray& cmd)
{
    const int b0 = uint8_t(cmd.at(0));
    const int b1 = cmd.size() > 1 ? uint8_t(cmd.at(1)) : -1;
    switch (b0) {
    case 0xD0: return 1;
    case 0x80: case 0xA0: return 11;
    case 0xA1: return 5;
    case 0xA2: case 0xA3: case 0xC1: case 0xC2: case 0x82: return 3;
    case 0xCD: return 3;
    case 0xC5: return 7; // 02 speed, 04 fixed record
    case 0xC0: return 4;
    case 0xE3: return 4; // the check record
    case 0xE0:
        switch (b1) {
        case 0x00: return 2;
        case 0x11: return 4 + 6;
        default: return -1;
        }
    default: return -1;
    }
}

QByteArray generateTopwisdom(const DspCutPlan& plan, const JobParameters& opt = JobParameters(),
                    TopwisdomJobConfig cfg = TopwisdomJobConfig(), bool scramble = false)
{
    QByteArray out;
    TopwisdomJobWriter writer(cfg, plan, opt);
    writer.generate(out, scramble);
    return out;
}

// The header as the format lays it down, for a bounds rectangle already in um.
QByteArray expectedHeader(qint32 x, qint32 y, qint32 w, qint32 h, const JobParameters& opt)
{
    const qint32 sx = opt.flipX ? -w : w, sy = opt.flipY ? -h : h;
    QByteArray e;
    e += bytes({0xE3, 0x01, 0x00, 0x02}) + abs7(-sx) + bytes({0xE3, 0x01, 0x01, 0x02}) + abs7(-sy);
    e += bytes({0xE3, 0x01, 0x00, 0x02}) + abs7(sx) + bytes({0xE3, 0x01, 0x01, 0x02}) + abs7(sy);
    e += QByteArray(9, '\0') + bytes({0xE3, 0x03, 0, 0, 0xE0, 0x12, 0x00, 0x22, 0x0E});
    e += QByteArray(19, '\0') + bytes({0x0E}) + QByteArray(37, '\0') + bytes({0xDD, 0, 0});
    const int modes[] = {0x12, 0x11, 0x19};
    if (opt.originMode >= 0 && opt.originMode <= 2)
        e += bytes({0xD1, modes[opt.originMode]});
    e += bytes({0xD1, 0x00, 0xE0, 0x05}) + QByteArray(10, '\0') + bytes({0xE0, 0x0C})
         + QByteArray(5, '\0') + bytes({0xE0, 0x0E, 0x00});
    e += bytes({0xE0, 0x04, 0, 1, 0, 1}) + abs7(w) + abs7(h);
    e += bytes({0xE0, 0x06}) + abs7(x) + bytes({0xE0, 0x07}) + abs7(x + w);
    e += bytes({0xE0, 0x08}) + abs7(y) + bytes({0xE0, 0x09}) + abs7(y + h);
    e += bytes({0xE0, 0x0A, (opt.flipY ? 0 : 2) + (opt.flipX ? 0 : 1)});
    e += bytes({0xE0, 0x0B, qBound(0, opt.anchorX, 2) + 3 * qBound(0, opt.anchorY, 2)});
    return e;
}

// Everything from the first layer block on.
QByteArray body(const QByteArray& job)
{
    return job.mid(job.indexOf(bytes({0xE0, 0x0B})) + 3);
}

} // namespace

TEST(TopwisdomJob, GoldenTwoLayerJobFromThePlannerRecord)
{
    Protocol_Topwisdom protocol;
    QByteArray job;
    ASSERT_NO_FATAL_FAILURE(expectGoldenTwoLayerJob(protocol, "topwisdom_two_layer.bin", job));

    EXPECT_EQ(job.left(20), bytes({0xE2}) + abs7(job.size() - 20) + bytes({0xE2, 0x01})
                                + QByteArray("ZentrelX") + bytes({0x00, 0xC5, 0x00, 0x00}));
    // Bounds 10..40 x 10..40 mm.
    EXPECT_EQ(job.mid(20, expectedHeader(0, 0, 0, 0, JobParameters()).size()),
              expectedHeader(10000, 10000, 30000, 30000, JobParameters()));
    for (const QByteArray& c : commands(body(job))) {
        ASSERT_TRUE(uint8_t(c.at(0)) & 0x80) << "operand before any command";
        EXPECT_EQ(c.size(), topwisdomLength(c)) << c.toHex(' ').toStdString();
    }
}

TEST(TopwisdomJob, LengthAndCheckValue)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer());
    plan.paths.append(polyline(0, {{0, 0}, {1, 0}, {1, 1}}));
    const QByteArray job = generateTopwisdom(plan);
    EXPECT_EQ(job.mid(1, 5), abs7(job.size() - 20));

    // Recomputed here: 0xEF XOR every byte from offset 17 up to the check record.
    int c = 0xEF;
    for (int i = 17; i < job.size() - 4; ++i)
        c ^= uint8_t(job.at(i));
    EXPECT_EQ(job.right(4), bytes({0xE3, 0x02, c >> 7, c & 0x7F}));
    EXPECT_EQ(TopwisdomJobWriter::checkValue(job), c);

    // One changed body byte changes the check value by the same XOR.
    QByteArray changed = job;
    const int at = changed.indexOf(bytes({0xC5, 0x02})) + 6;
    changed[at] = char(uint8_t(changed[at]) ^ 0x15);
    EXPECT_EQ(TopwisdomJobWriter::checkValue(changed), c ^ 0x15);
}

TEST(TopwisdomJob, LengthFieldOfAHundredAndTwentyBytes)
{
    QByteArray length;
    dspAppendNumber35Signed(length, 120 - 20);
    EXPECT_EQ(length, bytes({0, 0, 0, 0, 0x64}));
}

TEST(TopwisdomJob, HeaderFlipsOriginModesAndAnchors)
{
    struct Row
    {
        bool flipX, flipY;
        int originMode, anchorX, anchorY;
    };
    const Row rows[] = {
        {false, false, 2, 0, 0}, {true, false, 0, 1, 2}, {false, true, 1, 2, 1},
        {true, true, 3, 0, 0},   {false, false, 2, 9, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.flipX << r.flipY << r.originMode);
        DspCutPlan plan;
        plan.layers.append(cutLayer());
        plan.paths.append(polyline(0, {{10, 20}, {30, 50}}));
        JobParameters opt;
        opt.flipX = r.flipX;
        opt.flipY = r.flipY;
        opt.originMode = r.originMode;
        opt.anchorX = r.anchorX;
        opt.anchorY = r.anchorY;
        opt.startX = 2.0f;
        opt.startY = -1.0f;
        const QByteArray header = expectedHeader(8000, 21000, 20000, 30000, opt);
        EXPECT_EQ(generateTopwisdom(plan, opt).mid(20, header.size()).toHex(' ').toStdString(),
                  header.toHex(' ').toStdString());
    }
    // Neither flip: -w and -h first, then w and h; E0 0A carries 3.
    const QByteArray plain = expectedHeader(0, 0, 5, 6, JobParameters());
    EXPECT_EQ(plain.mid(4, 5), abs7(-5));
    EXPECT_EQ(plain.mid(13, 5), abs7(-6));
    EXPECT_TRUE(plain.contains(bytes({0xE0, 0x0A, 3})));
}

TEST(TopwisdomJob, SignedNumbersAndRelativeLimits)
{
    struct Row
    {
        const char* name;
        QPointF from, to;
        QByteArray move, cut;
    };
    const Row rows[] = {
        {"negative move", {-9, -10}, {-9 + 7.999, -10},
         bytes({0x80, 0x7F, 0x7F, 0x7F, 0x39, 0x58, 0x7F, 0x7F, 0x7F, 0x31, 0x70}),
         bytes({0xA2, 0x3E, 0x3F})},
        {"negative relative at the limit", {10, 0}, {10, -7.999},
         bytes({0x80}) + abs7(10000) + abs7(0), bytes({0xA3, 0x41, 0x41})},
        {"8 mm is absolute", {0, 0}, {0, -8},
         bytes({0x80}) + abs7(0) + abs7(0), bytes({0xA0}) + abs7(0) + abs7(-8000)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DspCutPlan plan;
        plan.layers.append(cutLayer());
        plan.paths.append(polyline(0, {r.from, r.to}));
        const QVector<QByteArray> cmds = commands(body(generateTopwisdom(plan)));
        EXPECT_EQ(find(cmds, {0x80}).value(0).toHex(' ').toStdString(),
                  r.move.toHex(' ').toStdString());
        const QVector<QByteArray> cuts = cutCommands(cmds);
        ASSERT_EQ(cuts.size(), 1);
        EXPECT_EQ(cuts[0].toHex(' ').toStdString(), r.cut.toHex(' ').toStdString());
    }
}

TEST(TopwisdomJob, LayerBlock)
{
    DspCutPlan plan;
    DspCutLayer red = cutLayer(1);
    red.colorRgb = 0xFF0000;
    red.main.runBlower = true;
    red.main.autoBlower = true;
    plan.layers.append(red);
    DspCutLayer stray = cutLayer(0);
    stray.planIndex = -1;
    stray.main.runBlower = false;
    plan.layers.append(stray);
    plan.paths.append(polyline(0, {{0, 0}, {1, 0}}));
    plan.paths.append(polyline(1, {{0, 1}, {1, 1}}));
    const QVector<QByteArray> cmds = commands(body(generateTopwisdom(plan)));
    EXPECT_EQ(find(cmds, {0xE0, 0x11}).value(0), bytes({0xE0, 0x11, 0, 1, 0, 0, 0, 0, 0, 0x3F}))
        << "number from 0, then blue, green and red";
    EXPECT_EQ(find(cmds, {0xE0, 0x11}).value(1).left(4), bytes({0xE0, 0x11, 0x01, 0x7F}))
        << "255 for a layer outside the plan's list";
    EXPECT_EQ(find(cmds, {0xC5, 0x02}).value(0), bytes({0xC5, 0x02}) + abs7(20000));
    EXPECT_EQ(find(cmds, {0xC0, 0x01}).value(0), bytes({0xC0, 0x01, 0x0C, 0x66}));
    EXPECT_EQ(find(cmds, {0xC0, 0x04}), (QVector<QByteArray>{bytes({0xC0, 0x04, 3, 0}),
                                                             bytes({0xC0, 0x04, 0, 0})}));
    EXPECT_EQ(find(cmds, {0xE0, 0x00}).size(), 2) << "between the layers and at the end";
    EXPECT_EQ(uint8_t(cmds.value(cmds.size() - 2).at(0)), 0xD0);
}

TEST(TopwisdomJob, MarkersAndImmediatePowers)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    DspCutLayer scan = cutLayer(1);
    scan.hasCutSubLayer = false;
    scan.main.type = 1;
    plan.layers.append(scan);
    DspCutPath outline = polyline(0, {{0, 0}, {1, 0}, {3, 3}, {4, 3}});
    outline.prims = {{0, 1}, {2, 3}};
    plan.paths.append(outline);
    DspCutPath line = polyline(1, {{0, 5}, {1, 5}, {2, 5}, {3, 6}, {4, 6}});
    line.prims = {{0, 1}, {1, 2}, {3, 4}};
    line.imageScan = true;
    line.vertices[1].powerFraction = 0.5f;
    line.vertices[2].powerFraction = 0.5f;
    line.vertices[4].powerFraction = 0.25f;
    plan.paths.append(line);
    QStringList seq;
    for (const QByteArray& c : commands(body(generateTopwisdom(plan)))) {
        const int b = uint8_t(c.at(0));
        if (b == 0x80 || b == 0x82 || b == 0xC1 || b == 0xC2 || (b & 0xF0) == 0xA0)
            seq << QString::fromLatin1(b == 0xC1 || b == 0xC2 ? c.toHex(' ') : c.left(1).toHex());
    }
    // Outline: a marker after each move. Scan: a marker only after its first move; C1/C2 only
    // when the level changes (0.5 -> 8192, 0.25 -> 4096, not raised).
    EXPECT_EQ(seq.join(QLatin1Char(' ')).toStdString(),
              "80 82 a2 80 82 a2 80 82 c1 40 00 c2 40 00 a2 a2 80 c1 20 00 c2 20 00 a2");
}

TEST(TopwisdomJob, ScrambledJobDescramblesIntoThePlainJob)
{
    Protocol_Topwisdom protocol;
    QByteArray plain, scrambled;
    // Name field, length and check value included.
    ASSERT_NO_FATAL_FAILURE(expectScrambledTwoLayerJob(protocol, plain, scrambled));
    for (int i = 0; i < scrambled.size(); ++i)
        scrambled[i] = char(uint8_t(scrambled[i]) ^ protocol.key);
    EXPECT_EQ(scrambled, plain);
}

TEST(TopwisdomJob, MissingOrEmptyPlanFails)
{
    Protocol_Topwisdom protocol;
    QByteArray out("kept");
    EXPECT_FALSE(protocol.GenerateCuts(nullptr, JobParameters(), out, false));
    CutBuilder empty;
    EXPECT_FALSE(protocol.GenerateCuts(&empty, JobParameters(), out, false));
    DspCutPlan layersOnly;
    layersOnly.layers.append(cutLayer());
    EXPECT_FALSE(protocol.GenerateJob(layersOnly, JobParameters(), out, false));
    EXPECT_EQ(out, QByteArray("kept"));
}

TEST(TopwisdomJob, ResumeSkipsShapesPassesAndPrimitives)
{
    DspCutPlan plan;
    DspCutLayer layer = cutLayer(0);
    layer.main.numPasses = 2;
    plan.layers.append(layer);
    plan.paths.append(polyline(0, {{0, 0}, {1, 0}}));
    plan.paths.append(polyline(0, {{0, 2}, {1, 2}, {1, 3}}));
    JobParameters opt;
    opt.resume = true;
    opt.resumeShape = 1;
    opt.resumePass = 1;
    opt.resumePrim = 1;
    QByteArray seq;
    for (const QByteArray& c : commands(body(generateTopwisdom(plan, opt)))) {
        const int b = uint8_t(c.at(0));
        if (b == 0x80 || (b & 0xF0) == 0xA0)
            seq.append(c.left(1));
    }
    // Only the second primitive of the second shape's second pass.
    EXPECT_EQ(seq.toHex(' ').toStdString(), "80 a3");
}
