// A layer's minimum power, from the cut setting through the planner to the DSP job bytes.

#include "CutBuilder.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "JobParameters.h"
#include "PathShape.h"
#include "Protocol_Ruida.h"
#include "Protocol_Topwisdom.h"
#include "Protocol_Trocen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QByteArray rec(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

// A 10 mm square on a cut layer of 20-50 % power, planned for the given device.
struct MinPowerJob
{
    MinPowerJob()
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        setting.name = QStringLiteral("Cut");
        SubLayer &sub = setting.subLayers[0];
        sub.type = 0;
        sub.speed = 20.0f;
        sub.minPower = 20.0f;
        sub.maxPower = 50.0f;
        sub.minPower2 = 20.0f;
        sub.maxPower2 = 50.0f;
        square = std::make_unique<PathShape>();
        QVector<PathVertex> &v = square->verts.edit();
        for (Point2 p : {Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10)})
            v.append(PathVertex(p));
        QVector<PathPrim> &prims = square->prims.edit();
        for (int i = 0; i < 4; ++i)
            prims.append({PathPrim::Line, i, (i + 1) % 4});
        square->invalidate();
        square->cutSetting = &setting;
    }

    QByteArray job(Protocol &protocol)
    {
        CutBuilder plan;
        plan.build({square.get()}, Point2(0, 0), &protocol, Transform2());
        EXPECT_FALSE(plan.cancelled);
        EXPECT_EQ(plan.planSettings.size(), 1);
        if (!plan.planSettings.isEmpty() && plan.planSettings.first())
            EXPECT_EQ(plan.planSettings.first()->subLayers[0].minPower, 20.0f);
        QByteArray out;
        EXPECT_TRUE(protocol.GenerateCuts(&plan, JobParameters(), out, false));
        return out;
    }

    CutSetting setting;
    std::unique_ptr<PathShape> square;
};

} // namespace

// 20 % of 16383 counts is 3276.6, written as 3277 = 25 * 128 + 77; the floor of 16 counts
// (0.098 %) is what a dropped minimum leaves.
TEST(DspMinPower, PlannedLayerKeepsItsMinimumInTheJob)
{
    struct Row
    {
        const char *name;
        std::function<std::unique_ptr<Protocol>()> make;
        QByteArray minRecord;
        QByteArray droppedRecord;
    } rows[] = {
        {"Ruida", [] { return std::make_unique<Protocol_Ruida>(); },
         rec({0xC6, 0x01, 0x19, 0x4D}), rec({0xC6, 0x01, 0x00, 0x10})},
        {"Trocen", [] { return std::make_unique<Protocol_Trocen>(); },
         rec({0xC9, 0x01, 0x19, 0x4D}), rec({0xC9, 0x01, 0x00, 0x10})},
        {"TopWisdom", [] { return std::make_unique<Protocol_Topwisdom>(); },
         rec({0xC0, 0x01, 0x19, 0x4D}), rec({0xC0, 0x01, 0x00, 0x10})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MinPowerJob job;
        std::unique_ptr<Protocol> protocol = row.make();
        EXPECT_TRUE(protocol->SupportsMinPower());
        const QByteArray bytes = job.job(*protocol);
        EXPECT_TRUE(bytes.contains(row.minRecord)) << bytes.toHex(' ').toStdString();
        EXPECT_FALSE(bytes.contains(row.droppedRecord));
    }
}
