// Slicing a planned job for a galvo rotary: step positions, wrapping, and the two slicing modes.
#include "RotarySlicing.h"

#include "GeometryFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Ø50 mm chuck, 5000 steps a turn, on a 110 mm square bed.
RotarySlicing slicing(bool byShapes = false)
{
    // Only inputs are set here. Tests change single fields and then call computeParameters() or
    // buildSlices(), so that the derived values follow the changes.
    RotarySlicing s;
    s.settings.diameterMm = 50.0f;
    s.settings.stepsPerRotation = 5000.0f;
    s.settings.splitByShape = byShapes;
    s.settings.splitSizeMm = 5.0f;
    s.settings.splitOverlapMm = 0.0f;
    // Counts in by-shape mode only: a shape up to this width stays whole, a wider one is cut into
    // pieces of the split size.
    s.settings.maxShapeSizeMm = 20.0f;
    s.bedWidth = 110.0f;
    s.bedHeight = 110.0f;
    return s;
}

PathShape *line(float x1, float x2, int key, float y = 50.0f)
{
    PathShape *p = newLine({x1, y}, {x2, y});
    // The key is the shape's order group: shapes with the same key are sliced together, different
    // keys one after the other.
    p->plannerKey = key;
    return p;
}

// A slice owns the clipped shapes it holds, so they have to be released before the vector is
// refilled or dropped. The source shapes stay with OwnedShapes.
void releaseAll(QVector<RotarySlice> &slices)
{
    for (RotarySlice &s : slices)
        s.release();
}

} // namespace

TEST(RotarySlicing, SlicePositionByCase)
{
    // circumference 50 × 3.1415927 = 157.0796; 10 mm is 318.3 steps, truncated to 318;
    // 318 steps reach 318 × 157.0796 / 5000 = 9.99026 mm.
    struct Case
    {
        const char *name;
        bool reverse;
        int jog;
        float centre;
        int steps;
        float offset;
    } cases[] = {
        {"forward", false, 0, 10.0f, 318, -0.0097f},
        {"reverse negates before the zero", true, 100, 10.0f, -218, -0.0097f},
        {"negative centre truncates toward zero", false, 0, -10.0f, -318, 0.0097f},
        {"wraps past a whole wrap", false, 130000, 10.0f, 318, -0.0097f},
        {"wraps below minus a wrap", true, -129900, 10.0f, -218, -0.0097f},
        {"a full wrap comes back to zero", false, 129682, 10.0f, 0, -0.0097f},
    };
    // The order is reverse, add the jog, wrap. Reversed with jog 100: −318 + 100 = −218. With jog
    // 130000: 130318 − 130000 = 318. Reversed with jog −129900: −130218 + 130000 = −218. With jog
    // 129682 the sum is exactly 130000, which must become 0.
    for (const Case &c : cases) {
        RotarySlicing s = slicing();
        s.settings.reverse = c.reverse;
        s.jogSteps = c.jog;
        // Has to come before computeSlicePosition(), which uses the wrap and step length worked
        // out here; no shapes are needed for those.
        s.computeParameters({});
        EXPECT_EQ(s.wrapModulus, 130000) << c.name;
        RotarySlice slice;
        slice.from = c.centre - 1.0f;
        slice.to = c.centre + 1.0f;
        s.computeSlicePosition(slice);
        EXPECT_FLOAT_EQ(slice.centre, c.centre) << c.name;
        EXPECT_EQ(slice.steps, c.steps) << c.name;
        // The offset is the reachable centre minus the wanted one, 9.99026 − 10 = −0.0097.
        // Truncation pulls toward zero, so it turns positive for a negative centre; reverse, jog
        // and wrap leave it alone.
        EXPECT_NEAR(slice.offset, c.offset, 0.00005f) << c.name;
        EXPECT_NEAR(slice.actual, c.centre + c.offset, 0.00005f) << c.name;
    }
}

TEST(RotarySlicing, ParametersByCase)
{
    struct Case
    {
        const char *name;
        bool chuck;
        float steps;
        float diameter;
        float split;
        // A whole number of turns, so wrapping never changes the angle of the workpiece: 26 × 5000
        // = 130000 and 655 × 200 = 131000.
        int wrap;
        // The split size, but never less than one motor step, since the axis cannot advance by
        // less.
        float effective;
    } cases[] = {
        // 131072 / 5000 = 26.2 → 26 turns.
        {"chuck", true, 5000.0f, 50.0f, 5.0f, 130000, 5.0f},
        {"roller", false, 5000.0f, 80.0f, 5.0f, 130000, 5.0f},
        // one step of 200 on Ø50 is 0.7854 mm, longer than the split; 131072 / 200 = 655.36.
        {"split below one step", true, 200.0f, 50.0f, 0.5f, 131000, 0.785398f},
        // more steps than 131072 · 2: k rounds to 0 and becomes 1.
        {"one turn beyond the wrap", true, 300000.0f, 50.0f, 5.0f, 300000, 5.0f},
    };
    for (const Case &c : cases) {
        RotarySlicing s = slicing();
        s.settings.isChuck = c.chuck;
        s.settings.stepsPerRotation = c.steps;
        s.settings.diameterMm = c.diameter;
        s.settings.splitSizeMm = c.split;
        s.computeParameters({});
        EXPECT_EQ(s.wrapModulus, c.wrap) << c.name;
        EXPECT_NEAR(s.effectiveSplit, c.effective, 0.00001f) << c.name;
        // Half the 110 mm bed, the distance from its edge to the zero of the slice positions.
        EXPECT_FLOAT_EQ(s.halfWorkArea, 55.0f) << c.name;
    }
}

