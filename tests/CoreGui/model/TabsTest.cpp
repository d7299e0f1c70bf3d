/*
 * Pins down where tabs fall along a path's outline, how the stored positions are edited, and how
 * the outline is split, joined or dashed around the gaps they leave. Most cases build a small path
 * of known length, point its cutSetting at a layer's setting, ask for positions or pieces and
 * compare them with values worked out by hand. Positions are kept in the shape and regenerated or
 * snapped only when the shape or its layer is marked as changed, so several tests depend on the
 * order in which those marks are set and cleared. Pieces and joined paths come back as raw
 * pointers that the test must delete.
 */
#include "CutSetting.h"
#include "DocumentFixtures.h"
#include "PathFixtures.h"
#include "PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The outline starts at (x, y) and runs along x first, with the last line closing it. Expected tab
// positions rely on this: on side 10, a distance of 15 from the start is 5 up the second side, at
// (10, 5).
std::unique_ptr<PathShape> squareAt(float x, float y, float side)
{
    return makePath({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}},
                    {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
}

// A line layer with tabs on in its pass and automatic tabs in the given mode.
struct TabLayer
{
    // The pass and the layer each have their own switch, and both are turned on here. With
    // useSpacing false the spacing is ignored; with it true the count acts as a minimum, and -1
    // sets none.
    TabLayer(bool useSpacing, float spacing, int count)
    {
        setting.subLayers[0].tabsEnabled = true;
        setting.layerTabs.tabsEnabled = true;
        setting.layerTabs.manualTabs = false;
        setting.layerTabs.tabsUseSpacing = useSpacing;
        setting.layerTabs.tabSpacing = spacing;
        setting.layerTabs.tabCount = count;
        // This size limits how far a tab may lie from the outline. The width of the gap is passed
        // to splitAtTabs separately, so a test can cut a gap of 2 with a tab size of 1.
        setting.layerTabs.tabSize = 1.0f;
    }
    CutSetting setting;
};

// The size check comes first because a mismatch would make the loop index past the end of one
// list. ASSERT_EQ returns from this helper only, so the calling test goes on after a failure.
void expectPoints(const QVector<Point2> &got, const QVector<Point2> &expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got.at(i).x, expected.at(i).x, 1e-4f) << i;
        EXPECT_NEAR(got.at(i).y, expected.at(i).y, 1e-4f) << i;
    }
}

// Adds up straight distances between end points, so the result is the true length only for line
// primitives; a curve would come out too short. A path without primitives gives 0.
float lengthOf(const PathShape &p)
{
    float sum = 0.0f;
    for (const PathPrim &prim : p.prims)
        sum += (p.verts.at(prim.end).pos - p.verts.at(prim.start).pos).length();
    return sum;
}

} // namespace

