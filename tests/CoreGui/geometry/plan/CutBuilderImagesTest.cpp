// Bitmaps and virtual arrays on their way into a plan: flattening, merged image scans, single
// bitmap scans and 3D slices with their cleanup passes.
#include "ArrayShape.h"
#include "BitmapShape.h"
#include "CutBuilder.h"
#include "CutDependencyNode.h"
#include "GroupShape.h"
#include "PathTree.h"
#include "PictureShapes.h"
#include "PlanFixtures.h"
#include "PlanFlags.h"
#include "PlanTestDoubles.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

BitmapShape *blackAt(CutSetting *setting, float x, float y, int w = 4, int h = 4)
{
    return bitmapAt(setting, x, y, w, h, [](int, int) { return 0; });
}

struct ImageLayer : PlanLayer
{
    ImageLayer(int index, int scanOpt, int mode = 0) : PlanLayer(index)
    {
        SubLayer &s = setting.subLayers[0];
        s.type = 4;
        s.scanOpt = scanOpt;
        s.overscan = false;
        s.bidir = false;
        setting.ditherMode = mode;
        setting.dpi = 25.4f;  // 1 mm per line
    }
};

// Flattens and splits passes as the plan build does, then runs the fill stage.
struct ImageSection
{
    ImageSection()
    {
        GlobalPrefs = &prefs;
        CurrentDocument = &doc;
    }
    ~ImageSection()
    {
        // Flattened shapes belong to the cut groups once the stage ran, else to the output.
        if (!ran)
            builder.extras += builder.output;
        builder.output.clear();
        for (CutGroup *g : builder.cutGroups)
            builder.extras += g->shapes;
        builder.clear();
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
    }
    void run(const QVector<Shape *> &input, CutPlanDevice *device = nullptr)
    {
        builder.setOption(CutBuilder::PlanByLayer, true);
        for (Shape *s : input)
            builder.flattenShape(s, Transform2());
        tree.build(builder.output, true, true, false);
        builder.splitPasses(tree);
        QSet<Shape *> flood;
        builder.rasterizeFills(device, flood, &tree, nullptr, 0);
        ran = true;
    }
    QVector<Shape *> shapes() const
    {
        QVector<Shape *> all;
        for (CutGroup *g : builder.cutGroups)
            all += g->shapes;
        return all;
    }
    Prefs prefs;
    ProjectDocument doc;
    CutBuilder builder;
    PathTree tree;
    bool ran = false;
};

// Total length of the burn runs of a scan path, in mm.
float burntLength(const Shape *s)
{
    auto *p = static_cast<const PathShape *>(s);
    float total = 0.0f;
    for (const PathPrim &prim : p->prims)
        total += (p->verts.at(prim.end).pos - p->verts.at(prim.start).pos).length();
    return total;
}

} // namespace

TEST(CutBuilderImages, ByGroupMergesTheBitmapsOfEachTopLevelGroup)
{
    ImageLayer layer(1, 1);
    ImageSection section;
    OwnedShapes shapes;
    // Group A holds one bitmap directly and one in a nested group; group B holds one; one
    // bitmap stands alone.
    auto *a = shapes.add(new GroupShape);
    auto *nested = new GroupShape;
    a->addChild(blackAt(&layer.setting, 0, 0), false);
    nested->addChild(blackAt(&layer.setting, 10, 0), false);
    a->addChild(nested, false);
    auto *b = shapes.add(new GroupShape);
    b->addChild(blackAt(&layer.setting, 0, 20), false);
    shapes.add(blackAt(&layer.setting, 40, 40));
    section.run(shapes.list);

    const QVector<Shape *> out = section.shapes();
    ASSERT_EQ(out.size(), 3);
    QVector<Rect2> boxes;
    for (Shape *s : out) {
        ASSERT_EQ(s->type(), Shape::Kind_Path);
        EXPECT_TRUE(static_cast<PathShape *>(s)->planFlags & PlanFlag_Filled);
        boxes << s->boundingBox();
    }
    auto has = [&](float x, float right) {
        for (const Rect2 &r : boxes)
            if (std::fabs(r.x - x) < 0.6f && std::fabs(r.right() - right) < 0.6f)
                return true;
        return false;
    };
    EXPECT_TRUE(has(0, 14));    // group A: both bitmaps in one scan
    EXPECT_TRUE(has(0, 4));     // group B
    EXPECT_TRUE(has(40, 44));   // the lone bitmap, scanned by itself
    // The containment tree names only shapes that are still in the plan.
    for (const auto &entry : section.tree.nodeOfShape)
        EXPECT_TRUE(out.contains(entry.first));
}

