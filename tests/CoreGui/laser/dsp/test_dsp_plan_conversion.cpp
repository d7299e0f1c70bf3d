#include "CutLayer.h"
#include "CutSetting.h"
#include "DspPlanConversion.h"
#include "PathShape.h"
#include "RuidaJobWriter.h"

#include <QtGui/QColor>

#include <gtest/gtest.h>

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
    shape.markChanged();
    const DspCutPath path = dspCutPathFrom(shape, 2, true, 90.0f);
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