TEST(Tabs, AutomaticTabsByCountAndSpacing)
{
    // Tabs set by count sit in the middle of equal shares: 40 / 4 = 10 apart, the first at 5. A
    // spacing of 50 on length 100 would give 2 tabs, so the minimum of 4 takes over with 100 / 4 =
    // 25 from 12.5. A plain spacing of 10 on length 40 gives 0, 10, 20 and 30, since 40 is the
    // start again. At most 2 gives 40 / 2 = 20 apart from 10, which is (10, 0) and (0, 10).
    struct Row
    {
        const char *name;
        float side;
        bool useSpacing;
        float spacing;
        int count;
        bool limitMax;
        int countMax;
        QVector<Point2> expected;
    } rows[] = {
        {"count 4 on side 10: at 5, 15, 25, 35", 10, false, 50, 4, false, -1,
         {{5, 0}, {10, 5}, {5, 10}, {0, 5}}},
        {"spacing 50, minimum 4 on length 100: 25 apart from 12.5", 25, true, 50, 4, false, -1,
         {{12.5f, 0}, {25, 12.5f}, {12.5f, 25}, {0, 12.5f}}},
        {"spacing 10 on length 40: from the start, none twice on it", 10, true, 10, -1, false,
         -1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"spacing 10, at most 2 on length 40: even split", 10, true, 10, -1, true, 2,
         {{10, 0}, {0, 10}}},
        {"spacing 10, a maximum of none: no tabs", 10, true, 10, -1, true, 0, {}},
        {"count 0: no tabs", 10, false, 50, 0, false, -1, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TabLayer layer(row.useSpacing, row.spacing, row.count);
        layer.setting.layerTabs.limitMaxTabs = row.limitMax;
        layer.setting.layerTabs.tabCountMax = row.countMax;
        auto square = squareAt(0, 0, row.side);
        square->cutSetting = &layer.setting;
        expectPoints(square->tabPositions(false, false), row.expected);
        // Working out automatic tabs must not turn them into manual ones or mark the shape as
        // edited, even though the positions are stored in it.
        EXPECT_FALSE(square->testUser(Shape::manualTabs));
        EXPECT_FALSE(square->testUser(Shape::changed));
    }
}

TEST(Tabs, AutomaticTabsAreLocalToAMovedShape)
{
    TabLayer layer(false, 50, 4);
    auto square = squareAt(0, 0, 10);
    square->cutSetting = &layer.setting;
    // Were the positions in world coordinates, the first tab would come back as (105, -20) instead
    // of (5, 0).
    Transform2 moved;
    moved.dx = 100.0f;
    moved.dy = -20.0f;
    square->setTransform(moved);
    expectPoints(square->tabPositions(false, false), {{5, 0}, {10, 5}, {5, 10}, {0, 5}});
}

TEST(Tabs, PositionsFollowTheLayer)
{
    TabLayer layer(false, 50, 4);
    auto square = squareAt(0, 0, 10);
    // Written straight into the list at a place the generator would not choose: four tabs on side
    // 10 start at (5, 0), so (1, 0) can only be the stored one.
    square->tabs[0] = {{1, 0}};

    // Without a cut setting the stored positions come back unchanged.
    expectPoints(square->tabPositions(false, false), {{1, 0}});

    square->cutSetting = &layer.setting;
    // Switching off the pass is enough to hide the tabs although the layer's own switch stays on.
    // The second argument of tabPositions overrides this.
    layer.setting.subLayers[0].tabsEnabled = false;
    EXPECT_TRUE(square->tabPositions(false, false).isEmpty());
    // Forced, the positions are still brought up to date.
    EXPECT_EQ(square->tabPositions(false, true).size(), 4);

    layer.setting.subLayers[0].tabsEnabled = true;
    // The pass has its tabs on again, but with this type hasLine() is false, and a layer without a
    // line returns no tabs.
    layer.setting.subLayers[0].type = 1;
    EXPECT_FALSE(layer.setting.hasLine());
    EXPECT_TRUE(square->tabPositions(false, false).isEmpty());
}

TEST(Tabs, AChangedLayerRegeneratesOnlyWhenStale)
{
    TabLayer layer(false, 50, 4);
    auto square = squareAt(0, 0, 10);
    square->cutSetting = &layer.setting;
    ASSERT_EQ(square->tabPositions(false, false).size(), 4);
    // A new count alone does not show: the four positions from the first call are still returned
    // until the setting is marked as modified.
    layer.setting.layerTabs.tabCount = 2;
    EXPECT_EQ(square->tabPositions(false, false).size(), 4);
    // This mark makes the stored positions stale, so the next call generates two. Code that edits
    // layerTabs has to set it for the edit to take effect.
    layer.setting.modified = true;
    EXPECT_EQ(square->tabPositions(false, false).size(), 2);
}

TEST(Tabs, SkipInnerTabsLeavesTheHoleOfARing)
{
    TabLayer layer(false, 50, 4);
    layer.setting.layerTabs.skipInnerTabs = true;
    // Two closed outlines in one path, a square of 20 with a square of 10 inside it. The outer one
    // is 80 long, so its four tabs are 20 apart from 10, and the inner one gets none while
    // skipping is on.
    auto ring = makePath({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}},
                         {line(0, 1), line(1, 2), line(2, 3), line(3, 0), line(4, 5), line(5, 6),
                          line(6, 7), line(7, 4)});
    ring->cutSetting = &layer.setting;
    expectPoints(ring->tabPositions(false, false), {{10, 0}, {20, 10}, {10, 20}, {0, 10}});

    layer.setting.layerTabs.skipInnerTabs = false;
    layer.setting.modified = true;
    // Each outline gets the full count of its own, 4 + 4, rather than sharing 4 over both.
    EXPECT_EQ(ring->tabPositions(false, false).size(), 8);
}

TEST(Tabs, ManualTabsSnapBackOntoAMovedOutline)
{
    TabLayer layer(false, 50, 4);
    layer.setting.layerTabs.manualTabs = true;
    auto square = squareAt(0, 0, 10);
    square->cutSetting = &layer.setting;
    // (5, -3) is 3 below the bottom side and snaps to (5, 0). (-5, 5) is 5 from the nearest side,
    // more than the 4 allowed, and is dropped. (10, 4) already lies on the outline and stays.
    square->setTabs({{5, -3}, {-5, 5}, {10, 4}}, true);
    // Snapping is done only when something has changed; without this mark the tabs would be kept
    // where they were put.
    square->markChanged();
    // Tab size 1 lets a tab lie up to 4 from the outline.
    expectPoints(square->tabPositions(false, false), {{5, 0}, {10, 4}});
    EXPECT_TRUE(square->testUser(Shape::manualTabs));
}

