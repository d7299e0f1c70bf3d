/*
 * Exercises the steps from source shapes to passes: settings are copied per layer, shapes become
 * pieces in world coordinates, and the pieces are split into cut groups by enabled sublayer. Some
 * tests put copied settings straight into planSettings, while others let flattenShape create them.
 * The way back to the input is kept in maps, from piece to source shape and from pass to piece.
 * Both planSettings and output can hold null entries, so code that walks them has to check.
 */
#include "CutBuilder.h"
#include "CutLayer.h"
#include "GroupShape.h"
#include "PathTree.h"
#include "PlanFixtures.h"
#include "PlanFlags.h"
#include "PlanTestDoubles.h"
#include "WholeTurnFactor.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(WholeTurnFactor, FactorsAndLimits)
{
    // After settling, numPasses is the number of whole turns: 8 x 90 = 720 degrees gives 2. The
    // different angles within a turn are counted by distinctAnglePasses, which gives 4 for the
    // same input.
    struct Row
    {
        const char *name;
        int passes;
        float angle;
        int expectedPasses;     // numPasses after settling
    } rows[] = {
        {"8 x 90 is two whole turns", 8, 90.0f, 2},
        {"3 x 100 is no whole turn", 3, 100.0f, 1},
        {"4 x 45 is half a turn", 4, 45.0f, 1},
        {"4 x 90 is one turn", 4, 90.0f, 1},
        // Limits: less than half a turn that still counts as whole, and more factors than
        // passes; neither may hang or divide by zero.
        {"almost no rotation", 2, 0.00001f, 1},
        {"2 x 720 has one distinct angle", 2, 720.0f, 2},
        {"single pass", 1, 90.0f, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PlanLayer layer(0);
        layer.setting.subLayers[0].type = 1;
        layer.setting.subLayers[0].numPasses = row.passes;
        layer.setting.subLayers[0].anglePerPass = row.angle;
        CutBuilder b;
        // The builder gets a heap copy of its own, since the layer lives on the stack of the test.
        b.planSettings.append(new CutSetting(layer.setting));
        // The step has to pass over a null entry without touching it.
        b.planSettings.append(nullptr);
        b.settleFillPasses();
        EXPECT_EQ(b.planSettings.at(0)->subLayers[0].numPasses, row.expectedPasses);
    }
    EXPECT_EQ(wholeTurnFactor(720.0f), 2);
    // No rotation, NaN and a huge angle all give 1 and not 0, so the result can be used as a
    // divisor. 1e30 divided by 360 would not fit in an int.
    EXPECT_EQ(wholeTurnFactor(0.0f), 1);
    EXPECT_EQ(wholeTurnFactor(360.0f * 210.0f), 210);
    EXPECT_EQ(wholeTurnFactor(std::nanf("")), 1);
    EXPECT_EQ(wholeTurnFactor(1e30f), 1);
    EXPECT_EQ(distinctAnglePasses(8, 90.0f), 4);
    // Two passes of 720 degrees both end at the starting angle, so one distinct angle remains.
    EXPECT_EQ(distinctAnglePasses(2, 720.0f), 1);
}

TEST(CutBuilderFlatten, SlicedImagesSettleToOnePass)
{
    // Type 4 together with dither mode 10 is the sliced image case; its six passes settle to one
    // with no angle involved.
    PlanLayer layer(0);
    layer.setting.subLayers[0].type = 4;
    layer.setting.subLayers[0].numPasses = 6;
    layer.setting.ditherMode = 10;
    CutBuilder b;
    b.planSettings.append(new CutSetting(layer.setting));
    b.settleFillPasses();
    EXPECT_EQ(b.planSettings.at(0)->subLayers[0].numPasses, 1);
}

TEST(CutBuilderFlatten, RenumberPriorities)
{
    CutBuilder b;
    for (int p : {3, 7, 7, 12}) {
        auto *s = new CutSetting;
        s->priority = p;
        b.planSettings.append(s);
    }
    b.planSettings.append(nullptr);
    // Priorities become ranks counted from 0. The two sevens share rank 1, so layers that were
    // equal stay equal, and the gaps close.
    b.renumberPriorities();
    QVector<int> got;
    for (CutSetting *s : b.planSettings) {
        if (s)
            got << s->priority;
    }
    EXPECT_EQ(got, (QVector<int>{0, 1, 1, 2}));
}

TEST(CutBuilderFlatten, PlanSettingsPerLayerWithOwnRecords)
{
    PlanLayer a(5, 2);
    PlanLayer tool(6, 3);
    tool.setting.subLayers[0].type = 5;
    PlanLayer off(7, 4);
    // Neither this layer nor the tool layer reaches the plan: four squares go in, two pieces and
    // one plan setting come out.
    off.setting.doOutput = false;
    // The palette record of layer a is shared, as the program's palette records are.
    CutLayer palette(5, QColor(Qt::red), 1, false);
    palette.text = QStringLiteral("red");
    a.setting.setLayer(&palette);

    OwnedShapes inputs;
    Shape *s1 = inputs.add(makeSquare(0, 0, 5));
    Shape *s2 = inputs.add(makeSquare(10, 0, 5));
    Shape *s3 = inputs.add(makeSquare(20, 0, 5));
    Shape *s4 = inputs.add(makeSquare(30, 0, 5));
    s1->cutSetting = &a.setting;
    s2->cutSetting = &a.setting;
    s3->cutSetting = &tool.setting;
    s4->cutSetting = &off.setting;

    CutBuilder b;
    for (Shape *s : inputs.list)
        b.flattenShape(s, Transform2());
    ASSERT_EQ(b.output.size(), 2);
    ASSERT_EQ(b.planSettings.size(), 1);
    CutSetting *plan = b.planSettings.at(0);
    EXPECT_EQ(b.output.at(0)->cutSetting, plan);
    EXPECT_EQ(b.output.at(1)->cutSetting, plan);
    EXPECT_EQ(plan->sourceSetting, &a.setting);
    EXPECT_EQ(plan->priority, 2);
    // The plan setting is shared by both pieces, so this map is what leads from a piece to its own
    // source shape.
    EXPECT_EQ(b.sourceOf.value(b.output.at(1)), s2);
    EXPECT_EQ(b.output.at(1)->cutSequence, 1);
    // The plan holds its own copy of the record with a count of 1. The palette record stays at 0
    // even while the layer refers to it.
    ASSERT_NE(plan->layer, &palette);
    EXPECT_EQ(plan->layer->index, 5);
    EXPECT_EQ(plan->layer->text, QStringLiteral("red"));
    EXPECT_EQ(plan->layer->refCount, 1);
    EXPECT_EQ(palette.refCount, 0);
    EXPECT_TRUE(b.usedSettings.contains(&a.setting));
    // The palette is declared after the layer and is destroyed before it, so the layer must let go
    // of it first.
    a.setting.setLayer(nullptr);
}

TEST(CutBuilderFlatten, GroupsGiveInnermostSourceGroupAndWorldPaths)
{
    PlanLayer layer(0);
    GroupShape outer;
    auto *inner = new GroupShape;
    outer.addChild(inner, false);
    PathShape *square = makeSquare(0, 0, 10);
    square->cutSetting = &layer.setting;
    inner->addChild(square, false);
    // The two offsets add up: 100 in x from the group and 50 in y from the transform passed in,
    // which puts the square's corner at (100, 50).
    outer.setTransform(Transform2(1, 0, 0, 1, 100, 0));

    CutBuilder b;
    b.flattenShape(&outer, Transform2(1, 0, 0, 1, 0, 50));
    ASSERT_EQ(b.output.size(), 1);
    auto *flat = static_cast<PathShape *>(b.output.at(0));
    // The piece remembers the group that directly holds the square, not the outermost one.
    EXPECT_EQ(flat->sourceGroup, inner);
    // The transforms have been worked into the vertices, so applying one again would move the
    // piece twice.
    EXPECT_TRUE(flat->transform.isIdentity());
    EXPECT_TRUE(flat->isClosedLoop());
    const Rect2 box = flat->boundingBox();
    EXPECT_FLOAT_EQ(box.x, 100.0f);
    EXPECT_FLOAT_EQ(box.y, 50.0f);
    EXPECT_EQ(flat->prims.size(), 4);
}

TEST(CutBuilderFlatten, SeparateSubpathsBecomePieces)
{
    PlanLayer layer(0);
    PathShape *two = makeSquare(0, 0, 5);
    std::unique_ptr<PathShape> other(makeSquare(10, 0, 5));
    QVector<PathVertex> &v = two->verts.edit();
    QVector<PathPrim> &p = two->prims.edit();
    // Primitives refer to vertices by index, so those of the second square must be shifted by the
    // number of vertices already present.
    const int base = v.size();
    v += other->verts.items();
    for (PathPrim q : other->prims) {
        q.start += base;
        q.end += base;
        p.append(q);
    }
    // The vertices and primitives were changed directly, so anything worked out earlier for the
    // single square must be dropped before the path is read.
    two->invalidate();
    two->cutSetting = &layer.setting;
    std::unique_ptr<PathShape> own(two);
    CutBuilder b;
    b.flattenShape(two, Transform2());
    // One source shape can give several pieces, so sourceOf maps many to one.
    ASSERT_EQ(b.output.size(), 2);
    for (Shape *s : b.output) {
        EXPECT_TRUE(static_cast<PathShape *>(s)->isClosedLoop());
        EXPECT_EQ(b.sourceOf.value(s), two);
    }
}

TEST(CutBuilderFlatten, SplitPassesPerEnabledSubLayer)
{
    PlanLayer three(0);
    three.setting.subLayers.resize(3);
    PlanLayer mixed(1, 1);
    mixed.setting.subLayers.resize(2);
    mixed.setting.subLayers[0].type = 1;   // fill first, then a line
    PlanLayer fillOnly(2, 2);
    fillOnly.setting.subLayers[0].type = 1;

    OwnedShapes inputs;
    Shape *square = inputs.add(makeSquare(0, 0, 5));
    square->cutSetting = &three.setting;
    Shape *openMixed = inputs.add(makePolyline({{0, 0}, {5, 0}}));
    openMixed->cutSetting = &mixed.setting;
    Shape *openFill = inputs.add(makePolyline({{0, 0}, {5, 5}}));
    openFill->cutSetting = &fillOnly.setting;

    CutBuilder b;
    for (Shape *s : inputs.list)
        b.flattenShape(s, Transform2());
    PathTree tree;
    b.splitPasses(tree);
    // The square gives three groups, the open path with the mixed layer gives one for its line
    // pass, and the open fill gives none: 3 + 1 + 0 = 4.
    ASSERT_EQ(b.cutGroups.size(), 4);
    // Three passes of the square, each in its own group; only the last pass is marked last.
    EXPECT_EQ(b.cutGroups.at(0)->shapes.size(), 1);
    EXPECT_FALSE(b.cutGroups.at(0)->lastPass);
    EXPECT_FALSE(b.cutGroups.at(1)->lastPass);
    EXPECT_TRUE(b.cutGroups.at(2)->lastPass);
    EXPECT_EQ(b.cutGroups.at(2)->passSetting->subLayerIndex, 2);
    Shape *pass2 = b.cutGroups.at(2)->shapes.at(0);
    // The map leads to the flattened piece in output, not to the input square; from there sourceOf
    // goes on to the source.
    EXPECT_EQ(b.cutGroups.at(2)->passToSource.value(pass2), b.output.at(0));
    // The open mixed path keeps only its line pass; the open fill is gone.
    EXPECT_EQ(b.cutGroups.at(3)->passSetting->subLayerIndex, 1);
    // The slot is set to null and not removed, so the other pieces keep their index.
    EXPECT_EQ(b.output.at(2), nullptr);
    // Clones belong to the builder through the groups; free them as the build would.
    for (CutGroup *g : b.cutGroups) {
        for (Shape *s : g->shapes) {
            // A pass may use the piece from output itself. Adding that one to extras as well would
            // have it freed twice.
            if (!b.output.contains(s))
                b.extras.append(s);
        }
    }
    EXPECT_TRUE(static_cast<PathShape *>(b.output.at(0))->planFlags == 0);
}

TEST(CutBuilderFlatten, AdaptSettingsToDevice)
{
    PlanLayer fill(0);
    SubLayer &m = fill.setting.subLayers[0];
    m.type = 1;
    m.minPower = 10.0f;
    m.anglePerPass = 30.0f;
    m.leadIn = true;
    m.perforate = true;
    fill.setting.subLayers.append(SubLayer());
    fill.setting.subLayers[1].suboutput = false;
    PlanLayer allOff(1);
    allOff.setting.subLayers[0].suboutput = false;

    FakeDevice device;
    CutBuilder b;
    // The null in the middle is dropped by the adaptation, so three entries become two and the
    // switched-off layer moves to index 1.
    b.planSettings << new CutSetting(fill.setting) << nullptr << new CutSetting(allOff.setting);
    b.adaptPlanSettings(&device);
    ASSERT_EQ(b.planSettings.size(), 2);
    const CutSetting *s = b.planSettings.at(0);
    // The switched-off second sublayer is removed, which leaves the fill.
    ASSERT_EQ(s->subLayers.size(), 1);
    // The plain device has neither minimum power nor a galvo head, so both values are reset.
    // Lead-in and perforation do not apply to a fill and are switched off.
    EXPECT_EQ(s->subLayers[0].minPower, 0.0f);
    EXPECT_EQ(s->subLayers[0].anglePerPass, 0.0f);
    EXPECT_FALSE(s->subLayers[0].leadIn);
    EXPECT_FALSE(s->subLayers[0].perforate);
    EXPECT_TRUE(s->layerTabs.manualTabs);
    // A setting without passes keeps one switched-off pass to read.
    ASSERT_EQ(b.planSettings.at(1)->subLayers.size(), 1);
    EXPECT_FALSE(b.planSettings.at(1)->subLayers[0].suboutput);

    FakeDevice galvo;
    galvo.galvo = true;
    galvo.minPower = true;
    CutBuilder g;
    g.planSettings << new CutSetting(fill.setting);
    g.adaptPlanSettings(&galvo);
    // The same setting keeps 10 and 30 here, because this device has minimum power and is a galvo.
    EXPECT_EQ(g.planSettings.at(0)->subLayers[0].minPower, 10.0f);
    EXPECT_EQ(g.planSettings.at(0)->subLayers[0].anglePerPass, 30.0f);
}

TEST(CutBuilderFlatten, BitmapLayersKeepOnePassUnlessGalvoSlices)
{
    PlanLayer image(0);
    image.setting.subLayers[0].type = 4;
    image.setting.subLayers.append(SubLayer());
    image.setting.ditherMode = 10;
    FakeDevice galvo;
    galvo.galvo = true;
    CutBuilder b;
    b.planSettings << new CutSetting(image.setting);
    // Galvo, image type and dither mode 10 come together here, so both sublayers stay. The second
    // call, on the same setting, has no device and cuts it down to one.
    b.trimBitmapLayerPasses(&galvo);
    EXPECT_EQ(b.planSettings.at(0)->subLayers.size(), 2);
    b.trimBitmapLayerPasses(nullptr);
    EXPECT_EQ(b.planSettings.at(0)->subLayers.size(), 1);
}

TEST(CutBuilderFlatten, ChainStoredAcrossTheEndOfTheListIsOnePiece)
{
    // An open chain (0,0)→(30,0) whose last line is stored first, and a square between.
    PlanLayer layer(0);
    std::unique_ptr<PathShape> path(makePolyline({{20, 0}, {30, 0}}));
    std::unique_ptr<PathShape> square(makeSquare(50, 0, 5));
    path->appendPath(*square);
    const int base = path->verts.size();
    path->verts.edit() += {PathVertex(Point2(0, 0)), PathVertex(Point2(10, 0))};
    // The last primitive ends at vertex 0, the start of the line stored first. The chain therefore
    // runs 0, 10, 20, 30 although its parts lie at both ends of the list.
    path->prims.edit() += {{PathPrim::Line, base, base + 1}, {PathPrim::Line, base + 1, 0}};
    path->invalidate();
    path->cutSetting = &layer.setting;

    CutBuilder b;
    b.flattenShape(path.get(), Transform2());
    ASSERT_EQ(b.output.size(), 2);
    int open = 0;
    for (Shape *s : b.output) {
        auto *piece = static_cast<PathShape *>(s);
        // The closed piece is the square, which is not of interest here.
        if (piece->isClosedLoop())
            continue;
        ++open;
        const Rect2 box = piece->boundingBox();
        EXPECT_FLOAT_EQ(box.x, 0.0f);
        // Broken at the end of the list, the chain would come out as two pieces, 10 and 20 wide,
        // and the output would hold three shapes.
        EXPECT_FLOAT_EQ(box.width, 30.0f);
    }
    EXPECT_EQ(open, 1);
}
