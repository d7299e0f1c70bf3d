/*
 * Checks the program-wide unit selection: SetDisplayUnits changes shared scales and labels, and
 * the conversion and decimals functions then work from that choice. Tables give the expected
 * values for each index, and loops over all six indexes check that values survive being shown and
 * read back. Because the selection outlives a test, the tests run on a fixture that resets it.
 */
#include "DisplayUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Puts the program-wide selection back so tests do not leak units into each other.
class DisplayUnitsTest : public ::testing::Test
{
protected:
    void TearDown() override { SetDisplayUnits(0); }
};

// One row of expected results for SetDisplayUnits(index). The scales are factors from millimetres,
// or millimetres per second, to the shown unit.
struct UnitCase
{
    int index;
    float distanceScale;
    float speedScale;
    const char *distanceLabel;
    const char *speedLabel;
    const char *speedShortLabel;
};

// Distance and speed units vary separately: 4 and 5 pair inches with millimetre speeds. For index
// 3 the speed factor is 60 / 25.4, about 2.362.
const UnitCase kUnitCases[] = {
    {0, 1.0f, 1.0f, "mm", "mm/sec", "mm/s"},
    {1, 1.0f, 60.0f, "mm", "mm/min", "mm/m"},
    {2, float(1 / 25.4), float(1 / 25.4), "in", "in/sec", "in/s"},
    {3, float(1 / 25.4), float(60 / 25.4), "in", "in/min", "in/m"},
    {4, float(1 / 25.4), 1.0f, "in", "mm/sec", "mm/s"},
    {5, float(1 / 25.4), 60.0f, "in", "mm/min", "mm/m"},
};

TEST_F(DisplayUnitsTest, EachIndexSetsScalesAndLabels)
{
    for (const UnitCase &c : kUnitCases) {
        SCOPED_TRACE(c.index);
        SetDisplayUnits(c.index);
        EXPECT_EQ(DisplayUnitsIndex, c.index);
        EXPECT_FLOAT_EQ(DistanceScale, c.distanceScale);
        EXPECT_FLOAT_EQ(SpeedScale, c.speedScale);
        EXPECT_EQ(DistanceUnitLabel, QLatin1String(c.distanceLabel));
        EXPECT_EQ(SpeedUnitLabel, QLatin1String(c.speedLabel));
        EXPECT_EQ(SpeedUnitShortLabel, QLatin1String(c.speedShortLabel));
    }
}

// Starts from 3, where no scale is 1, so a fall back to millimetres would show. The value 6 is the
// first index past the table.
TEST_F(DisplayUnitsTest, UnknownIndexIsStoredButChangesNothingElse)
{
    SetDisplayUnits(3);
    for (int bad : {7, -1, 6}) {
        SetDisplayUnits(bad);
        EXPECT_EQ(DisplayUnitsIndex, bad);
        EXPECT_FLOAT_EQ(DistanceScale, float(1 / 25.4));
        EXPECT_FLOAT_EQ(SpeedScale, float(60 / 25.4));
        EXPECT_EQ(DistanceUnitLabel, QLatin1String("in"));
        EXPECT_EQ(SpeedUnitLabel, QLatin1String("in/min"));
    }
}

// The second choice must replace the scales rather than multiply onto those of the first, and the
// comparison is exact.
TEST_F(DisplayUnitsTest, SwitchFromMmPerMinuteToInchPerMinute)
{
    SetDisplayUnits(1);
    EXPECT_EQ(DistanceScale, 1.0f);
    EXPECT_EQ(SpeedScale, 60.0f);
    SetDisplayUnits(3);
    EXPECT_EQ(DistanceScale, float(1.0 / 25.4));
    EXPECT_EQ(SpeedScale, float(60.0 / 25.4));
}

