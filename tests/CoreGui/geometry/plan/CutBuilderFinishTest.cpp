/*
 * Runs the finishing steps on paths placed directly in a builder's output, with no tree or cut
 * groups: kerf and leads, overlap removal, dots and perforation, galvo repeats and the splitting
 * of long lines. A step either edits the paths in place or changes the output list, and the tests
 * then measure vertices and primitives. What a step does depends on the cutSetting of each path,
 * on the path's plan flags and on fields of the builder such as device and fastPauseFactor. These
 * must be set before the step is called, and the settings have to live until it has run.
 */
#include "CutBuilder.h"
#include "ScriptedProgress.h"
#include "PlanFixtures.h"
#include "PlanFlags.h"
#include "PlanTestDoubles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Leaves the sublayer type at its default, which the steps here treat as a line; the index tells
// layers apart.
struct LineSetting : PlanLayer
{
    explicit LineSetting(int index = 0) : PlanLayer(index) {}
};

// Returns the pointer it was given, so a test can read the path again after a step has edited it
// in place.
PathShape *addTo(CutBuilder &b, PathShape *path, CutSetting *setting)
{
    path->cutSetting = setting;
    b.output.append(path);
    return path;
}

Point2 startOf(const PathShape *p)
{
    // Goes through the first primitive because the first stored vertex need not be where the path
    // begins once a step has rebuilt it. The path must have at least one primitive.
    return p->verts.at(p->prims.at(0).start).pos;
}

// Lengths of the lit pieces of a dashed path, in order.
QVector<float> pieceLengths(const PathShape *p)
{
    // Gaps are not stored as primitives, so they do not show up here. The straight distance
    // between the ends is the true length for line pieces only.
    QVector<float> out;
    for (const PathPrim &prim : p->prims)
        out << (p->verts.at(prim.end).pos - p->verts.at(prim.start).pos).length();
    return out;
}

} // namespace

TEST(CutBuilderFinish, KerfGrowsOuterAndShrinksInnerKeepingDirection)
{
    // The full kerf of 0.2 is applied on each side: an outer square from 0 to 10 grows to -0.2 and
    // 10.2, and an inner one shrinks to 0.2 and 9.8.
    struct Row
    {
        const char *name;
        bool inner;
        float expectedLow, expectedHigh;
    } rows[] = {{"outer", false, -0.2f, 10.2f}, {"inner", true, 0.2f, 9.8f}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LineSetting layer;
        layer.setting.subLayers[0].kerf = 0.2f;
        CutBuilder b;
        PathShape *sq = addTo(b, makeSquare(0, 0, 10), &layer.setting);
        // Both rows use the same square with the same direction, so the flag alone decides which
        // way the outline moves.
        if (row.inner)
            sq->planFlags |= PlanFlag_Inner;
        b.finishKerfAndLeads();
        const Rect2 box = sq->boundingBox();
        EXPECT_NEAR(box.x, row.expectedLow, 0.01f);
        EXPECT_NEAR(box.y, row.expectedLow, 0.01f);
        EXPECT_NEAR(box.right(), row.expectedHigh, 0.01f);
        EXPECT_NEAR(box.top(), row.expectedHigh, 0.01f);
        EXPECT_GT(sq->signedArea(), 0.0f);
        EXPECT_TRUE(sq->isClosedLoop());
        // The corner at the origin moves by 0.2 on both axes, about 0.283 along the diagonal. The
        // wide tolerance allows up to 0.533, which still rules out a start at another corner 10
        // away.
        EXPECT_NEAR((startOf(sq) - Point2(0, 0)).length(), 0.2f * std::sqrt(2.0f), 0.25f);
    }
}

TEST(CutBuilderFinish, KerfOutlineKeepsTheSourcePowerScale)
{
    LineSetting layer;
    layer.setting.subLayers[0].kerf = 0.2f;
    CutBuilder b;
    PathShape source;
    source.powerScale = 0.4f;
    PathShape *sq = addTo(b, makeSquare(0, 0, 10), &layer.setting);
    // The scale is set on the source and not on the square, so the step has to find it through
    // this map.
    b.sourceOf.insert(sq, &source);
    b.finishKerfAndLeads();
    // An empty path would pass the loops below without checking anything.
    ASSERT_FALSE(sq->verts.items().isEmpty());
    for (const PathVertex &v : sq->verts)
        EXPECT_FLOAT_EQ(v.cp1.x, 0.4f);
    // The power scale occupies cp1 of the vertices, so the new outline has to consist of lines.
    for (const PathPrim &prim : sq->prims)
        EXPECT_EQ(prim.kind, PathPrim::Line);
}