TEST(Tabs, EditingTheActiveList)
{
    auto square = squareAt(0, 0, 10);
    // Starts from a known state, so the next calls show that the second argument of addTab decides
    // whether the shape becomes manual.
    square->setUser(Shape::manualTabs, false);
    square->addTab({1, 0}, false);
    EXPECT_FALSE(square->testUser(Shape::manualTabs));
    square->addTab({2, 0}, true);
    EXPECT_TRUE(square->testUser(Shape::manualTabs));
    // A tab is removed only when the position fits closely: 0.0001 beside the tab at (1, 0) is
    // already a miss and both tabs stay.
    square->removeTab({1.0001f, 0}, false);
    EXPECT_EQ(square->tabs[0].size(), 2);
    square->removeTab({1, 0}, false);
    expectPoints(square->tabs[0], {{2, 0}});

    // The editor works on a copy that is kept or dropped when it closes.
    square->setTabMode(true, true);
    // While tab mode is on, edits go to the working copy in tabs[1], so tabs[0] still has its one
    // tab.
    square->addTab({3, 0}, true);
    EXPECT_EQ(square->tabs[0].size(), 1);
    // The second argument false drops the copy: tabs[1] is emptied and the tab at (3, 0) is lost.
    square->setTabMode(false, false);
    EXPECT_TRUE(square->tabs[1].isEmpty());
    expectPoints(square->tabs[0], {{2, 0}});
    square->setTabMode(true, true);
    square->clearTabs();
    // Closed with true, the copy replaces tabs[0] even when it is empty, so clearing all tabs in
    // the editor takes effect.
    square->setTabMode(false, true);
    EXPECT_TRUE(square->tabs[0].isEmpty());

    // Goes back to automatic tabs by clearing the manual flag, and marks the shape as changed.
    square->setTabsEnabled(true);
    EXPECT_FALSE(square->testUser(Shape::manualTabs));
    EXPECT_TRUE(square->testUser(Shape::changed));
}

