#include "CutBuilder.h"
#include "PlanFixtures.h"
#include "PlanTestDoubles.h"
#include "Prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A line layer with tabs of 1 mm; automatic, 4 per outline, unless the test says otherwise.
struct TabbedLayer : PlanLayer
{
    TabbedLayer() : PlanLayer(0)
    {
        setting.subLayers[0].tabsEnabled = true;
        setting.layerTabs.tabsEnabled = true;
        setting.layerTabs.manualTabs = false;
        setting.layerTabs.tabsUseSpacing = false;
        setting.layerTabs.tabCount = 4;
        setting.layerTabs.tabSize = 1.0f;
        setting.layerTabs.tabCutPower = 0.0f;
    }
};

// The preferences the stage reads, for the length of a test.
struct PrefsScope
{
    PrefsScope() : previous(GlobalPrefs) { GlobalPrefs = &prefs; }
    ~PrefsScope() { GlobalPrefs = previous; }
    Prefs prefs;
    Prefs *previous;
};

struct Segment
{
    Point2 from;
    Point2 to;
    float power;
};

QVector<Segment> segmentsOf(const PathShape &p)
{
    QVector<Segment> out;
    for (const PathPrim &prim : p.prims)
        out.append({p.verts.at(prim.start).pos, p.verts.at(prim.end).pos,
                    p.verts.at(prim.start).cp1.x});
    return out;
}

// The stretches of the path at zero power, as (from, to) pairs.
QVector<Segment> gapsOf(const PathShape &p)
{
    QVector<Segment> gaps;
    for (const Segment &s : segmentsOf(p)) {
        if (s.power == 0.0f)
            gaps.append(s);
    }
    return gaps;
}

void expectNear(Point2 got, Point2 expected)
{
    EXPECT_NEAR(got.x, expected.x, 1e-4f);
    EXPECT_NEAR(got.y, expected.y, 1e-4f);
}

float litLength(const PathShape &p)
{
    float sum = 0.0f;
    for (const Segment &s : segmentsOf(p)) {
        if (s.power > 0.0f)
            sum += (s.to - s.from).length();
    }
    return sum;
}

} // namespace

TEST(CutBuilderTabs, AutomaticTabsLeaveGapsInTheMiddleOfEachSide)
{
    TabbedLayer layer;
    CutBuilder b;
    PathShape *square = makeSquare(0, 0, 20);
    square->cutSetting = &layer.setting;
    b.output.append(square);
    ASSERT_TRUE(b.cutTabsAndDots(nullptr));

    const QVector<Segment> gaps = gapsOf(*square);
    const Segment expected[] = {{{9.5f, 0}, {10.5f, 0}, 0},
                                {{20, 9.5f}, {20, 10.5f}, 0},
                                {{10.5f, 20}, {9.5f, 20}, 0},
                                {{0, 10.5f}, {0, 9.5f}, 0}};
    ASSERT_EQ(gaps.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectNear(gaps.at(i).from, expected[i].from);
        expectNear(gaps.at(i).to, expected[i].to);
    }
    // Everything else is cut, from the path's own start.
    EXPECT_NEAR(litLength(*square), 76.0f, 1e-3f);
    expectNear(segmentsOf(*square).first().from, {0, 0});
    expectNear(segmentsOf(*square).last().to, {0, 0});
}

TEST(CutBuilderTabs, ManualTabsAreKept)
{
    TabbedLayer layer;
    layer.setting.layerTabs.manualTabs = true;
    CutBuilder b;
    PathShape *square = makeSquare(0, 0, 20);
    square->cutSetting = &layer.setting;
    square->setTabs({{5, 0}, {20, 15}}, true);
    b.output.append(square);
    ASSERT_TRUE(b.cutTabsAndDots(nullptr));
    const QVector<Segment> gaps = gapsOf(*square);
    ASSERT_EQ(gaps.size(), 2);
    expectNear(gaps.at(0).from, {4.5f, 0});
    expectNear(gaps.at(0).to, {5.5f, 0});
    expectNear(gaps.at(1).from, {20, 14.5f});
    expectNear(gaps.at(1).to, {20, 15.5f});
}

