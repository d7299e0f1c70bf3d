/*
 * Builds containment trees from small outlines and checks which node becomes whose parent, at what
 * depth, and which plan flags the build writes back to the shapes. Shapes get their cut setting
 * and flags first, tree options are set next, and build() then takes the whole list; nodes are
 * looked up by shape afterwards. Nesting depends on geometry but also on layer, setting, fill and
 * openness.
 */
#include "GeometryFixtures.h"
#include "PathTree.h"
#include "PlanFlags.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TreeFixture : testing::Test
{
    TreeFixture() { tree.logTiming = false; }
    PathShape *square(float x, float y, float side, CutSetting *s = nullptr)
    {
        PathShape *p = shapes.add(newSquare(x, y, side));
        p->cutSetting = s ? s : &layer0.setting;
        return p;
    }
    void build(bool sameLayerOnly = false, bool skipFilled = false, bool anySetting = true)
    {
        tree.build(shapes.list, sameLayerOnly, skipFilled, anySetting);
    }
    // Throws for a shape that has no node, so a shape absent from the tree fails the test instead
    // of passing as null.
    PathTreeNode *node(Shape *s) { return tree.nodeOfShape.at(s); }

    // Members are destroyed in reverse order: the tree first, then the shapes, and these layers
    // last, after the shapes that point at their settings.
    TestLayer layer0{0};
    TestLayer layer1{1};
    OwnedShapes shapes;
    PathTree tree;
};

TEST_F(TreeFixture, EmptyInputGivesEmptyTree)
{
    build();
    EXPECT_TRUE(tree.nodes.empty());
}

TEST_F(TreeFixture, ConcentricSquaresNestWithParityBits)
{
    PathShape *outer = square(0, 0, 30);
    PathShape *middle = square(5, 5, 20);
    PathShape *inner = square(10, 10, 10);
    build();
    EXPECT_EQ(node(outer)->depth, 0);
    EXPECT_EQ(node(middle)->depth, 1);
    EXPECT_EQ(node(inner)->depth, 2);
    EXPECT_EQ(node(inner)->parent, node(middle));
    EXPECT_EQ(node(middle)->parent, node(outer));
    struct Bits { PathShape *path; bool odd; bool inner; };
    // Depth 1 is odd and sets both bits; depth 2 is even and sets neither, so the innermost square
    // is flagged like the outermost.
    for (const Bits &b : {Bits{outer, false, false}, Bits{middle, true, true}, Bits{inner, false, false}}) {
        EXPECT_EQ(bool(b.path->planFlags & PlanFlag_OddDepth), b.odd);
        EXPECT_EQ(bool(b.path->planFlags & PlanFlag_Inner), b.inner);
    }
    EXPECT_EQ(inner->planIndex, 2);
}

TEST_F(TreeFixture, StaleBitsOnRootsAreCleared)
{
    PathShape *lone = square(0, 0, 5);
    lone->planFlags = PlanFlag_Filled | PlanFlag_OddDepth | PlanFlag_Inner;
    build();
    // A root is neither odd nor inner, so bits left from earlier must go, while the unrelated
    // Filled bit stays.
    EXPECT_EQ(lone->planFlags, PlanFlag_Filled);
}

TEST_F(TreeFixture, OpenContainerCountsForDepthButNotForInner)
{
    PathShape *open = shapes.add(newPolyline({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0.5f}}));
    open->cutSetting = &layer0.setting;
    PathShape *inside = square(5, 5, 5);
    build();
    ASSERT_EQ(node(inside)->parent, node(open));
    // Depth 1 sets the odd bit whatever the container is. The Inner bit also needs a closed
    // container, and this one has a gap of 0.5 between its last point and its first.
    EXPECT_TRUE(inside->planFlags & PlanFlag_OddDepth);
    EXPECT_FALSE(inside->planFlags & PlanFlag_Inner);
}

TEST_F(TreeFixture, OpenOutlinesContainNothingWithoutIncludeOpen)
{
    PathShape *open = shapes.add(newPolyline({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0.5f}}));
    open->cutSetting = &layer0.setting;
    PathShape *inside = square(5, 5, 5);
    tree.includeOpen = false;
    build();
    EXPECT_EQ(node(inside)->parent, nullptr);
}

TEST_F(TreeFixture, IdenticalSquaresDoNotNest)
{
    PathShape *a = square(0, 0, 10);
    PathShape *b = square(0, 0, 10);
    build();
    // Points on a boundary count as inside, so each square could claim to hold the other. Neither
    // may become a parent, or the two could form a cycle.
    EXPECT_EQ(node(a)->parent, nullptr);
    EXPECT_EQ(node(b)->parent, nullptr);
}

TEST_F(TreeFixture, SmallestContainerWins)
{
    square(0, 0, 40);
    PathShape *mid = square(5, 5, 30);
    PathShape *dot = square(18, 18, 2);
    build();
    EXPECT_EQ(node(dot)->parent, node(mid));
}

