/*
 * Follows filled outlines from flattened squares to scan lines or offset rings. Shapes are
 * flattened, sorted into a tree and split into cut groups; then groupFills merges outlines and
 * rasterizeFills puts the finished paths in their place. Both stages edit the shape lists of the
 * cut groups, and they share a set of flood groups that the first fills and the second empties.
 * The tree and the groups must exist before either stage runs, so a helper sets them up in its
 * constructor. A test that wants settings fitted to a device does that between set-up and
 * rasterizing.
 */
#include "CutBuilder.h"
#include "CutDependencyNode.h"
#include "GroupShape.h"
#include "PathTree.h"
#include "PlanFixtures.h"
#include "PlanFlags.h"
#include "PlanTestDoubles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Flattens, builds the section's tree and splits the passes as the plan build does, so that
// the fill stages can run on the cut groups.
struct Section
{
    // The order is fixed: the tree is built from builder.output, so flattening comes first, and
    // splitPasses needs the finished tree. The identity transform keeps the coordinates as the
    // tests wrote them.
    explicit Section(const QVector<Shape *> &input, bool byLayer = true)
    {
        // The builder takes byLayer as an option and the tree takes it as an argument; both must
        // get the same value, or they would plan by different rules.
        builder.setOption(CutBuilder::PlanByLayer, byLayer);
        for (Shape *s : input)
            builder.flattenShape(s, Transform2());
        tree.build(builder.output, byLayer, true, false);
        builder.splitPasses(tree);
    }
    ~Section()
    {
        // The groups hold the section's shapes; hand them to the builder to free.
        builder.output.clear();
        // Output is emptied first because a shape can stand both there and in a group, and each
        // shape should reach the clean-up through one list.
        for (CutGroup *g : builder.cutGroups)
            builder.extras += g->shapes;
    }
    CutGroup *group(int index) { return builder.cutGroups.at(index); }
    // Counts outlines by vertex index: a new run opens where a primitive does not start at the
    // vertex the previous one ended on. If one square ends back at vertex 0 and the next begins at
    // 4, that jump makes the count 2. Positions are not compared, so outlines that touch still
    // count apart. The cast is unchecked, so the shape has to be a path.
    int outlineCount(Shape *s)
    {
        auto *p = static_cast<PathShape *>(s);
        int runs = 0;
        // No vertex has the index -1, so the first primitive opens run 1 and an empty path gives
        // 0.
        int last = -1;
        for (const PathPrim &prim : p->prims) {
            if (prim.start != last)
                ++runs;
            last = prim.end;
        }
        return runs;
    }
    CutBuilder builder;
    PathTree tree;
};

struct FillLayer : PlanLayer
{
    // The tests use three scanOpt values: 0 merges nested outlines, 1 merges per root group and 2
    // merges the whole layer. With the interval of 1 a square 10 wide gives ten scan lines.
    FillLayer(int index, int priority, int scanOpt, bool flood = false) : PlanLayer(index, priority)
    {
        setting.subLayers[0].type = 1;
        setting.subLayers[0].scanOpt = scanOpt;
        setting.subLayers[0].floodFill = flood;
        setting.subLayers[0].interval = 1.0f;
    }
};

} // namespace