TEST(RotarySlicing, ZeroStepsOrDiameterGiveFiniteSlices)
{
    // Each pass zeroes one of the two: no steps on a Ø50 part, then 5000 steps on a part without
    // diameter. Dividing by the zero circumference would give a value that has no valid conversion
    // to int.
    for (float steps : {0.0f, 5000.0f}) {
        RotarySlicing s = slicing();
        s.settings.stepsPerRotation = steps;
        s.settings.diameterMm = steps > 0.0f ? 0.0f : 50.0f;
        s.jogSteps = 7;
        OwnedShapes shapes;
        shapes.add(line(50.0f, 62.0f, 1));
        QVector<RotarySlice> slices = s.buildSlices(shapes.list);
        ASSERT_FALSE(slices.isEmpty());
        // No distance can be turned into steps, so the slice adds 0 and stays at the jogged 7.
        EXPECT_EQ(slices.first().steps, 7);
        releaseAll(slices);
    }
}

TEST(RotarySlicing, BySlicesCutsTheDesignIntoSplitLengths)
{
    // A 12 mm line from x 50: bounds 49.975 … 62.025, 12.05 long → ceil(12.05 / 5) = 3 slices,
    // starting at 49.975 − 55 = −5.025.
    RotarySlicing s = slicing();
    OwnedShapes shapes;
    shapes.add(line(50.0f, 62.0f, 1));
    QVector<RotarySlice> slices = s.buildSlices(shapes.list);
    ASSERT_EQ(slices.size(), 3);
    EXPECT_NEAR(slices[0].from, -5.025f, 0.0001f);
    EXPECT_NEAR(slices[0].to, -0.025f, 0.0001f);
    // −5.025 + 2 × 5 = 4.975. Slices keep the full split length, so the last one may reach past
    // the line's end at 7.025.
    EXPECT_NEAR(slices[2].from, 4.975f, 0.0001f);
    for (const RotarySlice &slice : slices) {
        EXPECT_EQ(slice.shapes.size(), 1);
        // Every shape in the slice is a clipped copy it owns. If the source shape were listed
        // here, release() and OwnedShapes would both lay claim to it.
        EXPECT_EQ(slice.owned, slice.shapes);
        EXPECT_NE(slice.shapes.first(), shapes.list.first());
    }
    releaseAll(slices);
}

TEST(RotarySlicing, BySlicesDropsEmptyClipsAndSlicesEachOrderGroup)
{
    // Two lines 80 mm apart: 17 slices cover the bounds, only the two that touch a line stay.
    RotarySlicing s = slicing();
    OwnedShapes same;
    same.add(line(10.0f, 12.0f, 1));
    same.add(line(90.0f, 92.0f, 1));
    QVector<RotarySlice> slices = s.buildSlices(same.list);
    // The bounds run from 9.975 to 92.025, and 82.05 / 5 rounds up to 17. Only the first slice,
    // from 9.975, and the last, from 89.975, meet a line.
    EXPECT_EQ(slices.size(), 2);
    releaseAll(slices);

    // Different order groups are sliced one after the other, in planned order.
    OwnedShapes groups;
    groups.add(line(90.0f, 92.0f, 1));
    groups.add(line(10.0f, 12.0f, 2));
    slices = s.buildSlices(groups.list);
    ASSERT_EQ(slices.size(), 2);
    // Group 1 lies at x 90 and still comes first; sorting by position would turn the two around.
    EXPECT_GT(slices[0].centre, slices[1].centre);
    releaseAll(slices);

    // Nothing that clips: no slices.
    OwnedShapes none;
    slices = s.buildSlices(none.list);
    // An empty list gives an empty result, so there is nothing to release.
    EXPECT_TRUE(slices.isEmpty());
}