TEST(CutBuilderTabs, WhenTabsAreNotCut)
{
    struct Row
    {
        const char *name;
        bool passTabs;
        bool simple;
        bool galvo;
        int gaps;
    } rows[] = {
        {"tabs off on every pass", false, false, false, 0},
        {"simple mode", true, true, false, 0},
        {"simple mode on a galvo", true, true, true, 4},
        {"tabs on", true, false, false, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PrefsScope prefs;
        prefs.prefs.simpleMode = row.simple;
        TabbedLayer layer;
        layer.setting.subLayers[0].tabsEnabled = row.passTabs;
        FakeDevice device;
        device.galvo = row.galvo;
        CutBuilder b;
        b.device = &device;
        PathShape *square = makeSquare(0, 0, 20);
        square->cutSetting = &layer.setting;
        b.output.append(square);
        ASSERT_TRUE(b.cutTabsAndDots(nullptr));
        EXPECT_EQ(gapsOf(*square).size(), row.gaps);
        if (row.gaps == 0)
            EXPECT_EQ(square->prims.size(), 4);
    }
}

TEST(CutBuilderTabs, PerforationRunsBetweenTheTabs)
{
    PrefsScope prefs;
    TabbedLayer layer;
    layer.setting.layerTabs.manualTabs = true;
    layer.setting.subLayers[0].perforate = true;
    layer.setting.subLayers[0].perfLen = 1.0f;
    layer.setting.subLayers[0].perfSkip = 1.0f;
    CutBuilder b;
    PathShape *line = makePolyline({{0, 0}, {10, 0}});
    line->cutSetting = &layer.setting;
    line->setTabs({{5, 0}}, true);
    b.output.append(line);
    ASSERT_TRUE(b.cutTabsAndDots(nullptr));
    // 1 on, 1 off over 0..4.5, the tab 4.5..5.5 whole, then again from 5.5.
    const QVector<Segment> s = segmentsOf(*line);
    ASSERT_EQ(s.size(), 7);
    expectNear(s.at(3).from, {4.5f, 0});
    expectNear(s.at(3).to, {5.5f, 0});
    EXPECT_EQ(s.at(3).power, 0.0f);
    expectNear(s.at(4).from, {5.5f, 0});
    expectNear(s.at(4).to, {6.5f, 0});
    EXPECT_NEAR(litLength(*line), 5.0f, 1e-4f);

    // Simple mode drops the tab, not the perforation.
    prefs.prefs.simpleMode = true;
    CutBuilder simple;
    PathShape *again = makePolyline({{0, 0}, {10, 0}});
    again->cutSetting = &layer.setting;
    again->setTabs({{5, 0}}, true);
    simple.output.append(again);
    ASSERT_TRUE(simple.cutTabsAndDots(nullptr));
    EXPECT_TRUE(gapsOf(*again).isEmpty());
    EXPECT_EQ(again->prims.size(), 5);
}

TEST(CutBuilderTabs, ThePulseWidthComesFromTheDevice)
{
    TabbedLayer layer;
    layer.setting.layerTabs.manualTabs = true;
    auto run = [&](float pulse) {
        FakeDevice device;
        if (pulse > 0.0f)
            device.profile.SetFloat("TabPulseWidth", pulse);
        CutBuilder b;
        b.device = &device;
        PathShape *line = makePolyline({{0, 0}, {10, 0}});
        line->cutSetting = &layer.setting;
        // A cut of 0.3 between the two tabs.
        line->setTabs({{4, 0}, {5.3f, 0}}, true);
        b.output.append(line);
        EXPECT_TRUE(b.cutTabsAndDots(nullptr));
        return gapsOf(*line).size();
    };
    EXPECT_EQ(run(0.0f), 2) << "the default pulse of 0.05";
    EXPECT_EQ(run(0.4f), 1) << "a cut shorter than the pulse joins the tabs";
}

TEST(CutBuilderTabs, APlannedSquareKeepsItsTabs)
{
    TabbedLayer layer;
    layer.setting.subLayers[0].kerf = 0.0f;
    OwnedShapes shapes;
    PathShape *square = shapes.add(makeSquare(0, 0, 20));
    square->cutSetting = &layer.setting;
    // The canvas keeps automatic tabs up to date; the plan takes them as they are.
    ASSERT_EQ(square->tabPositions(true, false).size(), 4);
    FakeDevice device;
    CutBuilder b;
    b.build(shapes.list, Point2(), &device, Transform2());
    ASSERT_FALSE(b.cancelled);
    ASSERT_EQ(b.output.size(), 1);
    const QVector<Segment> gaps = gapsOf(*static_cast<PathShape *>(b.output.at(0)));
    ASSERT_EQ(gaps.size(), 4);
    for (const Segment &g : gaps) {
        EXPECT_NEAR((g.to - g.from).length(), 1.0f, 1e-4f);
        const Point2 mid = Lerp(g.from, g.to, 0.5f);
        EXPECT_TRUE(std::fabs(mid.x - 10.0f) < 1e-3f || std::fabs(mid.y - 10.0f) < 1e-3f);
    }
}

TEST(CutBuilderTabs, AMovedSquareKeepsItsTabsWhereItNowLies)
{
    TabbedLayer layer;
    layer.setting.subLayers[0].kerf = 0.0f;
    OwnedShapes shapes;
    PathShape *square = shapes.add(makeSquare(0, 0, 20));
    square->cutSetting = &layer.setting;
    square->setTransform(Transform2(1, 0, 0, 1, 50, 30));
    FakeDevice device;
    CutBuilder b;
    // Automatic tabs left stale by the move are brought up to date by the build itself.
    b.build(shapes.list, Point2(), &device, Transform2());
    ASSERT_FALSE(b.cancelled);
    ASSERT_EQ(b.output.size(), 1);
    const QVector<Segment> gaps = gapsOf(*static_cast<PathShape *>(b.output.at(0)));
    ASSERT_EQ(gaps.size(), 4);
    for (const Segment &g : gaps) {
        const Point2 mid = Lerp(g.from, g.to, 0.5f);
        EXPECT_TRUE(std::fabs(mid.x - 60.0f) < 1e-3f || std::fabs(mid.y - 40.0f) < 1e-3f)
            << mid.x << "," << mid.y;
    }
}

TEST(CutBuilderTabs, TabPowerIsAPercentage)
{
    struct Row
    {
        float percent;
        float fraction;
    } rows[] = {{0, 0}, {1, 0.01f}, {0.5f, 0.005f}, {40, 0.4f}, {100, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.percent);
        TabbedLayer layer;
        layer.setting.layerTabs.manualTabs = true;
        layer.setting.layerTabs.tabCutPower = row.percent;
        CutBuilder b;
        PathShape *line = makePolyline({{0, 0}, {10, 0}});
        line->cutSetting = &layer.setting;
        line->setTabs({{5, 0}}, true);
        b.output.append(line);
        ASSERT_TRUE(b.cutTabsAndDots(nullptr));
        const QVector<Segment> s = segmentsOf(*line);
        ASSERT_EQ(s.size(), 3);
        EXPECT_FLOAT_EQ(s.at(1).power, row.fraction);
        EXPECT_FLOAT_EQ(s.at(0).power, 1.0f);
    }
}

TEST(CutBuilderTabs, EachOutlineOfAShapeKeepsOnlyItsOwnTabs)
{
    // Two nested squares 1 mm apart in one path, a placed tab on each: the pieces of the
    // flattened path must not take over the tab of the other square, which lies within the
    // snapping distance of four tab widths.
    TabbedLayer layer;
    layer.setting.layerTabs.manualTabs = true;
    std::unique_ptr<PathShape> shape(makeSquare(0, 0, 20));
    std::unique_ptr<PathShape> inner(makeSquare(1, 1, 18));
    shape->appendPath(*inner);
    shape->cutSetting = &layer.setting;
    shape->setTabs({{5, 0}, {15, 1}}, true);

    CutBuilder b;
    b.flattenShape(shape.get(), Transform2());
    ASSERT_EQ(b.output.size(), 2);
    ASSERT_TRUE(b.cutTabsAndDots(nullptr));
    const Point2 tab[] = {{5, 0}, {15, 1}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto *piece = static_cast<PathShape *>(b.output.at(i));
        const QVector<Segment> gaps = gapsOf(*piece);
        ASSERT_EQ(gaps.size(), 1);
        expectNear(gaps.at(0).from, tab[i] - Point2(0.5f, 0));
        expectNear(gaps.at(0).to, tab[i] + Point2(0.5f, 0));
    }
}
