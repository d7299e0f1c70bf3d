#include "CutBuilder.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DspPlanConversion.h"
#include "PathShape.h"
#include "PlanFlags.h"
#include "Protocol_Ruida.h"
#include "RuidaJobWriter.h"

#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A scan line of raster output as the fill stage leaves it in the plan.
PathShape* scanLine(CutSetting* setting, float y, float angleDeg)
{
    auto* path = new PathShape;
    path->cutSetting = setting;
    QVector<PathVertex>& verts = path->verts.edit();
    verts.append(PathVertex(Point2{0, y}, Point2{1.0f, 0}, Point2{1.0f, 0}));
    verts.append(PathVertex(Point2{10, y}, Point2{1.0f, 0}, Point2{1.0f, 0}));
    path->prims.edit().append(PathPrim{PathPrim::Line, 0, 1});
    path->planFlags |= PlanFlag_Filled;
    path->scanAngle = angleDeg;
    path->markChanged();
    return path;
}

struct LayerBlock
{
    int mode;
    int layer;
    bool reset; // preceded by CA 01 05
    bool operator==(const LayerBlock& o) const
    {
        return mode == o.mode && layer == o.layer && reset == o.reset;
    }
};

void PrintTo(const LayerBlock& b, std::ostream* os)
{
    *os << "{mode " << b.mode << ", layer " << b.layer << (b.reset ? ", reset}" : "}");
}

// The layer blocks of a job's cut stream: each CA 01 <mode> CA 02 <layer>, and whether a
// CA 01 05 came right before it.
std::vector<LayerBlock> layerBlocks(const QByteArray& job)
{
    std::vector<QByteArray> cmds;
    for (char c : job) {
        if ((uint8_t(c) & 0x80) || cmds.empty())
            cmds.emplace_back();
        cmds.back().append(c);
    }
    auto is = [](const QByteArray& c, int b1) {
        return c.size() == 3 && uint8_t(c.at(0)) == 0xCA && uint8_t(c.at(1)) == b1;
    };
    std::vector<LayerBlock> out;
    bool inStream = false;
    for (size_t i = 0; i < cmds.size(); ++i) {
        const QByteArray& c = cmds[i];
        if (is(c, 0x22))
            inStream = true;
        if (!inStream || !is(c, 0x02) || i < 1 || !is(cmds[i - 1], 0x01))
            continue;
        const bool reset = i >= 2 && is(cmds[i - 2], 0x01) && uint8_t(cmds[i - 2].at(2)) == 0x05;
        out.push_back({int(cmds[i - 1].at(2)), int(c.at(2)), reset});
    }
    return out;
}

} // namespace

TEST(DspPlanConversion, LayerTakesNumberPassAndFirstSubLayer)
{
    CutLayer record(3, QColor(0x12, 0x34, 0x56), 1, false);
    CutSetting document;
    CutSetting planCopy;
    planCopy.setLayer(&record);
    planCopy.priority = 4;
    planCopy.subLayerIndex = 1;
    planCopy.sourceSetting = &document;
    planCopy.subLayers[0].type = 0;
    planCopy.subLayers[0].speed = 25.0f;
    planCopy.subLayers[0].maxPower = 70.0f;
    planCopy.subLayers[0].overcut = 1.5f;
    const DspCutLayer layer = dspCutLayerFrom(planCopy);
    EXPECT_EQ(layer.priority, 4);
    EXPECT_EQ(layer.subLayerIndex, 1);
    EXPECT_EQ(layer.colorRgb, 0x123456u);
    EXPECT_TRUE(layer.hasCutSubLayer);
    EXPECT_FLOAT_EQ(layer.main.speedMmS, 25.0f);
    EXPECT_FLOAT_EQ(layer.main.maxPower, 70.0f);
    EXPECT_FLOAT_EQ(layer.main.overcutMm, 1.5f);
    CutSetting sibling;
    sibling.sourceSetting = &document;
    EXPECT_EQ(dspCutLayerFrom(sibling).sourceId, layer.sourceId) << "same document setting";
    CutSetting other;
    EXPECT_NE(dspCutLayerFrom(other).sourceId, layer.sourceId) << "another setting";
    planCopy.setLayer(nullptr);
}