TEST(RotarySlicing, ByShapesByCase)
{
    struct Case
    {
        const char *name;
        bool wholeSlice;
        QVector<QVector<float>> lines;  // x1, x2, order group
        int slices;
        // One count per slice, in order, despite the name.
        QVector<int> firstShapes;       // shapes per slice
        bool sorted;
    } cases[] = {
        {"narrower than the maximum stays whole", false, {{60, 75, 1}}, 1, {1}, true},
        // 30 mm wide, split 5: ceil(30 / 5) = 6 pieces.
        {"wider than the maximum is split", false, {{10, 40, 1}}, 6, {1, 1, 1, 1, 1, 1}, true},
        {"nested slices merge", false, {{60, 70, 1}, {62, 64, 1}}, 1, {2}, true},
        {"sorted by centre", false, {{80, 82, 1}, {60, 62, 1}, {70, 72, 1}}, 3, {1, 1, 1}, true},
        {"whole slice keeps planned order", true, {{80, 82, 1}, {60, 62, 2}, {70, 72, 3}}, 3, {1, 1, 1}, false},
        // Same span in two order groups: the same step position, one slice.
        {"equal positions across groups merge", false, {{60, 62, 1}, {60, 62, 2}}, 1, {2}, true},
    };
    for (const Case &c : cases) {
        RotarySlicing s = slicing(true);
        // With whole slices on, the planned order decides; otherwise the slices are sorted by
        // centre.
        s.settings.runWholeSlice = c.wholeSlice;
        OwnedShapes shapes;
        for (const QVector<float> &l : c.lines)
            shapes.add(line(l[0], l[1], int(l[2]), 40.0f + float(shapes.list.size())));
        QVector<RotarySlice> slices = s.buildSlices(shapes.list);
        ASSERT_EQ(slices.size(), c.slices) << c.name;
        for (int i = 0; i < slices.size(); ++i) {
            EXPECT_EQ(slices[i].shapes.size(), c.firstShapes.value(i)) << c.name << " slice " << i;
            if (i > 0 && c.sorted)
                EXPECT_LE(slices[i - 1].centre, slices[i].centre) << c.name;
        }
        // The line at 80 … 82 has its centre at 81 − 55 = 26 and stays ahead of the one at 61 − 55
        // = 6.
        if (!c.sorted)
            EXPECT_GT(slices[0].centre, slices[1].centre) << c.name;
        releaseAll(slices);
    }
}

TEST(RotarySlicing, SplitPiecesAreWidenedByHalfTheOverlap)
{
    // 10 … 40 on a 110 mm bed is −45 … −15; six 5 mm pieces, each 0.05 wider at both ends.
    RotarySlicing s = slicing(true);
    s.settings.splitOverlapMm = 0.1f;
    OwnedShapes shapes;
    shapes.add(line(10.0f, 40.0f, 1));
    QVector<RotarySlice> slices = s.buildSlices(shapes.list);
    // The width is taken from the path itself. The 0.025 mm margin that the bounds carry when
    // slicing the whole design would make it 30.05 and give a seventh piece.
    ASSERT_EQ(slices.size(), 6);
    EXPECT_NEAR(slices[0].from, -45.05f, 0.0001f);
    // The piece ends at −40, widened by 0.1 / 2 to −39.95; the next one starts at −40.05, so
    // neighbours share the full 0.1 mm.
    EXPECT_NEAR(slices[0].to, -39.95f, 0.0001f);
    EXPECT_NEAR(slices[5].to, -14.95f, 0.0001f);
    for (const RotarySlice &slice : slices)
        EXPECT_EQ(slice.owned, slice.shapes);
    releaseAll(slices);
}

TEST(RotarySlicing, SliceJobCentreMarksTheReachableCentreAtTheOutputCentre)
{
    // Centre 10 reaches 9.9903: 55 + 9.9903 + (55 − 55) on X, the bed's middle on Y.
    struct Case
    {
        int axis;
        // The shift is the bed's middle minus this value: at 55 nothing is added, at 0 it adds 55,
        // giving 55 + 9.9903 + 55 = 119.9903.
        float outputCentre;
        Point2 expected;
    } cases[] = {
        {0, 55.0f, {64.9903f, 55.0f}},
        {1, 55.0f, {55.0f, 64.9903f}},
        {0, 0.0f, {119.9903f, 55.0f}},
    };
    for (const Case &c : cases) {
        RotarySlicing s = slicing();
        // Picks the coordinate that follows the slice; the other one stays at 55.
        s.settings.axis = c.axis;
        s.computeParameters({});
        RotarySlice slice;
        slice.from = 9.0f;
        slice.to = 11.0f;
        s.computeSlicePosition(slice);
        // Uses the reachable centre, not the wanted 10, so the job lands where the motor really
        // stops.
        const Point2 centre = s.sliceJobCentre(slice, c.outputCentre);
        EXPECT_NEAR(centre.x, c.expected.x, 0.0001f) << c.axis << " " << c.outputCentre;
        EXPECT_NEAR(centre.y, c.expected.y, 0.0001f) << c.axis << " " << c.outputCentre;
    }
}
