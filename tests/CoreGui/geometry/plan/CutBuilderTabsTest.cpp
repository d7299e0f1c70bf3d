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

// The stretches the head travels without cutting: from one primitive's end to the next one's
// start where they are apart, as (from, to) pairs.
QVector<Segment> gapsOf(const PathShape &p)
{
    QVector<Segment> gaps;
    const QVector<Segment> s = segmentsOf(p);
    for (int i = 1; i < s.size(); ++i) {
        if ((s.at(i).from - s.at(i - 1).to).length() > 1e-5f)
            gaps.append({s.at(i - 1).to, s.at(i).from, 0.0f});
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
    // 1 on, 1 off over 0..4.5, the tab 4.5..5.5 uncut, then again from 5.5.
    const QVector<Segment> s = segmentsOf(*line);
    ASSERT_EQ(s.size(), 6);
    expectNear(s.at(2).from, {4, 0});
    expectNear(s.at(2).to, {4.5f, 0});
    expectNear(s.at(3).from, {5.5f, 0});
    expectNear(s.at(3).to, {6.5f, 0});
    EXPECT_NEAR(litLength(*line), 5.0f, 1e-4f);

    // Simple mode drops the tab, not the perforation.
    prefs.prefs.simpleMode = true;
    CutBuilder simple;
    PathShape *again = makePolyline({{0, 0}, {10, 0}});
    again->cutSetting = &layer.setting;
    again->setTabs({{5, 0}}, true);
    simple.output.append(again);
    ASSERT_TRUE(simple.cutTabsAndDots(nullptr));
    EXPECT_EQ(again->prims.size(), 5);
    EXPECT_NEAR(litLength(*again), 5.0f, 1e-4f);
}

// The pulses across a gap have the device's "TabPulseWidth" (0.05 without one): a tab of 1 at
// 50 % is 1 / w pulses lit for w / 2 each, the gap from 4.5 to 5.5 of a 10 mm line.
TEST(CutBuilderTabs, ThePulseWidthComesFromTheDevice)
{
    TabbedLayer layer;
    layer.setting.layerTabs.manualTabs = true;
    auto run = [&](float pulse, float power, const QVector<Point2> &tabs) {
        layer.setting.layerTabs.tabCutPower = power;
        FakeDevice device;
        if (pulse > 0.0f)
            device.profile.SetFloat("TabPulseWidth", pulse);
        CutBuilder b;
        b.device = &device;
        auto line = std::unique_ptr<PathShape>(makePolyline({{0, 0}, {10, 0}}));
        line->cutSetting = &layer.setting;
        line->setTabs(tabs, true);
        b.output.append(line.get());
        EXPECT_TRUE(b.cutTabsAndDots(nullptr));
        b.output.clear();
        return line;
    };
    struct Row
    {
        float pulse;
        int pulses;
    } rows[] = {{0.0f, 20}, {0.25f, 4}, {0.5f, 2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pulse);
        const auto line = run(row.pulse, 50.0f, {{5, 0}});
        int lit = 0;
        for (const Segment &seg : segmentsOf(*line)) {
            if (seg.from.x > 4.5f - 1e-4f && seg.to.x < 5.5f + 1e-4f) {
                ++lit;
                const float width = row.pulse > 0.0f ? row.pulse : 0.05f;
                EXPECT_NEAR((seg.to - seg.from).length(), width / 2.0f, 1e-4f);
            }
        }
        EXPECT_EQ(lit, row.pulses);
        EXPECT_NEAR(litLength(*line), 9.5f, 1e-3f);
    }
    // A cut of 0.3 between two tabs stays a cut, shorter than the pulse of 0.4 too: two gaps.
    EXPECT_EQ(gapsOf(*run(0.4f, 0.0f, {{4, 0}, {5.3f, 0}})).size(), 2);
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

// The layer's tab power reaches the pulses as it is set: a percentage, or a fraction below 1;
// the device's pulse width sets their period. A 10 mm line with one 2 mm tab at x = 5.
TEST(CutBuilderTabs, TabPowerPulsesTheGap)
{
    struct Row
    {
        const char *name;
        float power, pulse;
        QVector<float> lit;   // (from, to) pairs along x of the cuts inside the gap 4..6
        float litInGap;
    } rows[] = {
        {"no power: the gap is travel", 0.0f, 0.5f, {}, 0.0f},
        {"50 % with a pulse of 0.5: eight spans of 0.25, off first", 50.0f, 0.5f,
         {4.25f, 4.5f, 4.75f, 5.0f, 5.25f, 5.5f, 5.75f, 6.0f}, 1.0f},
        {"0.5 as a fraction: the same", 0.5f, 0.5f,
         {4.25f, 4.5f, 4.75f, 5.0f, 5.25f, 5.5f, 5.75f, 6.0f}, 1.0f},
        {"40 % with a pulse of 1: on 0.4, off 0.6", 40.0f, 1.0f, {4.6f, 5.0f, 5.6f, 6.0f}, 0.8f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TabbedLayer layer;
        layer.setting.layerTabs.manualTabs = true;
        layer.setting.layerTabs.tabSize = 2.0f;
        layer.setting.layerTabs.tabCutPower = row.power;
        FakeDevice device;
        device.profile.SetFloat("TabPulseWidth", row.pulse);
        CutBuilder b;
        b.device = &device;
        PathShape *line = makePolyline({{0, 0}, {10, 0}});
        line->cutSetting = &layer.setting;
        line->setTabs({{5, 0}}, true);
        b.output.append(line);
        ASSERT_TRUE(b.cutTabsAndDots(nullptr));
        QVector<float> lit;
        for (const Segment &s : segmentsOf(*line)) {
            EXPECT_FLOAT_EQ(s.power, 1.0f);
            if (s.from.x > 4.0f - 1e-4f && s.to.x < 6.0f + 1e-4f)
                lit << s.from.x << s.to.x;
        }
        ASSERT_EQ(lit.size(), row.lit.size());
        for (int i = 0; i < lit.size(); ++i)
            EXPECT_NEAR(lit.at(i), row.lit.at(i), 1e-4f) << i;
        // The 8 mm of cut outside the tab, and the lit share of the 2 mm gap.
        EXPECT_NEAR(litLength(*line), 8.0f + row.litInGap, 1e-3f);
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
