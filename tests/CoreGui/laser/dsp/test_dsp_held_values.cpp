// Every DSP job writer holds a layer value past its field at the field's edge: the job for -10 %
// is the job for 0 %, the job for 150 % (or 1e9 %, or infinity) the job for 100 %, a power that
// is no number writes no power. Byte-for-byte equality with the edge's job needs no decoding of
// each controller's words, and fails on any wrapped or undefined word.
#include "DspTestPlans.h"
#include "RuidaJobWriter.h"
#include "TopwisdomJobWriter.h"
#include "TrocenJobWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using Writer = std::function<QByteArray(const DspCutPlan &)>;

struct NamedWriter
{
    const char *name;
    Writer write;
};

template <typename W, typename C>
QByteArray writeWith(const DspCutPlan &plan)
{
    QByteArray out;
    W writer(C(), plan, JobParameters());
    writer.generate(out, false);
    return out;
}

const NamedWriter writers[] = {
    {"Ruida", writeWith<RuidaJobWriter, RuidaJobConfig>},
    {"TopWisdom", writeWith<TopwisdomJobWriter, TopwisdomJobConfig>},
    {"Trocen", writeWith<TrocenJobWriter, TrocenJobConfig>},
};

// A cut square on one layer with the given value in one field.
DspCutPlan planWith(float DspSubLayer::*field, float value)
{
    DspCutPlan plan;
    plan.layers.append(cutLayer(0));
    DspSubLayer &s = plan.layers[0].main;
    s.enableCutThroughStart = true;
    s.throughPower = 50.0f;
    s.*field = value;
    plan.paths.append(polyline(0, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true));
    return plan;
}

} // namespace

TEST(DspHeldValues, PowersPastTheirFieldWriteTheEdgesJob)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct { float value, edge; } rows[] = {
        {-10.0f, 0.0f}, {150.0f, 100.0f}, {1e9f, 100.0f}, {inf, 100.0f}, {-inf, 0.0f}, {nan, 0.0f}};
    const struct { const char *name; float DspSubLayer::*field; } fields[] = {
        {"minPower", &DspSubLayer::minPower},   {"maxPower", &DspSubLayer::maxPower},
        {"minPower2", &DspSubLayer::minPower2}, {"maxPower2", &DspSubLayer::maxPower2},
        {"throughPower", &DspSubLayer::throughPower},
    };
    for (const NamedWriter &w : writers) {
        for (const auto &f : fields) {
            for (const auto &row : rows) {
                SCOPED_TRACE(testing::Message() << w.name << " " << f.name << " " << row.value);
                EXPECT_EQ(w.write(planWith(f.field, row.value)).toHex().toStdString(),
                          w.write(planWith(f.field, row.edge)).toHex().toStdString());
            }
        }
    }
}

namespace {

// A cut square of 20 mm on layer 0 and five engraved lines on layer 1, as the Ruida job tests
// draw them.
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
        const double y = 30.0 + i * 2.5;
        plan.paths.append(i % 2 ? polyline(1, {{40, y}, {30, y}}) : polyline(1, {{30, y}, {40, y}}));
    }
    plan.paths.append(polyline(0, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true));
    return plan;
}

QByteArray generateRuida(const RuidaJobConfig& cfg, const DspCutPlan& plan)
{
    QByteArray out;
    RuidaJobWriter writer(cfg, plan, JobParameters());
    writer.generate(out, false);
    return out;
}

int power14(const QByteArray& cmd, int at)
{
    return (uint8_t(cmd.at(at)) << 7) | uint8_t(cmd.at(at + 1));
}

} // namespace

// A layer value no editor offers is held to its field, not wrapped: the 14-bit power word once
// took -10 % as 90 % and 150 % as 50 %. Expected words by hand: p x 163.83 rounded, at least 16;
// speeds in um/s between 0.02 and 20000 mm/s; dwells in us, none for a pause of no time.
TEST(RuidaHeldValues, ValuesPastTheirFieldsAreHeldNotWrapped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        float value;
        int power;     // word for maxPower = value
        qint32 speed;  // um/s for speedMmS = value
        qint32 dwell;  // us for endDelayMs = value; 0: no dwell command
    } rows[] = {
        {-10.0f, 16, 20, 0},
        {150.0f, 16383, 150000, 150000},
        {0.0f, 16, 20, 0},
        {nan, 16, 20, 0},
        {inf, 16383, 20000000, 2147483647},
        {-inf, 16, 20, 0},
        {1e9f, 16383, 20000000, 2147483647},
        {50.0f, 8192, 50000, 50000}, // sane: 50 x 163.83 = 8191.5, rounded up
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        DspCutPlan plan = twoLayerDesign();
        DspSubLayer& s = plan.layers[0].main;
        s.maxPower = row.value;
        s.minPower = row.value;
        s.speedMmS = row.value;
        s.endDelayMs = row.value;
        const QVector<QByteArray> cmds = commands(generateRuida(RuidaJobConfig(), plan));
        ASSERT_FALSE(find(cmds, {0xC6, 0x32, 0x00}).isEmpty());
        EXPECT_EQ(power14(find(cmds, {0xC6, 0x32, 0x00}).front(), 3), row.power);
        EXPECT_EQ(power14(find(cmds, {0xC6, 0x31, 0x00}).front(), 3), row.power);
        EXPECT_EQ(find(cmds, {0xC9, 0x04, 0x00}).front(), bytes({0xC9, 0x04, 0}) + abs35(row.speed));
        // The layer's own speed before its shapes.
        EXPECT_TRUE(find(cmds, {0xC9, 0x02}).contains(bytes({0xC9, 0x02}) + abs35(row.speed)));
        const QVector<QByteArray> dwells = find(cmds, {0xC6, 0x11});
        if (row.dwell == 0)
            EXPECT_TRUE(dwells.isEmpty());
        else
            EXPECT_TRUE(dwells.contains(bytes({0xC6, 0x11}) + abs35(row.dwell)));
    }
}

TEST(RuidaHeldValues, LayerFrequencyIsHeldToTheEditorsRange)
{
    const struct { int hz; qint32 written; } rows[] = {
        {-10, 100}, {0, 100}, {150, 150}, {20000, 20000}, {std::numeric_limits<int>::max(), 4000000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hz);
        DspCutPlan plan = twoLayerDesign();
        plan.layers[0].main.overrideFrequency = true;
        plan.layers[0].main.frequencyHz = row.hz;
        const QVector<QByteArray> cmds = commands(generateRuida(RuidaJobConfig(), plan));
        const QVector<QByteArray> f = find(cmds, {0xC6, 0x60, 0x00, 0x00});
        ASSERT_EQ(f.size(), 1);
        EXPECT_EQ(f.front(), bytes({0xC6, 0x60, 0x00, 0x00}) + abs35(row.written));
    }
}

// A dot's firing time past its field is held, never an overflowed or undefined count: at least
// 1 us, at most the number field's largest.
TEST(RuidaHeldValues, DotTimeIsHeldToItsField)
{
    const struct { float ms; qint32 us; } rows[] = {
        {2.5f, 2500}, {-10.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}, {1e9f, 2147483647}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ms);
        DspCutPlan plan = twoLayerDesign();
        plan.layers[0].main.dotMode = true;
        plan.layers[0].main.dotTimeMs = row.ms;
        const QVector<QByteArray> dots = find(commands(generateRuida(RuidaJobConfig(), plan)), {0xC6, 0x10});
        ASSERT_FALSE(dots.isEmpty());
        for (const QByteArray& d : dots)
            EXPECT_EQ(d, bytes({0xC6, 0x10}) + abs35(row.us));
    }
}