// A 20 mm square with 4 automatic tabs of 1 mm and no tab power: cut pieces from the start,
// and in the middle of each side a gap piece that holds no geometry.
TEST(Tabs, SplitAtTabsCutsPiecesAndLeavesGaps)
{
    TabLayer layer(false, 50, 4);
    auto square = squareAt(0, 0, 20);
    square->cutSetting = &layer.setting;
    QVector<PathShape *> pieces;
    square->splitAtTabs(pieces, 1.0f, 0.0f, 0.05f);
    // Takes ownership of the pieces before the first ASSERT, which could leave the test early. The
    // vector keeps the same pointers for reading.
    std::vector<std::unique_ptr<PathShape>> owned(pieces.begin(), pieces.end());
    // The outline is 80 long with tabs at 10, 30, 50 and 70, each taking 0.5 to either side. That
    // leaves 9.5, three times 19, and 9.5. The first and last pieces meet at the start corner but
    // are not joined. A piece of 19 turns a corner: 9.5 from (10.5, 0) to (20, 0), then 9.5 up to
    // (20, 9.5).
    struct Expected
    {
        float length;   // 0: a gap
        Point2 from;
    } expected[] = {{9.5f, {0, 0}},   {0, {}}, {19, {10.5f, 0}}, {0, {}}, {19, {20, 10.5f}},
                    {0, {}},          {19, {9.5f, 20}},          {0, {}}, {9.5f, {0, 9.5f}}};
    ASSERT_EQ(pieces.size(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const PathShape &p = *pieces.at(i);
        EXPECT_EQ(p.cutSetting, &layer.setting);
        EXPECT_EQ(p.tabPiece != 0, expected[i].length == 0.0f);
        if (expected[i].length == 0.0f) {
            EXPECT_TRUE(p.prims.isEmpty());
            EXPECT_TRUE(p.verts.isEmpty());
            continue;
        }
        EXPECT_NEAR(lengthOf(p), expected[i].length, 1e-4f);
        const Point2 from = p.verts.at(p.prims.at(0).start).pos;
        EXPECT_NEAR(from.x, expected[i].from.x, 1e-4f);
        EXPECT_NEAR(from.y, expected[i].from.y, 1e-4f);
        // For a line, cp1.x of the start vertex carries the power factor, and a cut piece has to
        // keep the full 1.
        EXPECT_FLOAT_EQ(p.verts.at(p.prims.at(0).start).cp1.x, 1.0f);
    }
}

// With a tab power the gap is crossed by pulses of the pulse width w, off first, each lit for
// power x w; the last span takes what is left of the gap. A 10 mm line, one tab at x = 5.
TEST(Tabs, SplitAtTabsPulsesAcrossTheGap)
{
    // With tab 2 the gap runs from 4 to 6. At 25 % a pulse of 0.5 is off for 0.375 and lit for
    // 0.125, so the first lit part is 4.375 to 4.5. With tab 0.4 the gap is 4.8 to 5.2 and the
    // pulse becomes 0.25: off to 4.925, lit to 5.05, off to 5.175, and lit for the 0.025 left.
    struct Row
    {
        const char *name;
        float tab, power, pulse;
        QVector<float> lit;   // (from, to) pairs along x of the lit pulses inside the gap
    } rows[] = {
        {"50 %, pulse 0.5, tab 2: eight spans of 0.25", 2.0f, 50.0f, 0.5f,
         {4.25f, 4.5f, 4.75f, 5.0f, 5.25f, 5.5f, 5.75f, 6.0f}},
        {"a fraction below 1 is the same power", 2.0f, 0.5f, 0.5f,
         {4.25f, 4.5f, 4.75f, 5.0f, 5.25f, 5.5f, 5.75f, 6.0f}},
        {"25 %: on 0.125, off 0.375", 2.0f, 25.0f, 0.5f,
         {4.375f, 4.5f, 4.875f, 5.0f, 5.375f, 5.5f, 5.875f, 6.0f}},
        // 1 is the editor's 1 %, not full power: read as a fraction it would cut the tab away.
        {"1 is one percent", 2.0f, 1.0f, 0.5f,
         {4.495f, 4.5f, 4.995f, 5.0f, 5.495f, 5.5f, 5.995f, 6.0f}},
        {"the last off span takes the rest", 1.0f, 50.0f, 0.3f,
         {4.65f, 4.8f, 4.95f, 5.1f, 5.25f, 5.4f}},
        {"the last on span takes the rest", 1.0f, 75.0f, 0.4f,
         {4.6f, 4.9f, 5.0f, 5.3f, 5.4f, 5.5f}},
        {"a tab no wider than the pulse halves it", 0.4f, 50.0f, 0.5f,
         {4.925f, 5.05f, 5.175f, 5.2f}},
        {"100 % cuts the whole gap", 2.0f, 100.0f, 0.5f, {4.0f, 6.0f}},
        {"above 100 % is held to it", 2.0f, 150.0f, 0.5f, {4.0f, 6.0f}},
        {"no power: an empty gap", 2.0f, 0.0f, 0.5f, {}},
        {"a power that is not a number: an empty gap", 2.0f, std::nanf(""), 0.5f, {}},
        {"no pulse width: an empty gap", 2.0f, 50.0f, 0.0f, {}},
        // Millions of pieces from a damaged pulse width would stall the plan.
        {"a pulse width too fine to cut: an empty gap", 2.0f, 50.0f, 1e-6f, {}},
        {"a power too small to light a float's step: an empty gap, no hang", 2.0f, 1e-9f, 0.05f, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TabLayer layer(false, 50, 1);
        layer.setting.layerTabs.manualTabs = true;
        auto open = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
        open->cutSetting = &layer.setting;
        open->setTabs({{5, 0}}, true);
        QVector<PathShape *> pieces;
        open->splitAtTabs(pieces, row.tab, row.power, row.pulse);
        std::vector<std::unique_ptr<PathShape>> owned(pieces.begin(), pieces.end());
        // Even an unlit gap has to give one empty piece between the two cuts. The checks below
        // read the first, second and last pieces and need this count.
        ASSERT_GE(pieces.size(), 3);
        // The cut pieces at both ends, every piece between them a tab piece.
        EXPECT_FALSE(pieces.first()->tabPiece);
        EXPECT_FALSE(pieces.last()->tabPiece);
        EXPECT_NEAR(lengthOf(*pieces.first()), 5.0f - row.tab / 2.0f, 1e-4f);
        QVector<float> lit;
        for (int i = 1; i + 1 < pieces.size(); ++i) {
            const PathShape &p = *pieces.at(i);
            EXPECT_TRUE(p.tabPiece) << i;
            if (p.prims.isEmpty())
                continue;
            // Records one pair per lit piece, so the 100 % row passes only if the whole gap from 4
            // to 6 is a single piece and not several that touch.
            lit << p.verts.at(p.prims.at(0).start).pos.x << p.verts.at(p.prims.at(p.prims.size() - 1).end).pos.x;
            EXPECT_FLOAT_EQ(p.verts.at(p.prims.at(0).start).cp1.x, 1.0f) << i;
        }
        ASSERT_EQ(lit.size(), row.lit.size());
        for (int i = 0; i < lit.size(); ++i)
            EXPECT_NEAR(lit.at(i), row.lit.at(i), 1e-4f) << i;
        // The train starts with an off span.
        if (!row.lit.isEmpty() && row.lit.first() > 5.0f - row.tab / 2.0f + 1e-4f)
            EXPECT_TRUE(pieces.at(1)->prims.isEmpty());
    }
}

TEST(Tabs, SplitAtTabsEdgeCases)
{
    TabLayer layer(false, 50, 4);
    layer.setting.layerTabs.manualTabs = true;
    auto open = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    open->cutSetting = &layer.setting;

    QVector<PathShape *> pieces;
    open->splitAtTabs(pieces, 1.0f, 0.0f, 0.05f);
    EXPECT_TRUE(pieces.isEmpty()) << "no tabs";

    // A tab at the very start of an open line is cut short; one far off cuts nothing.
    open->setTabs({{0, 0}, {5, 30}}, true);
    open->splitAtTabs(pieces, 1.0f, 0.0f, 0.05f);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_TRUE(pieces.at(0)->tabPiece);
    EXPECT_TRUE(pieces.at(0)->prims.isEmpty());
    EXPECT_NEAR(lengthOf(*pieces.at(1)), 9.5f, 1e-5f);
    EXPECT_NEAR(pieces.at(1)->verts.at(0).pos.x, 0.5f, 1e-5f);
    // The vector is used again for the next split, so the pieces are deleted and the pointers to
    // them removed first.
    qDeleteAll(pieces);
    pieces.clear();

    // A cut between two gaps stays a cut however short it is, shorter than the pulse too: tabs
    // of 1 at x = 4 and 5.03 leave 3.5, gap, 0.03 from 4.5 to 4.53, gap, 4.47.
    open->setTabs({{4, 0}, {5.03f, 0}}, true);
    open->splitAtTabs(pieces, 1.0f, 0.0f, 0.05f);
    ASSERT_EQ(pieces.size(), 5);
    const float cuts[] = {3.5f, 0.0f, 0.03f, 0.0f, 4.47f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pieces.at(i)->tabPiece != 0, cuts[i] == 0.0f) << i;
        EXPECT_NEAR(lengthOf(*pieces.at(i)), cuts[i], 1e-4f) << i;
    }
    EXPECT_NEAR(pieces.at(2)->verts.at(0).pos.x, 4.5f, 1e-4f);
    qDeleteAll(pieces);
    pieces.clear();

    // Two tabs closer than the tab size: their gaps overlap into one from 3.5 to 5.3.
    open->setTabs({{4, 0}, {4.8f, 0}}, true);
    open->splitAtTabs(pieces, 1.0f, 0.0f, 0.05f);
    // 3.5 cut, 1.8 gap and 4.7 cut make up the 10. Treated separately, the two gaps would give an
    // extra piece between them.
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_TRUE(pieces.at(1)->prims.isEmpty());
    EXPECT_NEAR(lengthOf(*pieces.at(0)), 3.5f, 1e-4f);
    EXPECT_NEAR(lengthOf(*pieces.at(2)), 4.7f, 1e-4f);
    qDeleteAll(pieces);
    pieces.clear();

    // A tab that covers the whole line leaves one stretch: nothing to split.
    open->setTabs({{5, 0}}, true);
    open->splitAtTabs(pieces, 20.0f, 0.0f, 0.05f);
    EXPECT_TRUE(pieces.isEmpty());
}

// A tab is matched to the outline only within the tab size of it (exactly the size included):
// a 10 mm line, tab size 1, one tab above its middle at the given distance. Outline and layer
// are unchanged, so the tab is not first snapped back onto an edited outline.
TEST(Tabs, ATabFartherThanTheTabSizeFromTheOutlineCutsNothing)
{
    // The distance counts the same on both sides of the line, hence the row with -3.5.
    struct Row
    {
        float off;
        bool gap;
    } rows[] = {{0.0f, true}, {0.5f, true}, {1.0f, true}, {1.01f, false},
                {1.5f, false}, {2.0f, false}, {3.5f, false}, {-3.5f, false}};
    TabLayer layer(false, 50, 1);
    layer.setting.layerTabs.manualTabs = true;
    auto open = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    open->cutSetting = &layer.setting;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.off);
        open->setTabs({{5, row.off}}, true);
        // Both marks are cleared after setTabs and before the split. If either were left set, a
        // tab 1.5 off would be within the snapping range of 4, move onto the line and cut a gap
        // after all.
        open->clearChanged();
        layer.setting.modified = false;
        QVector<PathShape *> pieces;
        open->splitAtTabs(pieces, 1.0f, 0.0f, 0.05f);
        std::vector<std::unique_ptr<PathShape>> owned(pieces.begin(), pieces.end());
        if (!row.gap) {
            EXPECT_TRUE(pieces.isEmpty()) << pieces.size();
            continue;
        }
        ASSERT_EQ(pieces.size(), 3);
        EXPECT_NEAR(lengthOf(*pieces.at(0)), 4.5f, 1e-4f);
        EXPECT_TRUE(pieces.at(1)->prims.isEmpty());
        EXPECT_NEAR(lengthOf(*pieces.at(2)), 4.5f, 1e-4f);
    }
}