TEST(DspPlanConversion, PathCarriesVerticesPowerFractionsAndPrimitives)
{
    PathShape shape;
    QVector<PathVertex> &verts = shape.verts.edit();
    verts.append(PathVertex(Point2{0, 0}, Point2{1.0f, 0}, Point2{1.0f, 0}));
    verts.append(PathVertex(Point2{10, 0}, Point2{0.5f, 0}, Point2{1.0f, 0}));
    verts.append(PathVertex(Point2{10, 5}, Point2{0.25f, 0}, Point2{1.0f, 0}));
    QVector<PathPrim> &prims = shape.prims.edit();
    prims.append(PathPrim{PathPrim::Line, 0, 1});
    prims.append(PathPrim{PathPrim::Line, 1, 2});
    shape.scanAngle = 90.0f;
    shape.markChanged();
    const DspCutPath path = dspCutPathFrom(shape, 2, true);
    EXPECT_EQ(path.shapeType, 0);
    EXPECT_EQ(path.layer, 2);
    EXPECT_TRUE(path.imageScan);
    EXPECT_FLOAT_EQ(path.scanAngleDeg, 90.0f);
    ASSERT_EQ(path.vertices.size(), 3);
    EXPECT_FLOAT_EQ(path.vertices[1].powerFraction, 0.5f);
    EXPECT_FLOAT_EQ(path.vertices[2].y, 5.0f);
    ASSERT_EQ(path.prims.size(), 2);
    EXPECT_EQ(path.prims[1].start, 1);
    EXPECT_EQ(path.prims[1].end, 2);
    EXPECT_NEAR(path.bounds.width(), 10.0, 1e-4);
    EXPECT_NEAR(path.bounds.height(), 5.0, 1e-4);
    EXPECT_FALSE(path.closed);
}

TEST(DspPlanConversion, RuidaLayerBlocksFollowTheAngleEachScanRanAt)
{
    struct Row
    {
        const char* name;
        float settingAngle;
        bool bidir;
        std::vector<float> scanAngles; // one scan path each, in plan order
        std::vector<LayerBlock> blocks;
    };
    const Row rows[] = {
        {"scan at 30 degrees", 30.0f, true, {30.0f}, {{0, 1, false}}},
        {"quarter turn, one way", 90.0f, false, {90.0f}, {{4, 1, false}}},
        {"crosshatch on its own turns to 90", 0.0f, true, {0.0f, 90.0f},
         {{1, 1, false}, {3, 0, true}}},
        {"mirrored Y turns 0 to 180", 0.0f, false, {180.0f, 180.0f}, {{2, 1, false}}},
        {"mirrored Y crosshatch", 0.0f, true, {180.0f, 270.0f}, {{1, 1, false}, {3, 0, true}}},
        {"mirrored Y turns 45 to -135", 45.0f, true, {-135.0f}, {{0, 1, false}}},
        {"mirrored Y quarter turn", 90.0f, true, {-90.0f}, {{3, 1, false}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CutLayer record{1, QColor(255, 0, 0), 0, false};
        auto* setting = new CutSetting;
        setting->setLayer(&record);
        setting->priority = 1;
        SubLayer& s = setting->subLayers[0];
        s.type = 1;
        s.angle = r.settingAngle;
        s.bidir = r.bidir;
        s.maxPower = 40.0f;
        CutBuilder builder;
        builder.planSettings << setting;
        float y = 0.0f;
        for (float a : r.scanAngles)
            builder.output << scanLine(setting, y += 1.0f, a);

        const DspCutPlan plan = dspCutPlanFrom(builder);
        ASSERT_EQ(plan.paths.size(), int(r.scanAngles.size()));
        for (int i = 0; i < plan.paths.size(); ++i) {
            EXPECT_TRUE(plan.paths[i].imageScan);
            EXPECT_FLOAT_EQ(plan.paths[i].scanAngleDeg, r.scanAngles[size_t(i)]);
        }

        Protocol_Ruida protocol; // an extended board
        QByteArray job;
        ASSERT_TRUE(protocol.GenerateCuts(&builder, JobParameters(), job, false));
        EXPECT_EQ(layerBlocks(job), r.blocks);
        setting->setLayer(nullptr);
    }
}

TEST(DspPlanConversion, PathsThatWereNotScannedHaveNoScanAngle)
{
    CutLayer record{0, QColor(0, 0, 255), 0, false};
    auto* setting = new CutSetting;
    setting->setLayer(&record);
    setting->subLayers[0].type = 0;
    setting->subLayers[0].angle = 45.0f; // a line pass ignores the angle of its layer
    CutBuilder builder;
    builder.planSettings << setting;
    PathShape* outline = scanLine(setting, 0.0f, 0.0f);
    outline->planFlags = 0;
    builder.output << outline;
    const DspCutPlan plan = dspCutPlanFrom(builder);
    ASSERT_EQ(plan.paths.size(), 1);
    EXPECT_FALSE(plan.paths[0].imageScan);
    EXPECT_EQ(plan.paths[0].scanAngleDeg, 0.0f);
    setting->setLayer(nullptr);
}