TEST(CutBuilderFills, NestedOutlinesOfOneLayerMerge)
{
    struct Row
    {
        const char *name;
        int squares;
        bool flood;
        int expectedShapes;
        // The highest outline count among the remaining shapes, whatever position that shape has
        // in the group.
        int expectedOutlinesInFirst;
    } rows[] = {
        {"two nested", 2, false, 1, 2},
        {"three nested", 3, false, 1, 3},
        // With flood fill only the middle square (odd depth) is a hole.
        {"three nested, flood", 3, true, 2, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FillLayer fill(1, 0, 0, row.flood);
        OwnedShapes shapes;
        // Each square lies 10 further in than the one before: 0 to 100, 10 to 90, then 20 to 80.
        for (int i = 0; i < row.squares; ++i)
            shapes.add(makeSquare(10.0f * i, 10.0f * i, 100.0f - 20.0f * i))->cutSetting = &fill.setting;
        Section s(shapes.list);
        QSet<Shape *> flood;
        s.builder.groupFills(&s.tree, flood);
        ASSERT_EQ(s.builder.cutGroups.size(), 1);
        QVector<Shape *> left = s.group(0)->shapes;
        ASSERT_EQ(left.size(), row.expectedShapes);
        // In the flood row the outer square keeps the middle one as its hole, which makes 2
        // outlines, and the innermost stays alone with 1, so the highest is 2.
        int most = 0;
        for (Shape *l : left)
            most = std::max(most, s.outlineCount(l));
        EXPECT_EQ(most, row.expectedOutlinesInFirst);
        // With scanOpt 0 no flood group is formed, not even in the row that has flood fill
        // switched on.
        EXPECT_TRUE(flood.isEmpty());
    }
}

TEST(CutBuilderFills, OtherLayersAndLinesStayApart)
{
    // The two fills are nested but belong to different layers, and the two line squares are nested
    // on one layer but are no fills. Neither pair may merge.
    FillLayer outer(1, 0, 0);
    FillLayer inner(2, 1, 0);
    PlanLayer line(3, 2);
    OwnedShapes shapes;
    shapes.add(makeSquare(0, 0, 100))->cutSetting = &outer.setting;
    shapes.add(makeSquare(10, 10, 20))->cutSetting = &inner.setting;
    shapes.add(makeSquare(200, 0, 100))->cutSetting = &line.setting;
    shapes.add(makeSquare(210, 10, 20))->cutSetting = &line.setting;
    Section s(shapes.list, false);
    QSet<Shape *> flood;
    s.builder.groupFills(&s.tree, flood);
    // The sum runs over all groups, so the check does not depend on how the four shapes are spread
    // among them.
    int total = 0;
    for (CutGroup *g : s.builder.cutGroups)
        total += g->shapes.size();
    EXPECT_EQ(total, 4);
}

TEST(CutBuilderFills, MergeAllAndByGroup)
{
    FillLayer all(1, 0, 2);
    OwnedShapes a;
    // The squares start at 0, 20 and 40 and are 10 wide. None lies inside another, so a merge here
    // cannot come from nesting.
    for (int i = 0; i < 3; ++i)
        a.add(makeSquare(20.0f * i, 0, 10))->cutSetting = &all.setting;
    Section sa(a.list);
    QSet<Shape *> flood;
    sa.builder.groupFills(&sa.tree, flood);
    ASSERT_EQ(sa.group(0)->shapes.size(), 1);
    EXPECT_EQ(sa.outlineCount(sa.group(0)->shapes.at(0)), 3);

    FillLayer byGroup(2, 0, 1);
    // The groups are declared before the section that uses them and so outlive its builder, whose
    // flattened shapes point back at them through sourceGroup.
    GroupShape g1;
    GroupShape g2;
    for (int i = 0; i < 2; ++i) {
        auto *p = makeSquare(20.0f * i, 0, 10);
        p->cutSetting = &byGroup.setting;
        g1.addChild(p, false);
        auto *q = makeSquare(20.0f * i, 50, 10);
        q->cutSetting = &byGroup.setting;
        g2.addChild(q, false);
    }
    OwnedShapes loose;
    loose.add(makeSquare(100, 100, 10))->cutSetting = &byGroup.setting;
    QVector<Shape *> input{&g1, &g2, loose.list.at(0)};
    Section sb(input);
    sb.builder.groupFills(&sb.tree, flood);
    // One path per root-level group; the ungrouped square is left alone.
    ASSERT_EQ(sb.group(0)->shapes.size(), 3);
    // The merged paths stand in input order, which gives 2, 2 and 1 outlines.
    EXPECT_EQ(sb.outlineCount(sb.group(0)->shapes.at(0)), 2);
    EXPECT_EQ(sb.outlineCount(sb.group(0)->shapes.at(1)), 2);
    EXPECT_EQ(sb.outlineCount(sb.group(0)->shapes.at(2)), 1);
}

TEST(CutBuilderFills, RotatingPassesFormOnePath)
{
    FillLayer fill(1, 0, 0);
    fill.setting.subLayers[0].numPasses = 4;
    fill.setting.subLayers[0].anglePerPass = 90.0f;
    // The count at the end reckons one span per line inside the outline, so overscan is kept out
    // of it.
    fill.setting.subLayers[0].overscan = false;
    OwnedShapes shapes;
    shapes.add(makeSquare(0, 0, 10))->cutSetting = &fill.setting;
    FakeDevice galvo;
    galvo.galvo = true;
    Section s(shapes.list);
    // The galvo keeps anglePerPass at 90. A device that is no galvo would have it set to 0, and
    // the four scans would no longer turn.
    s.builder.adaptPlanSettings(&galvo);
    QSet<Shape *> flood;
    s.builder.rasterizeFills(&galvo, flood, &s.tree, nullptr, 0);
    ASSERT_EQ(s.group(0)->shapes.size(), 1);
    auto *scan = static_cast<PathShape *>(s.group(0)->shapes.at(0));
    EXPECT_TRUE(scan->planFlags & PlanFlag_Filled);
    // Four scans of ten lines each, one span per line.
    EXPECT_EQ(scan->prims.size(), 40);
}

TEST(CutBuilderFills, GalvoRepeatsBecomeVariants)
{
    FillLayer fill(1, 0, 0);
    fill.setting.globalRepeat = 3;
    fill.setting.subLayers[0].overscan = false;
    OwnedShapes shapes;
    shapes.add(makeSquare(0, 0, 10))->cutSetting = &fill.setting;
    FakeDevice galvo;
    galvo.galvo = true;
    Section s(shapes.list);
    QSet<Shape *> flood;
    s.builder.rasterizeFills(&galvo, flood, &s.tree, nullptr, 0);
    ASSERT_EQ(s.group(0)->shapes.size(), 1);
    Shape *first = s.group(0)->shapes.at(0);
    // The variants are filed under the shape that stays in the cut group, so the lookup has to use
    // that very pointer.
    ASSERT_TRUE(s.builder.passVariants.contains(first));
    // Three repeats are the scan in the group plus two variants.
    EXPECT_EQ(s.builder.passVariants.value(first)->shapes.size(), 2);
}

TEST(CutBuilderFills, OffsetFillBecomesRings)
{
    PlanLayer offset(1);
    offset.setting.subLayers[0].type = 2;
    offset.setting.subLayers[0].interval = 1.0f;
    OwnedShapes shapes;
    Shape *source = shapes.add(makeSquare(0, 0, 10));
    source->cutSetting = &offset.setting;
    // The ring path replaces this shape in the group, so the scale has to travel with the
    // vertices, where cp1.x holds it.
    source->powerScale = 0.5f;
    Section s(shapes.list);
    QSet<Shape *> flood;
    s.builder.rasterizeFills(nullptr, flood, &s.tree, nullptr, 0);
    ASSERT_EQ(s.group(0)->shapes.size(), 1);
    auto *rings = static_cast<PathShape *>(s.group(0)->shapes.at(0));
    EXPECT_TRUE(rings->planFlags & PlanFlag_FillGenerated);
    // Rings 1 mm apart from the outline inwards: 10, 8, 6, 4 and 2 mm wide.
    EXPECT_EQ(s.outlineCount(rings), 5);
    // An exact match is possible because the outermost ring lies on the source outline and is not
    // moved inwards.
    EXPECT_EQ(rings->boundingBox(), Rect2(0, 0, 10, 10));
    // The source's power scale rides on every vertex.
    for (const PathVertex &v : rings->verts)
        EXPECT_FLOAT_EQ(v.cp1.x, 0.5f);
    // The tree now stands for the rings.
    EXPECT_EQ(s.tree.nodeOfShape.count(rings), 1u);
}

TEST(CutBuilderFills, FloodFillGroupsAreScannedMemberByMember)
{
    FillLayer fill(1, 0, 2, true);
    fill.setting.subLayers[0].overscan = false;
    OwnedShapes shapes;
    // The three squares span 0 to 10, 2 to 8 and 4 to 6, so the middle one has odd depth.
    for (int i = 0; i < 3; ++i)
        shapes.add(makeSquare(2.0f * i, 2.0f * i, 10.0f - 4.0f * i))->cutSetting = &fill.setting;
    shapes.add(makeSquare(20, 0, 4))->cutSetting = &fill.setting;
    Section s(shapes.list);
    QSet<Shape *> flood;
    s.builder.groupFills(&s.tree, flood);
    // The middle square is the outer one's hole; what is left forms one flood group.
    ASSERT_EQ(flood.size(), 1);
    ASSERT_EQ(s.group(0)->shapes.size(), 1);
    auto *group = static_cast<GroupShape *>(s.group(0)->shapes.at(0));
    ASSERT_EQ(group->type(), Shape::Kind_Group);
    // Four squares went in. The outer one and its hole are one child, the innermost is the second
    // and the separate square is the third.
    EXPECT_EQ(group->childCount(), 3);
    EXPECT_EQ(s.outlineCount(group->firstChild()), 2);

    FakeDevice device;
    s.builder.rasterizeFills(&device, flood, &s.tree, nullptr, 0);
    ASSERT_EQ(s.group(0)->shapes.size(), 1);
    // Rasterizing puts one path in the slot of the group, so the shape is read afresh and the old
    // group pointer is not used again.
    Shape *scan = s.group(0)->shapes.at(0);
    ASSERT_EQ(scan->type(), Shape::Kind_Path);
    EXPECT_TRUE(static_cast<PathShape *>(scan)->planFlags & PlanFlag_Filled);
    // Ring of the outer square (x from 0 to 10 without 2..8 on the middle lines), the inner
    // square and the separate one.
    const Rect2 box = scan->boundingBox();
    EXPECT_NEAR(box.x, 0.0f, 0.01f);
    // The separate square ends at 20 + 4 = 24, which shows that the scan reaches the last member
    // too.
    EXPECT_NEAR(box.right(), 24.0f, 0.01f);
    EXPECT_TRUE(flood.isEmpty());
}

TEST(CutBuilderFills, CrosshatchOnDspIsAShapeOfItsOwn)
{
    struct Row
    {
        const char *name;
        bool gcode;
        int expectedShapes;
    } rows[] = {{"dsp controller", false, 2}, {"g-code controller", true, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FillLayer fill(1, 0, 0);
        fill.setting.subLayers[0].crossHatch = true;
        fill.setting.subLayers[0].overscan = false;
        OwnedShapes shapes;
        shapes.add(makeSquare(0, 0, 10))->cutSetting = &fill.setting;
        FakeDevice device;
        device.gcode = row.gcode;
        Section s(shapes.list);
        QSet<Shape *> flood;
        s.builder.rasterizeFills(&device, flood, &s.tree, nullptr, 0);
        ASSERT_EQ(s.group(0)->shapes.size(), row.expectedShapes);
        int prims = 0;
        for (Shape *x : s.group(0)->shapes)
            prims += static_cast<PathShape *>(x)->prims.size();
        // Ten lines in each of two directions make 20 in both rows; the controller decides just
        // how they are spread over shapes.
        EXPECT_EQ(prims, 20);
        if (row.expectedShapes == 2) {
            // The hatch is the second shape. Its node must name the first scan as a prerequisite,
            // which keeps the two directions in order when the cuts are sorted.
            CutDependencyNode *hatch = s.builder.dependencies.findNode(s.group(0)->shapes.at(1));
            ASSERT_NE(hatch, nullptr);
            CutDependencyNode *first = s.builder.dependencies.findNode(s.group(0)->shapes.at(0));
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(hatch->prerequisites.count(first), 1u);
        }
    }
}

TEST(CutBuilderFills, MirroredDevicesTurnTheScanAngle)
{
    // The direction of the first span, with and without the device's Y mirror.
    auto firstSpan = [](bool mirror) {
        FillLayer fill(1, 0, 0);
        fill.setting.subLayers[0].angle = 45.0f;
        fill.setting.subLayers[0].overscan = false;
        // With bidirectional scanning off the lines share one direction, so the first span can
        // stand for the whole scan.
        fill.setting.subLayers[0].bidir = false;
        OwnedShapes shapes;
        shapes.add(makeSquare(0, 0, 10))->cutSetting = &fill.setting;
        FakeDevice device;
        device.profile.MirrorY = mirror;
        Section s(shapes.list);
        QSet<Shape *> flood;
        s.builder.rasterizeFills(&device, flood, &s.tree, nullptr, 0);
        auto *scan = static_cast<PathShape *>(s.group(0)->shapes.at(0));
        const PathPrim &p = scan->prims.at(0);
        // End minus start keeps the sign of the travel, which is what the mirror changes; the
        // length does not matter.
        return scan->verts.at(p.end).pos - scan->verts.at(p.start).pos;
    };
    const Point2 plain = firstSpan(false);
    const Point2 mirrored = firstSpan(true);
    // 45 degrees becomes -135: the spans run the other way along the same diagonal.
    EXPECT_GT(plain.x, 0.0f);
    EXPECT_GT(plain.y, 0.0f);
    EXPECT_LT(mirrored.x, 0.0f);
    EXPECT_LT(mirrored.y, 0.0f);
}

TEST(CutBuilderFills, RefusedScanIsReportedAndDropsTheShape)
{
    FillLayer fill(1, 0, 0);
    fill.setting.subLayers[0].interval = 0.0f;     // no scan can run at this interval
    OwnedShapes shapes;
    shapes.add(makeSquare(0, 0, 10))->cutSetting = &fill.setting;
    FakeQuestions questions;
    Section s(shapes.list);
    // Has to be set before rasterizing, since the refusal is reported through it and recorded in
    // asked.
    s.builder.questions = &questions;
    QSet<Shape *> flood;
    s.builder.rasterizeFills(nullptr, flood, &s.tree, nullptr, 0);
    EXPECT_TRUE(s.group(0)->shapes.isEmpty());
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_TRUE(questions.asked.at(0).startsWith(
        QStringLiteral("Rasterizing error|Layer 'L1' cannot be rasterized: ")));
    // The fixed beginning is 51 characters long, so at least ten more must follow it as the
    // reason.
    EXPECT_GT(questions.asked.at(0).size(), 60);
}

TEST(CutBuilderFills, RefusedFloodScanIsReportedOnceAndDropsTheGroup)
{
    FillLayer fill(1, 0, 2, true);
    fill.setting.subLayers[0].interval = 0.0f;
    OwnedShapes shapes;
    shapes.add(makeSquare(0, 0, 10))->cutSetting = &fill.setting;
    // The squares span 0 to 10 and 20 to 30, so the flood group has two members that could each be
    // refused, yet one question is expected.
    shapes.add(makeSquare(20, 0, 10))->cutSetting = &fill.setting;
    FakeQuestions questions;
    Section s(shapes.list);
    s.builder.questions = &questions;
    QSet<Shape *> flood;
    s.builder.groupFills(&s.tree, flood);
    // Makes sure that the set held the group, so that finding it empty later is the work of
    // rasterizeFills.
    ASSERT_EQ(flood.size(), 1);
    s.builder.rasterizeFills(nullptr, flood, &s.tree, nullptr, 0);
    EXPECT_TRUE(flood.isEmpty());
    // The dropped group may leave a null in its slot or no slot at all; the loop accepts both.
    for (Shape *left : s.group(0)->shapes)
        EXPECT_EQ(left, nullptr);
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_TRUE(questions.asked.at(0).startsWith(
        QStringLiteral("Rasterizing error|Layer 'L1' cannot be rasterized: ")))
        << questions.asked.at(0).toStdString();
}

TEST(CutBuilderFills, AFilledShapesPowerScaleReachesItsScanLines)
{
    FillLayer fill(1, 0, 0);
    fill.setting.subLayers[0].overscan = false;
    OwnedShapes shapes;
    Shape *square = shapes.add(makeSquare(0, 0, 10));
    square->cutSetting = &fill.setting;
    square->powerScale = 0.5f;
    Section s(shapes.list);
    QSet<Shape *> flood;
    s.builder.rasterizeFills(nullptr, flood, &s.tree, nullptr, 0);
    ASSERT_EQ(s.group(0)->shapes.size(), 1);
    auto *scan = static_cast<PathShape *>(s.group(0)->shapes.at(0));
    ASSERT_EQ(scan->prims.size(), 10);
    // The 0.5 now sits on the vertices, so the scan itself stays at 1. With 0.5 in both places,
    // multiplying them would give 0.25.
    EXPECT_FLOAT_EQ(scan->powerScale, 1.0f);
    for (const PathPrim &p : scan->prims)
        EXPECT_FLOAT_EQ(scan->verts.at(p.start).cp1.x, 0.5f);
}