TEST(CutBuilderFinish, KerfPutsTheEntryPointBack)
{
    LineSetting layer;
    layer.setting.subLayers[0].kerf = 0.2f;
    CutBuilder b;
    // The entry vertex (index 1) lies in the middle of the bottom edge.
    PathShape *sq = addTo(b, makePolyline({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, true),
                          &layer.setting);
    sq->startV = 1;
    b.finishKerfAndLeads();
    // The offset builds new vertices, so an old index would no longer mean the same point. The
    // entry is now simply where the first primitive starts.
    EXPECT_EQ(sq->startV, -1);
    const Point2 start = startOf(sq);
    // The ideal start (5, -0.2) is 0.2 away from the old entry, which leaves 0.02 of slack.
    EXPECT_LE((start - Point2(5, 0)).length(), 0.22f);
    EXPECT_NEAR(start.y, -0.2f, 0.01f);
    EXPECT_TRUE(sq->isClosedLoop());
}

TEST(CutBuilderFinish, OpenAndFilledPathsGetNoKerf)
{
    // Both layers ask for the same kerf, so what exempts the paths is being open in one case and
    // being a fill in the other.
    LineSetting layer;
    layer.setting.subLayers[0].kerf = 0.2f;
    PlanLayer fill(1);
    fill.setting.subLayers[0].type = 1;
    fill.setting.subLayers[0].kerf = 0.2f;
    CutBuilder b;
    PathShape *open = addTo(b, makePolyline({{0, 0}, {10, 0}}), &layer.setting);
    PathShape *filled = addTo(b, makeSquare(0, 0, 10), &fill.setting);
    b.finishKerfAndLeads();
    EXPECT_EQ(open->prims.size(), 1);
    EXPECT_EQ(filled->boundingBox(), Rect2(0, 0, 10, 10));
}

TEST(CutBuilderFinish, OverlapRemovalDropsTheDuplicate)
{
    LineSetting layer;
    CutBuilder b;
    addTo(b, makeSquare(0, 0, 10), &layer.setting);
    addTo(b, makeSquare(0, 0, 10), &layer.setting);
    // An equal square on a second layer has to survive, because duplicates are dropped within a
    // layer and not across layers.
    LineSetting other(1);
    addTo(b, makeSquare(0, 0, 10), &other.setting);
    // The stage names itself and counts the three line paths.
    ScriptedProgress scripted;
    std::unique_ptr<ProgressReporter> progress = ProgressReporter::create({});
    b.removeOverlaps(progress.get());
    EXPECT_EQ(scripted.record().labels, QStringList{QStringLiteral("Removing overlapping lines...")});
    EXPECT_EQ(scripted.record().lastMaximum, 3);
    ASSERT_EQ(b.output.size(), 2);
    EXPECT_EQ(b.output.at(0)->cutSetting, &layer.setting);
    EXPECT_EQ(b.output.at(1)->cutSetting, &other.setting);
}

TEST(CutBuilderFinish, DotsAndPerforation)
{
    // Perforation of 0.3 on and 0.2 off lights 0 to 0.3 and 0.5 to 0.8; the next piece would begin
    // at the end of the line. Dots at 0.4 begin at 0, 0.4 and 0.8, and dots at 0.04 fit 25 times.
    struct Row
    {
        const char *name;
        bool perforate;
        float perfLen, perfSkip;
        float dotSpacing;
        QVector<float> expected;    // lit lengths along a 1 mm line
    } rows[] = {
        {"perforation", true, 0.3f, 0.2f, 0.0f, {0.3f, 0.3f}},
        {"dots 0.4: on 0.05, off 0.35", false, 0, 0, 0.4f, {0.05f, 0.05f, 0.05f}},
        {"dots 0.04: on 0.02, off 0.02", false, 0, 0, 0.04f, QVector<float>(25, 0.02f)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LineSetting layer;
        SubLayer &m = layer.setting.subLayers[0];
        m.perforate = row.perforate;
        m.perfLen = row.perfLen;
        m.perfSkip = row.perfSkip;
        m.dotMode = row.dotSpacing > 0.0f;
        m.dotSpacing = row.dotSpacing;
        CutBuilder b;
        PathShape *line = addTo(b, makePolyline({{0, 0}, {1, 0}}), &layer.setting);
        EXPECT_TRUE(b.cutTabsAndDots(nullptr));
        const QVector<float> got = pieceLengths(line);
        ASSERT_EQ(got.size(), row.expected.size());
        for (int i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got.at(i), row.expected.at(i), 1e-4f) << i;
    }
    // 0.08: on 0.05, off 0.03; starts at 0, 0.08, 0.16, ...
    LineSetting layer;
    layer.setting.subLayers[0].dotMode = true;
    layer.setting.subLayers[0].dotSpacing = 0.08f;
    CutBuilder b;
    PathShape *line = addTo(b, makePolyline({{0, 0}, {1, 0}}), &layer.setting);
    b.cutTabsAndDots(nullptr);
    // The last dot begins at 12 x 0.08 = 0.96, which makes 13 with the one at 0.
    ASSERT_EQ(line->prims.size(), 13);
    EXPECT_NEAR(line->verts.at(line->prims.at(1).start).pos.x, 0.08f, 1e-4f);
    EXPECT_NEAR(pieceLengths(line).at(0), 0.05f, 1e-5f);
}

TEST(CutBuilderFinish, GalvoRepeatsCopyTheRun)
{
    PlanLayer a(1);
    a.setting.globalRepeat = 3;
    PlanLayer c(2);
    FakeDevice galvo;
    galvo.galvo = true;
    CutBuilder b;
    // The step takes no argument and reads the device from the builder.
    b.device = &galvo;
    PathShape *A = addTo(b, makeSquare(0, 0, 1), &a.setting);
    PathShape *B = addTo(b, makeSquare(5, 0, 1), &a.setting);
    PathShape *C = addTo(b, makeSquare(9, 0, 1), &c.setting);
    b.expandGalvoRepeats();
    // A and B share a layer and are repeated as one run: A B, A B, A B, then C, so 2 x 3 + 1 = 7.
    ASSERT_EQ(b.output.size(), 7);
    EXPECT_EQ(b.output.at(0), A);
    EXPECT_EQ(b.output.at(1), B);
    EXPECT_EQ(b.output.at(2)->boundingBox(), A->boundingBox());
    EXPECT_EQ(b.output.at(3)->boundingBox(), B->boundingBox());
    EXPECT_EQ(b.output.at(4)->boundingBox(), A->boundingBox());
    EXPECT_EQ(b.output.at(5)->boundingBox(), B->boundingBox());
    EXPECT_EQ(b.output.at(6), C);

    // Two passes of one layer have plan settings of their own but are one run.
    PlanLayer twoPasses(3);
    twoPasses.setting.globalRepeat = 2;
    // This is a settings object of its own, so comparing cutSetting pointers would not reveal that
    // both paths come from one layer.
    std::unique_ptr<CutSetting> second(twoPasses.setting.splitSubLayer(0));
    CutBuilder passes;
    passes.device = &galvo;
    PathShape *P0 = addTo(passes, makeSquare(0, 0, 1), &twoPasses.setting);
    PathShape *P1 = addTo(passes, makeSquare(0, 0, 2), second.get());
    passes.expandGalvoRepeats();
    ASSERT_EQ(passes.output.size(), 4);
    // The order is P0 P1 P0 P1. Treated as two runs it would be P0 P0 P1 P1.
    EXPECT_EQ(passes.output.at(2)->boundingBox(), P0->boundingBox());
    EXPECT_EQ(passes.output.at(3)->boundingBox(), P1->boundingBox());

    // Not a galvo: nothing is copied.
    CutBuilder flat;
    FakeDevice laser;
    flat.device = &laser;
    addTo(flat, makeSquare(0, 0, 1), &a.setting);
    flat.expandGalvoRepeats();
    EXPECT_EQ(flat.output.size(), 1);
}

TEST(CutBuilderFinish, FastPauseSplitsLongLines)
{
    LineSetting layer;
    layer.setting.subLayers[0].speed = 100.0f;
    CutBuilder b;
    PathShape *line = addTo(b, makePolyline({{0, 0}, {100, 0}, {105, 0}}), &layer.setting);
    // The vertices added along the line must repeat this value, or the power would change in the
    // middle of the line.
    line->verts.edit()[0].cp1.x = 0.5f;
    // With fastPauseFactor at its default the step leaves the two lines as they are.
    b.subdivideForFastPause();
    EXPECT_EQ(line->prims.size(), 2);
    b.fastPauseFactor = 0.1f;
    b.subdivideForFastPause();
    // Speed 100 times 0.1 allows pieces of 10, so the line of 100 becomes ten and the line of 5
    // stays whole.
    ASSERT_EQ(line->prims.size(), 11);
    for (int i = 0; i < 10; ++i) {
        const PathPrim &p = line->prims.at(i);
        EXPECT_NEAR((line->verts.at(p.end).pos - line->verts.at(p.start).pos).length(), 10.0f, 1e-4f);
        EXPECT_FLOAT_EQ(line->verts.at(p.start).cp1.x, 0.5f);
    }
}

TEST(CutBuilderFinish, LeadInAndOut)
{
    // The cut runs along +x from the origin, so a straight lead of 2 begins at (-2, 0). At 90
    // degrees it begins at (0, -2), and the inner flag flips that to (0, 2).
    struct Row
    {
        const char *name;
        int style;
        float angle;
        bool inner;
        Point2 expectedStart;       // where the lead-in begins
    } rows[] = {
        {"straight on", 0, 0.0f, false, {-2, 0}},
        {"line at 90 degrees", 0, 90.0f, false, {0, -2}},
        {"inner outline turns the other way", 0, 90.0f, true, {0, 2}},
        // A quarter circle of length 2: radius 4 / pi.
        {"arc", 1, 90.0f, false, {-1.2732f, -1.2732f}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LineSetting layer;
        SubLayer &m = layer.setting.subLayers[0];
        m.leadIn = true;
        m.leadLength = 2.0f;
        m.leadAngle = row.angle;
        m.leadStyle = row.style;
        CutBuilder b;
        PathShape *line = addTo(b, makePolyline({{0, 0}, {10, 0}}), &layer.setting);
        if (row.inner)
            line->planFlags |= PlanFlag_Inner;
        b.finishKerfAndLeads();
        const Point2 s = startOf(line);
        EXPECT_NEAR(s.x, row.expectedStart.x, 0.02f);
        EXPECT_NEAR(s.y, row.expectedStart.y, 0.02f);
        // The lead ends where the cut begins, then the cut follows.
        const PathPrim &lastLead = line->prims.at(line->prims.size() - 2);
        EXPECT_EQ(line->verts.at(lastLead.end).pos, Point2(0, 0));
        EXPECT_EQ(line->verts.at(line->prims.items().last().end).pos, Point2(10, 0));
        float length = 0.0f;
        for (int i = 0; i + 1 < line->prims.size(); ++i) {
            const PathPrim &p = line->prims.at(i);
            length += (line->verts.at(p.end).pos - line->verts.at(p.start).pos).length();
        }
        // The arc consists of short chords that add up to slightly less than 2, hence the wider
        // tolerance. One chord from end to end would measure only about 1.80.
        EXPECT_NEAR(length, 2.0f, row.style == 1 ? 0.02f : 1e-4f);
    }

    LineSetting layer;
    layer.setting.subLayers[0].leadOut = true;
    layer.setting.subLayers[0].leadLength = 1.0f;
    CutBuilder b;
    PathShape *line = addTo(b, makePolyline({{0, 0}, {10, 0}}), &layer.setting);
    b.finishKerfAndLeads();
    // No lead-in is set, so the lead-out adds one primitive to the cut and carries it straight on
    // from 10 to 11.
    ASSERT_EQ(line->prims.size(), 2);
    EXPECT_EQ(line->verts.at(line->prims.items().last().end).pos, Point2(11, 0));
}