TEST(Tabs, TabbedPathsJoinThePieces)
{
    TabLayer layer(false, 50, 2);
    layer.setting.layerTabs.manualTabs = true;
    auto open = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    open->cutSetting = &layer.setting;
    // All eight low bits are set so that the check can tell which ones the joined path takes over:
    // only 1, 4 and 8. The plan index is copied as it is.
    open->planFlags = 0xff;
    open->planIndex = 7;
    open->setTabs({{5, 0}}, true);

    std::unique_ptr<PathShape> tabbed(open->tabbedPath(1.0f, 0.0f, 0.05f));
    // The two cut pieces; the gap between them is travel.
    EXPECT_EQ(tabbed->prims.size(), 2);
    EXPECT_EQ(tabbed->planFlags, 1 | 4 | 8);
    EXPECT_EQ(tabbed->planIndex, 7);
    EXPECT_NEAR(lengthOf(*tabbed), 9.0f, 1e-4f);

    // Dashes of 1 on, 1 off over the two 4.5 cut pieces; the tab is left uncut.
    std::unique_ptr<PathShape> dashed(open->tabbedDashedPath(1.0f, 0.0f, 0.05f, 1.0f, 1.0f, 0.0f));
    QVector<float> lengths;
    for (const PathPrim &prim : dashed->prims)
        lengths << (dashed->verts.at(prim.end).pos - dashed->verts.at(prim.start).pos).length();
    // The pattern starts anew on each cut piece: 0 to 1, 2 to 3 and 4 to 4.5, then 5.5 to 6.5, 7.5
    // to 8.5 and 9.5 to 10. Carried on across the gap, the fourth dash would not start at 5.5.
    const QVector<float> expected{1, 1, 0.5f, 1, 1, 0.5f};
    ASSERT_EQ(lengths.size(), expected.size());
    for (int i = 0; i < lengths.size(); ++i)
        EXPECT_NEAR(lengths.at(i), expected.at(i), 1e-4f) << i;
    EXPECT_NEAR(dashed->verts.at(dashed->prims.at(3).start).pos.x, 5.5f, 1e-4f);

    // Without tabs the result is an empty path, not the uncut outline, just as splitAtTabs then
    // gives no pieces. A caller has to handle that case itself.
    open->setTabs({}, true);
    std::unique_ptr<PathShape> none(open->tabbedPath(1.0f, 0.0f, 0.05f));
    EXPECT_TRUE(none->prims.isEmpty());
}