// Decimals for 0..3 requested digits under each unit.
TEST_F(DisplayUnitsTest, SpinBoxDecimalsFollowTheUnits)
{
    struct Row
    {
        int units;
        bool speed;
        int decimals[4];
    };
    // Inches add two digits, mm/min takes two away, in/s adds one and in/min takes one away, with
    // zero as the floor: 1 requested digit in mm/min gives 0, not -1.
    const Row rows[] = {
        {0, false, {0, 1, 2, 3}}, // mm
        {2, false, {2, 3, 4, 5}}, // in
        {0, true, {0, 1, 2, 3}},  // mm/s
        {1, true, {0, 0, 0, 1}},  // mm/min
        {2, true, {1, 2, 3, 4}},  // in/s
        {3, true, {0, 0, 1, 2}},  // in/min
    };
    for (const Row &r : rows) {
        SetDisplayUnits(r.units);
        for (int digits = 0; digits < 4; ++digits) {
            SCOPED_TRACE(testing::Message() << "units " << r.units << " speed " << r.speed
                                            << " digits " << digits);
            EXPECT_EQ(r.speed ? SpeedDecimals(digits) : DistanceDecimals(digits), r.decimals[digits]);
        }
    }
}

// A value shown and typed back in every unit comes back within the shown precision.
TEST_F(DisplayUnitsTest, ConversionsRoundTrip)
{
    const float lengthsMm[] = {0.0f, 0.025f, 1.0f, 25.4f, 123.456f, 1000.0f, -37.5f};
    const float speedsMmS[] = {0.5f, 1.0f, 16.6667f, 100.0f, 400.0f};
    for (int units = 0; units < 6; ++units) {
        SetDisplayUnits(units);
        for (float mm : lengthsMm) {
            const float shown = ToDisplayDistance(mm);
            // The tolerance grows with the value above 1 and stays at 0.0001 below it, since float
            // error is relative to size.
            EXPECT_NEAR(FromDisplayDistance(shown), mm, 1e-4f * std::max(1.0f, std::fabs(mm)));
        }
        for (float s : speedsMmS) {
            const float shown = ToDisplaySpeed(s);
            EXPECT_NEAR(FromDisplaySpeed(shown), s, 1e-4f * std::max(1.0f, s));
        }
    }
    // A round trip would also pass with a wrong scale, as the error cancels out. These two fixed
    // points, 25.4 mm as 1 in and 25.4 mm/min as 1 in/min, pin the scales themselves.
    SetDisplayUnits(2);
    EXPECT_NEAR(ToDisplayDistance(25.4f), 1.0f, 1e-6f);
    SetDisplayUnits(3);
    EXPECT_NEAR(ToDisplaySpeed(25.4f / 60.0f), 1.0f, 1e-6f);
}

// Rounds halves away from zero: 1.27 at one decimal becomes 12.7, then 13, then 1.3.
double roundTo(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// A length typed with the decimals its box shows comes back to the millimetres it was shown
// from, at the requested digits; a speed comes back within half a shown step.
TEST_F(DisplayUnitsTest, ShownValuesRoundTripAtTheBoxPrecision)
{
    const double lengthsMm[] = {0.0, 0.05, 1.27, 12.34, 123.45, 987.654, 1000.0};
    const double speedsMmS[] = {0.5, 16.675, 33.33, 100.0, 412.5};
    for (int units = 0; units < 6; ++units) {
        SetDisplayUnits(units);
        for (int digits = 0; digits < 4; ++digits) {
            SCOPED_TRACE(testing::Message() << "units " << units << " digits " << digits);
            for (double mm : lengthsMm) {
                // The length is first cut to the requested digits, since finer detail cannot be
                // expected back. With inches and 0 digits, 1000 mm shows as 39.37 in, which is
                // 999.998 mm and rounds to 1000 again.
                const double value = roundTo(mm, digits);
                const double shown = roundTo(value * DistanceScale, DistanceDecimals(digits));
                EXPECT_NEAR(roundTo(shown / DistanceScale, digits), value, 1e-9) << mm;
            }
            for (double speed : speedsMmS) {
                const int decimals = SpeedDecimals(digits);
                const double shown = roundTo(speed * SpeedScale, decimals);
                // In mm/min with 2 digits, 16.675 mm/s is 1000.5, halfway between two whole steps,
                // so it comes back off by 0.5 / 60 = 0.0083, right at the limit. The extra 1e-6
                // covers floating-point error.
                EXPECT_LE(std::fabs(shown / SpeedScale - speed), 0.5 * std::pow(10.0, -decimals) / SpeedScale + 1e-6)
                    << speed;
            }
        }
    }
}

} // namespace
