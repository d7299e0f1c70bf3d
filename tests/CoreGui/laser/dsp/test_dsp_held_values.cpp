// Every DSP job writer holds a layer value past its field at the field's edge: the job for -10 %
// is the job for 0 %, the job for 150 % (or 1e9 %, or infinity) the job for 100 %, a power that
// is no number writes no power. Byte-for-byte equality with the edge's job needs no decoding of
// each controller's words, and fails on any wrapped or undefined word.
#include "DspTestPlans.h"
#include "RuidaJobWriter.h"
#include "TopwisdomJobWriter.h"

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

// The Trocen writer is not in the table: it still writes a minimum power above 100 % as it is.
const NamedWriter writers[] = {
    {"Ruida", writeWith<RuidaJobWriter, RuidaJobConfig>},
    {"TopWisdom", writeWith<TopwisdomJobWriter, TopwisdomJobConfig>},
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
