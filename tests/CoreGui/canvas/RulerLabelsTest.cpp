#include "RulerLabels.h"

#include <gtest/gtest.h>

// Ticks 50 px apart carry labels up to 42 px wide (8 px gap); wider ones skip to every second,
// fourth, … tick.
TEST(RulerLabels, LabelsSkipTicksByTheirWidth)
{
    const struct
    {
        double tick, label;
        int every;
    } rows[] = {
        {50.0, 30.0, 1}, {50.0, 42.0, 1}, {50.0, 42.5, 2}, {50.0, 92.0, 2}, {50.0, 93.0, 4},
        {100.0, 36.0, 1}, {25.0, 36.0, 2}, {10.0, 36.0, 8},
        // Nothing sensible to space: every tick, as before.
        {0.0, 36.0, 1}, {-5.0, 36.0, 1},
    };
    for (const auto &r : rows)
        EXPECT_EQ(RulerLabels::every(r.tick, r.label), r.every) << r.tick << " " << r.label;
}

TEST(RulerLabels, LabelledTicksAreRoundMultiples)
{
    EXPECT_TRUE(RulerLabels::labelled(7, 1));
    EXPECT_TRUE(RulerLabels::labelled(8, 4));
    EXPECT_TRUE(RulerLabels::labelled(-8, 4));
    EXPECT_TRUE(RulerLabels::labelled(0, 4));
    EXPECT_FALSE(RulerLabels::labelled(6, 4));
    EXPECT_FALSE(RulerLabels::labelled(-6, 4));
}

// A side ruler's label 14 px high on a 600 px ruler with 20 px bands at each end.
TEST(RulerLabels, SideLabelsKeepOutOfTheCorners)
{
    EXPECT_FALSE(RulerLabels::clearOfEnds(10.0, 14.0, 600.0, 20.0));
    EXPECT_FALSE(RulerLabels::clearOfEnds(26.9, 14.0, 600.0, 20.0));
    EXPECT_TRUE(RulerLabels::clearOfEnds(27.0, 14.0, 600.0, 20.0));
    EXPECT_TRUE(RulerLabels::clearOfEnds(573.0, 14.0, 600.0, 20.0));
    EXPECT_FALSE(RulerLabels::clearOfEnds(573.1, 14.0, 600.0, 20.0));
}