TEST_F(TreeFixture, TwoVertexLineGetsAParentButHoldsNothing)
{
    PathShape *box = square(0, 0, 20);
    PathShape *line = shapes.add(newLine({2, 2}, {8, 8}));
    line->cutSetting = &layer0.setting;
    build();
    EXPECT_EQ(node(line)->parent, node(box));
    EXPECT_TRUE(node(line)->children.empty());
}

struct LayerRuleCase
{
    const char *name;
    bool sameLayerOnly;
    bool anySetting;
    int outerLayer, outerPass, innerLayer, innerPass;
    bool nests;
};

// TreeFixture is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LayerRule : public TreeFixture, public testing::WithParamInterface<LayerRuleCase> {};

TEST_P(LayerRule, DecidesWhoMayContain)
{
    const LayerRuleCase &c = GetParam();
    TestLayer outerLayer(c.outerLayer), innerLayer(c.innerLayer);
    outerLayer.setting.subLayerIndex = c.outerPass;
    innerLayer.setting.subLayerIndex = c.innerPass;
    PathShape *outer = square(0, 0, 20, &outerLayer.setting);
    // The inner square lies well within the outer, so geometry allows nesting in each case and the
    // layer rule alone decides. The two settings are separate objects even where the layers are
    // equal.
    PathShape *inner = square(5, 5, 5, &innerLayer.setting);
    build(c.sameLayerOnly, false, c.anySetting);
    EXPECT_EQ(node(inner)->parent == node(outer), c.nests);
}

// With anySetting, passes matter only within a layer: layer 0 pass 0 rejects layer 0 pass 1, but
// layer 0 pass 1 accepts layer 1 pass 0.
INSTANTIATE_TEST_SUITE_P(
    Tree, LayerRule,
    testing::Values(LayerRuleCase{"SameLayerOnlyRejectsOtherLayer", true, false, 0, 0, 1, 0, false},
                    LayerRuleCase{"SameLayerOnlyKeepsSameLayer", true, false, 0, 0, 0, 0, true},
                    LayerRuleCase{"AnySettingRejectsOtherPassOfLayer", false, true, 0, 0, 0, 1, false},
                    LayerRuleCase{"AnySettingAcceptsOtherLayer", false, true, 0, 1, 1, 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TreeFixture, SharedSettingNestsOnlyWhenItNeedsInnerOuter)
{
    PathShape *outer = square(0, 0, 20);
    PathShape *inner = square(5, 5, 5);
    // Both squares share one setting, and with anySetting false such a pair nests only if
    // plannerMarkAny is set.
    layer0.setting.plannerMarkAny = false;
    build(false, false, false);
    EXPECT_EQ(node(inner)->parent, nullptr);
    tree.clear();
    layer0.setting.plannerMarkAny = true;
    build(false, false, false);
    EXPECT_EQ(node(inner)->parent, node(outer));
}

TEST_F(TreeFixture, FilledContainersAreSkippedOnRequest)
{
    PathShape *outer = square(0, 0, 20);
    PathShape *inner = square(5, 5, 5);
    outer->planFlags |= PlanFlag_Filled;
    build(false, true, true);
    EXPECT_EQ(node(inner)->parent, nullptr);
}

TEST_F(TreeFixture, RemoveShapeHandsChildrenToParent)
{
    PathShape *outer = square(0, 0, 30);
    PathShape *middle = square(5, 5, 20);
    PathShape *inner = square(10, 10, 10);
    build();
    EXPECT_TRUE(tree.removeShape(middle));
    EXPECT_EQ(node(inner)->parent, node(outer));
    EXPECT_EQ(tree.nodes.size(), 2u);
    EXPECT_EQ(tree.nodeOfShape.count(middle), 0u);
    EXPECT_FALSE(tree.removeShape(middle));
}

TEST_F(TreeFixture, GlyphsInsideAFrameUseTheCornerTest)
{
    // Outlines of 13 vertices and more inside a frame of 9 and more take the box test.
    PathShape *frame = shapes.add(newPolyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 15}, {30, 30},
                                               {15, 30}, {0, 30}, {0, 15}}, true));
    frame->cutSetting = &layer0.setting;
    QVector<Point2> ring;
    // Sixteen points 22.5 degrees (0.3927 rad) apart on a radius of 3 about (15,15) span 12 to 18,
    // well within the frame.
    for (int i = 0; i < 16; ++i)
        ring.append(Point2(15 + 3 * std::cos(i * 0.3927f), 15 + 3 * std::sin(i * 0.3927f)));
    PathShape *glyph = shapes.add(new PathShape);
    for (Point2 p : ring)
        glyph->verts.edit().append(PathVertex(p));
    for (int i = 0; i < 16; ++i)
        glyph->prims.edit().append({PathPrim::Line, i, (i + 1) % 16});
    glyph->invalidate();
    glyph->cutSetting = &layer0.setting;
    build();
    EXPECT_EQ(node(glyph)->parent, node(frame));
}

} // namespace