TEST(CutBuilderImages, MergingOnlyWhereTheMergedScanCanDoWhatTheLayerAsks)
{
    struct Row
    {
        const char *name;
        float angle;
        int mode;
        bool passThrough;
        int expectedShapes;
    } rows[] = {
        {"merge all", 0, 0, false, 1},
        {"merge all turned half round", 180, 0, false, 1},
        {"at 45 degrees", 45, 0, false, 3},
        {"grayscale", 0, 9, false, 3},
        {"pass-through", 0, 0, true, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ImageLayer layer(1, 2, row.mode);
        layer.setting.subLayers[0].angle = row.angle;
        layer.setting.passThrough = row.passThrough;
        ImageSection section;
        OwnedShapes shapes;
        for (int i = 0; i < 3; ++i)
            shapes.add(blackAt(&layer.setting, 10.0f * i, 0));
        section.run(shapes.list);
        EXPECT_EQ(section.shapes().size(), row.expectedShapes);
    }
}

TEST(CutBuilderImages, SingleBitmapsScanAtTheLayerResolution)
{
    ImageLayer layer(1, 0);
    layer.setting.dpi = 50.8f;  // two lines per mm
    ImageSection section;
    OwnedShapes shapes;
    shapes.add(blackAt(&layer.setting, 0, 0, 4, 4));
    section.run(shapes.list);
    ASSERT_EQ(section.shapes().size(), 1);
    auto *scan = static_cast<PathShape *>(section.shapes().first());
    // 4 mm at 0.5 mm a line: eight lines of 4 mm.
    EXPECT_EQ(scan->prims.size(), 8);
    EXPECT_NEAR(burntLength(scan), 32.0f, 0.6f);
}

TEST(CutBuilderImages, SlicesLowerTheThresholdAndCleanupsSplitThem)
{
    // Grey rises by one per column: a slice at threshold t burns the columns below t.
    ImageLayer layer(1, 0, 10);
    layer.setting.subLayers[0].numPasses = 6;
    SubLayer cleanup = layer.setting.subLayers[0];
    cleanup.numPasses = 3;
    cleanup.interval = 1.0f;
    cleanup.isCleanup = true;
    layer.setting.subLayers.append(cleanup);
    ImageSection section;
    OwnedShapes shapes;
    shapes.add(bitmapAt(&layer.setting, 0, 0, 256, 4, [](int c, int) { return c; }));
    FakeDevice galvo;
    galvo.galvo = true;
    section.run(shapes.list, &galvo);

    const QVector<Shape *> out = section.shapes();
    ASSERT_EQ(out.size(), 4);
    // Slices 255, 213, 170; cleanup at 255; slices 128, 85, 43; cleanup at 128. Odd slices run
    // at 90 degrees and burn the same area.
    const float rows = 4.0f;
    const float expected[] = {(255 + 213 + 170) * rows, 255 * rows, (128 + 85 + 43) * rows,
                              128 * rows};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(burntLength(out.at(i)), expected[i], 3 * rows * 2) << i;
    CutSetting *clean = out.at(1)->cutSetting;
    EXPECT_NE(clean, &layer.setting);
    EXPECT_EQ(out.at(3)->cutSetting, clean);
    EXPECT_TRUE(section.builder.planSettings.contains(clean));
    // Each cleanup waits for the slices before it, and the next slices wait for the cleanup.
    auto waitsFor = [&](int later, int earlier) {
        CutDependencyNode *l = section.builder.dependencies.findNode(out.at(later));
        CutDependencyNode *e = section.builder.dependencies.findNode(out.at(earlier));
        return l && e && l->prerequisites.count(e) == 1;
    };
    EXPECT_TRUE(waitsFor(1, 0));
    EXPECT_TRUE(waitsFor(2, 1));
    EXPECT_TRUE(waitsFor(3, 2));
}

TEST(CutBuilderImages, ArrayCopiesAreFlattenedInTheirCells)
{
    PlanLayer layer(1);
    ImageSection section;
    auto *rect = new RectShape(10, 10);
    rect->cutSetting = &layer.setting;
    rect->setTransform(Transform2::fromTranslation(Point2(5, 5)));
    section.doc.addShape(rect, true);
    ArrayShape array;
    array.params.numCols = 3;
    array.addSources({rect});
    section.builder.flattenShape(&array, Transform2());
    ASSERT_EQ(section.builder.output.size(), 2);
    EXPECT_EQ(section.builder.output.at(0)->boundingBox(), Rect2(15, 0, 10, 10));
    EXPECT_EQ(section.builder.output.at(1)->boundingBox(), Rect2(30, 0, 10, 10));
    // The builder owns the copies it flattened.
    EXPECT_EQ(section.builder.extras.size(), 2);
    array.detachSources();
}

TEST(CutBuilderImages, AMaskMovesWithItsBitmapUnderAnExtraTransform)
{
    ImageLayer layer(1, 0);
    ImageSection section;
    OwnedShapes shapes;
    BitmapShape *bitmap = shapes.add(blackAt(&layer.setting, 0, 0, 10, 10));
    PathShape *mask = shapes.add(makeSquare(2, 2, 6));
    bitmap->setMask(mask);
    section.builder.flattenShape(bitmap, Transform2::fromTranslation(Point2(100, 0)));
    ASSERT_EQ(section.builder.output.size(), 1);
    auto *flat = static_cast<BitmapShape *>(section.builder.output.first());
    ASSERT_NE(flat->mask, nullptr);
    EXPECT_NE(flat->mask, mask);
    EXPECT_TRUE(section.builder.extras.contains(flat->mask));
    EXPECT_EQ(flat->mask->boundingBox(), Rect2(102, 2, 6, 6));
    EXPECT_EQ(flat->boundingBox(), Rect2(100, 0, 10, 10));
    EXPECT_EQ(mask->boundingBox(), Rect2(2, 2, 6, 6));
    bitmap->removeMask();
    flat->removeMask();
}

TEST(CutBuilderImages, AWholeBuildTakesBitmapsAndArraysIntoTheOrderedPlan)
{
    ImageSection section;  // preferences and document for the shapes
    PlanLayer cut(0, 10);
    ImageLayer image(1, 0);
    image.setting.priority = 20;
    PlanLayer outline(2, 30);
    OwnedShapes shapes;
    shapes.add(blackAt(&image.setting, 0, 0, 4, 4));
    // A bitmap on a line layer is cut as itself: the plan keeps it as a bitmap.
    shapes.add(blackAt(&outline.setting, 50, 0, 4, 4));
    auto *square = new RectShape(10, 10);
    square->cutSetting = &cut.setting;
    square->setTransform(Transform2::fromTranslation(Point2(5, 25)));
    section.doc.addShape(square, true);
    auto *array = shapes.add(new ArrayShape);
    array->params.numCols = 2;
    array->addSources({square});

    FakeDevice device;
    FakeQuestions questions;
    CutBuilder b;
    b.questions = &questions;
    QVector<Shape *> input = shapes.list;
    input.prepend(square);
    b.build(input, Point2(0, 0), &device, Transform2());
    ASSERT_FALSE(b.cancelled);
    QStringList got;
    for (Shape *s : b.output) {
        const Rect2 box = s->boundingBox();
        got << QStringLiteral("layer %1 kind %2 box %3,%4")
                   .arg(s->cutSetting->layer->index)
                   .arg(s->type())
                   .arg(double(box.x), 0, 'f', 2)
                   .arg(double(box.y), 0, 'f', 2);
    }
    // The array's source and its copy, the image's scan lines (on the middles of the rows,
    // runs from the picture's own left edge), the bitmap of the line layer.
    const QStringList expected{
        QStringLiteral("layer 0 kind 0 box 0.00,20.00"),
        QStringLiteral("layer 0 kind 0 box 15.00,20.00"),
        QStringLiteral("layer 1 kind 0 box 0.00,0.50"),
        QStringLiteral("layer 2 kind 5 box 50.00,0.00"),
    };
    EXPECT_EQ(got.join('\n').toStdString(), expected.join('\n').toStdString());
    b.clear();
    array->detachSources();
}

TEST(CutBuilderImages, MergedBitmapsInsideAFillBuildIntoTheOrderedPlan)
{
    ImageSection section;
    ImageLayer image(1, 1);
    OwnedShapes shapes;
    auto *group = shapes.add(new GroupShape);
    group->addChild(blackAt(&image.setting, 0, 0), false);
    group->addChild(blackAt(&image.setting, 10, 0), false);
    group->addChild(blackAt(&image.setting, 20, 0), false);
    // A fill around them makes the build keep a containment tree.
    PlanLayer fill(2);
    fill.setting.priority = 1;
    fill.setting.subLayers[0].type = 1;
    fill.setting.subLayers[0].interval = 1.0f;
    fill.setting.subLayers[0].scanOpt = 0;
    shapes.add(makeSquare(-5, -5, 40))->cutSetting = &fill.setting;
    FakeDevice device;
    CutBuilder b;
    b.setOption(CutBuilder::PlanOptimize, true);
    b.build(shapes.list, Point2(0, 0), &device, Transform2());
    ASSERT_FALSE(b.cancelled);
    ASSERT_EQ(b.output.size(), 2);
    EXPECT_EQ(b.output.first()->type(), Shape::Kind_Path);
    EXPECT_NEAR(b.output.first()->boundingBox().right(), 24.0f, 0.6f);
    b.clear();
}

// A Grayscale picture burns its shades between Min and Max Power: with the two equal, the whole
// picture burns at one power, and the layer check names the layer. The plan holds the picture's
// scan lines by the time the layer check asks, so the picture is checked before planning.
TEST(CutBuilderImages, AGrayscalePictureWithMinEqualToMaxIsNamedBeforeItBurnsFlat)
{
    const QString warning = QStringLiteral(
            "Troubleshooting|Shapes on the following layers have power scale applied,\nbut Min Power is set "
            "equal to Max Power:\n  1 : L1\n\nDo you wish to continue?");
    struct Row
    {
        const char *name;
        int mode;
        float minPower, maxPower;
        bool laser1;
        bool answer;
        bool asked;
    } rows[] = {
        {"Grayscale at 20 = 20, No", 9, 20.0f, 20.0f, true, false, true},
        {"Grayscale at 20 = 20, Yes", 9, 20.0f, 20.0f, true, true, true},
        {"Grayscale from 20 to 80", 9, 20.0f, 80.0f, true, false, false},
        {"Grayscale with the first laser off", 9, 20.0f, 20.0f, false, false, false},
        {"dithered at 20 = 20 burns on or off", 3, 20.0f, 20.0f, true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ImageSection section;
        ImageLayer layer(1, 0, row.mode);
        SubLayer &main = layer.setting.subLayers[0];
        main.minPower = row.minPower;
        main.maxPower = row.maxPower;
        main.enableLaser1 = row.laser1;
        main.enableLaser2 = false;
        OwnedShapes shapes;
        shapes.add(bitmapAt(&layer.setting, 0, 0, 4, 4, [](int c, int) { return c * 60; }));
        // Two pictures of the layer name it once.
        shapes.add(bitmapAt(&layer.setting, 10, 0, 4, 4, [](int c, int) { return c * 60; }));
        FakeDevice device;
        FakeQuestions questions;
        questions.continueAnswer = row.answer;
        CutBuilder b;
        b.questions = &questions;
        b.build(shapes.list, Point2(0, 0), &device, Transform2());
        ASSERT_EQ(questions.asked.size(), row.asked ? 1 : 0) << questions.asked.join('\n').toStdString();
        if (row.asked)
            EXPECT_EQ(questions.asked.first().toStdString(), warning.toStdString());
        EXPECT_EQ(b.cancelled, row.asked && !row.answer);
        b.clear();
    }
}

TEST(CutBuilderImages, EveryImageModeBurnsItsRowsThroughTheMiddleOfThePixelRows)
{
    // A black 10 mm square at y 10..20, one line per 1 mm pixel row: rows at 10.5 .. 19.5 in
    // every mode and merge option, so the engraving registers with its outline and fills.
    // At 0.8 mm a line the 10 mm give 12 whole rows from the bitmap's lower edge: 10.4 .. 19.2.
    struct Row
    {
        const char *name;
        int mode;
        int scanOpt;
        float pitch;
        size_t count;
    } rows[] = {
        {"threshold, merged", 0, 2, 1.0f, 10},
        {"threshold, one by one", 0, 0, 1.0f, 10},
        {"dithered, merged", 3, 2, 1.0f, 10},
        {"dithered, one by one", 3, 0, 1.0f, 10},
        {"grayscale", 9, 2, 1.0f, 10},
        {"dithered, merged, 0.8 mm", 3, 2, 0.8f, 12},
        {"dithered, one by one, 0.8 mm", 3, 0, 0.8f, 12},
        {"grayscale, 0.8 mm", 9, 2, 0.8f, 12},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ImageLayer layer(1, row.scanOpt, row.mode);
        layer.setting.dpi = 25.4f / row.pitch;
        ImageSection section;
        OwnedShapes shapes;
        shapes.add(blackAt(&layer.setting, 0, 10, 10, 10));
        section.run(shapes.list);
        ASSERT_EQ(section.shapes().size(), 1);
        auto *scan = static_cast<PathShape *>(section.shapes().first());
        std::vector<float> ys;
        for (const PathPrim &prim : scan->prims) {
            if (prim.start == prim.end)
                continue;
            const float y = scan->verts.at(prim.start).pos.y;
            if (ys.empty() || std::fabs(ys.back() - y) > 1e-3f)
                ys.push_back(y);
        }
        std::sort(ys.begin(), ys.end());
        ASSERT_EQ(ys.size(), row.count);
        for (size_t i = 0; i < ys.size(); ++i)
            EXPECT_NEAR(ys[i], 10.0f + (float(i) + 0.5f) * row.pitch, 1e-3f) << i;
    }
}

TEST(CutBuilderImages, AMergedScanShiftsBidirectionalLinesByTheDeviceScanOffsets)
{
    // The device's line shift alternates with the direction, its start adjustment moves every
    // line: 0.1 and 0.05 give +0.15, -0.05, +0.15 on three burnt lines with empty ones between.
    ImageLayer layer(1, 2);
    layer.setting.subLayers[0].bidir = true;
    FakeDevice device;
    device.profile.ReverseIntervalCompensation = true;
    ScanOffsetEntry entry;
    entry.Speed = layer.setting.subLayers[0].speed;
    entry.LineShift = 0.1f;
    entry.StartAdjust = 0.05f;
    device.profile.ReverseIntervals = {entry};
    ImageSection section;
    OwnedShapes shapes;
    shapes.add(bitmapAt(&layer.setting, 0, 0, 4, 5, [](int, int r) { return r % 2 == 0 ? 0 : 255; }));
    section.run(shapes.list, &device);
    ASSERT_EQ(section.shapes().size(), 1);
    auto *scan = static_cast<PathShape *>(section.shapes().first());
    ASSERT_EQ(scan->prims.size(), 3);
    const float expected[3][2] = {{0.15f, 4.15f}, {3.95f, -0.05f}, {0.15f, 4.15f}};
    float lastY = -10.0f;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PathPrim &prim = scan->prims.at(i);
        const Point2 a = scan->verts.at(prim.start).pos, b = scan->verts.at(prim.end).pos;
        EXPECT_NEAR(a.x, expected[i][0], 1e-4f);
        EXPECT_NEAR(b.x, expected[i][1], 1e-4f);
        EXPECT_GT(a.y, lastY + 1.5f);   // an empty line lies between
        lastY = a.y;
    }
}