TEST(PathShapeDash, DashesAlongTheChords)
{
    // With a first dash of 0.1 the line is lit to 0.1, off to 0.3, lit to 0.6, off to 0.8, and lit
    // until it ends at 1. A line of 1 is shorter than 0.8 + 0.4 but at least twice 0.4, so it
    // begins with the gap and the dash from 0.4 is cut off at 1. With no gap the dashes touch but
    // stay separate, the last one 0.1 long.
    struct Row
    {
        const char *name;
        float length, on, off, start;
        QVector<float> starts;  // x of each dash's start along a line from 0
        QVector<float> ends;
    } rows[] = {
        {"on first", 1.0f, 0.3f, 0.2f, 0.0f, {0, 0.5f}, {0.3f, 0.8f}},
        {"first dash of its own length", 1.0f, 0.3f, 0.2f, 0.1f, {0, 0.3f, 0.8f}, {0.1f, 0.6f, 1.0f}},
        {"shorter than on + off, at least 2 off: starts with a gap", 1.0f, 0.8f, 0.4f, 0.0f,
         {0.4f}, {1.0f}},
        {"no gap: the whole line lit", 1.0f, 0.3f, 0.0f, 0.0f, {0, 0.3f, 0.6f, 0.9f},
         {0.3f, 0.6f, 0.9f, 1.0f}},
        {"nothing lit", 1.0f, 0.0f, 0.2f, 0.0f, {}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto path = makePath({{0, 0}, {row.length, 0}}, {line(0, 1)});
        std::unique_ptr<PathShape> d(path->dash(row.on, row.off, row.start));
        ASSERT_EQ(d->prims.size(), row.starts.size());
        for (int i = 0; i < row.starts.size(); ++i) {
            EXPECT_NEAR(d->verts.at(d->prims.at(i).start).pos.x, row.starts.at(i), 1e-5f) << i;
            EXPECT_NEAR(d->verts.at(d->prims.at(i).end).pos.x, row.ends.at(i), 1e-5f) << i;
        }
    }
}

TEST(PathShapeDash, DashesKeepTheirSegmentsPower)
{
    auto path = makePath({{0, 0}, {1, 0}, {2, 0}}, {line(0, 1), line(1, 2)});
    // The power belongs to the vertex a segment starts from, so the last vertex, which starts
    // none, needs no value.
    path->verts.edit()[0].cp1 = Point2(0.5f, 0.0f);
    path->verts.edit()[1].cp1 = Point2(0.8f, 0.0f);
    Transform2 moved;
    moved.dx = 10.0f;
    path->setTransform(moved);
    std::unique_ptr<PathShape> d(path->dash(0.4f, 0.1f, 0.0f));
    ASSERT_FALSE(d->prims.isEmpty());
    for (const PathPrim &prim : d->prims) {
        const PathVertex &v = d->verts.at(prim.start);
        // The move by 10 puts the joint between the two segments at x = 11, which decides whose
        // power a dash must have.
        EXPECT_FLOAT_EQ(v.cp1.x, v.pos.x < 11.0f ? 0.5f : 0.8f) << v.pos.x;
        EXPECT_GE(v.pos.x, 10.0f) << "dashes are in world coordinates";
    }
    // The move is already in the dash positions; a transform left on the result would apply it a
    // second time.
    EXPECT_TRUE(d->transform.isIdentity());
}

TEST(Tabs, OneShapeRegeneratesItsWholeLayerAndSkipsInnerShapes)
{
    TestLayer layer(1);
    layer.setting.subLayers[0].tabsEnabled = true;
    layer.setting.layerTabs.manualTabs = false;
    layer.setting.layerTabs.tabsUseSpacing = false;
    layer.setting.layerTabs.tabCount = 4;
    layer.setting.layerTabs.skipInnerTabs = true;
    ProjectDocument doc;
    // The global pointer is aimed at a local document and put back at the end. Only EXPECT is used
    // in between, because an ASSERT that returned early would leave it pointing at a destroyed
    // document.
    ProjectDocument *previous = CurrentDocument;
    CurrentDocument = &doc;
    RectShape *outer = rectOn(&layer, 0, 0, 20, 20);
    RectShape *inner = rectOn(&layer, 7, 7, 6, 6);
    RectShape *apart = rectOn(&layer, 40, 0, 10, 10);
    doc.addShape(outer, true);
    doc.addShape(inner, true);
    doc.addShape(apart, true);
    // A leftover tab that regeneration has to remove; without it the empty list checked below
    // would prove nothing.
    inner->tabs[0] = {{0, 0}};

    // Asking one shape brings the whole layer up to date: apart gets its own four tabs, and inner,
    // which lies within outer, loses its tab without being marked as changed.
    const QVector<Point2> tabs = outer->tabPositions(false, false);
    EXPECT_EQ(tabs.size(), 4);
    // Local coordinates of a rectangle centred on its origin.
    for (Point2 p : tabs)
        EXPECT_NEAR(std::max(std::fabs(p.x), std::fabs(p.y)), 10.0f, 1e-4f);
    EXPECT_TRUE(inner->tabs[0].isEmpty());
    EXPECT_EQ(apart->tabs[0].size(), 4);
    EXPECT_FALSE(inner->testUser(Shape::changed));
    CurrentDocument = previous;
}

TEST(Tabs, TabsLieOnCurves)
{
    // A circle of radius 5 from four cubics.
    const float k = 5.0f * 0.5522847f;
    auto circle = std::make_unique<PathShape>();
    // Each vertex holds its position, the control point towards the next quarter and the one from
    // the quarter before. A control distance of 0.5522847 of the radius is the usual way to
    // approximate a quarter circle with one cubic.
    circle->verts.edit() = {PathVertex({5, 0}, {5, k}, {5, -k}), PathVertex({0, 5}, {-k, 5}, {k, 5}),
                            PathVertex({-5, 0}, {-5, -k}, {-5, k}),
                            PathVertex({0, -5}, {k, -5}, {-k, -5})};
    circle->prims.edit() = {cubic(0, 1), cubic(1, 2), cubic(2, 3), cubic(3, 0)};
    circle->invalidate();
    TabLayer layer(false, 50, 8);
    circle->cutSetting = &layer.setting;
    const QVector<Point2> tabs = circle->tabPositions(false, false);
    ASSERT_EQ(tabs.size(), 8);
    for (Point2 p : tabs)
        EXPECT_NEAR(p.length(), 5.0f, 0.05f);

    // A manual tab off the curve snaps onto it.
    Point2 p(0, 5.5f);
    // The point is moved in place. It is 0.5 outside the circle and within the limit of 1; the
    // next one is 3 outside and is refused.
    ASSERT_TRUE(circle->snapPointToOutline(p, 1.0f));
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.y, 5.0f, 1e-3f);
    Point2 far(0, 8.0f);
    EXPECT_FALSE(circle->snapPointToOutline(far, 1.0f));

    QVector<PathShape *> pieces;
    circle->splitAtTabs(pieces, 0.5f, 0.0f, 0.05f);
    // Eight gaps and nine cuts: the first tab lies half a spacing after the start, so the start
    // point divides one cut into a first and a last piece.
    EXPECT_EQ(pieces.size(), 17);
    int tabPieces = 0;
    for (PathShape *piece : pieces)
        tabPieces += piece->tabPiece;
    EXPECT_EQ(tabPieces, 8);
    qDeleteAll(pieces);
}

TEST(Tabs, DamagedGeometryGivesNoPiecesAndNoHang)
{
    const float nan = std::nanf("");
    struct Row
    {
        const char *name;
        std::unique_ptr<PathShape> path;
    };
    // In the huge row each coordinate fits a float, but the second segment spans 6e38, beyond the
    // largest float of about 3.4e38, so its length overflows.
    Row rows[] = {
        {"vertex index out of range", makePath({{0, 0}, {10, 0}}, {line(0, 5), line(0, 1)})},
        {"not a number", makePath({{0, 0}, {nan, 0}, {10, 0}}, {line(0, 1), line(1, 2)})},
        {"huge", makePath({{0, 0}, {3e38f, 0}, {-3e38f, 0}}, {line(0, 1), line(1, 2)})},
        {"empty", makePath({}, {})},
    };
    for (Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Such a fine spacing without a minimum or maximum count asks for 10000 tabs on a length
        // of 10. The positions are not checked; the call only has to return.
        TabLayer layer(true, 0.001f, -1);
        row.path->cutSetting = &layer.setting;
        row.path->tabPositions(false, false);
        // Adds a manual tab by hand so that the split below has one to work on even if the damaged
        // outline produced none.
        row.path->tabs[0].append(Point2(5, 0));
        row.path->setUser(Shape::manualTabs, true);
        std::unique_ptr<PathShape> tabbed(row.path->tabbedDashedPath(1.0f, 0.0f, 0.05f, 1e-6f,
                                                                     1e-6f, 0.0f));
        std::unique_ptr<PathShape> dashed(row.path->dash(1e-6f, 1e-6f, 0.0f));
        // A period of 2e-6 on a line of 10 would make 5 million dashes, so the row with a usable
        // segment goes over this limit unless the number is held down.
        EXPECT_LE(dashed->prims.size(), 3000000);
    }
    // Too fine a pattern for the length cuts the line whole rather than drop it.
    auto longLine = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    std::unique_ptr<PathShape> whole(longLine->dash(1e-6f, 1e-6f, 0.0f));
    // Real dashes with equal on and off parts would add up to only 5, so a total of 10 shows that
    // the line was kept whole.
    EXPECT_NEAR(lengthOf(*whole), 10.0f, 1e-4f);
    TabLayer layer(false, 50, 2);
    layer.setting.layerTabs.manualTabs = true;
    longLine->cutSetting = &layer.setting;
    longLine->setTabs({{5, 0}}, true);
    std::unique_ptr<PathShape> tabbed(longLine->tabbedDashedPath(1.0f, 0.0f, 0.05f, 1e-6f, 1e-6f,
                                                                 0.0f));
    EXPECT_NEAR(lengthOf(*tabbed), 9.0f, 1e-4f) << "all but the 1 mm tab";
}
