/*
 * Checks the conversions between stored layer values and the numbers shown in the dialog's boxes,
 * in both directions. The display unit is global state that the conversions read, so the
 * parameterised fixture sets it around each case and the interval test sets it itself. The later
 * tables cover the way back from a box to the layer: rounding, capping, and keeping the stored
 * number when the box was not touched.
 */
#include "CutSettingUnits.h"

#include "DisplayUnits.h"

#include <gtest/gtest.h>

using namespace CutSettingUnits;

namespace {

// Each case in one of the six display units, put back to millimetres after.
class UnitsTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override { SetDisplayUnits(GetParam()); }
    void TearDown() override { SetDisplayUnits(0); }
};

} // namespace

TEST_P(UnitsTest, StoredValuesComeBackUnchanged)
{
    // The tolerance has a relative part for float rounding and a fixed part, without which 0 mm
    // would have to match exactly.
    for (float mm : {0.0f, 0.1f, 3.0f, 50.0f, 1234.5f}) {
        EXPECT_NEAR(distanceStored(distanceShown(mm)), mm, mm * 1e-6f + 1e-6f);
        EXPECT_NEAR(lineIntervalStored(lineIntervalShown(mm)), mm, mm * 1e-6f + 1e-6f);
    }
    for (float speed : {0.02f, 30.0f, 15000.0f})
        EXPECT_NEAR(speedStored(speedShown(speed)), speed, speed * 1e-6f);
}

// Range() leaves out its end, so the cases run with units 0 to 5.
INSTANTIATE_TEST_SUITE_P(DisplayUnits, UnitsTest, testing::Range(0, 6));

TEST(CutSettingUnits, IntervalInEachDisplayUnit)
{
    // Units 4 and 5 keep the interval box in millimetres beside inch lengths.
    const struct { int units; float shown; } rows[] = {
        {0, 0.1f}, {1, 0.1f}, {2, 0.1f / 25.4f}, {3, 0.1f / 25.4f}, {4, 0.1f}, {5, 0.1f},
    };
    for (const auto &r : rows) {
        SetDisplayUnits(r.units);
        EXPECT_NEAR(lineIntervalShown(0.1f), r.shown, 1e-7f) << r.units;
        // 254 lines per inch is 25.4 / 254 = 0.1 mm, so the expected column serves both calls.
        EXPECT_NEAR(imageIntervalShown(254.0f), r.shown, 1e-7f) << r.units;
    }
    SetDisplayUnits(3);
    EXPECT_NEAR(lineIntervalShown(0.1f), 0.003937f, 1e-6f);
    SetDisplayUnits(0);
    EXPECT_FLOAT_EQ(linesPerInch(0.1f), 254.0f);
    EXPECT_FLOAT_EQ(linesPerInch(0.0f), 0.0f) << "no division by zero";
    EXPECT_FLOAT_EQ(imageIntervalShown(0.0f), 0.0f);
}

TEST(CutSettingUnits, FrequencyShowsKilohertzAndStoresWholeHertz)
{
    EXPECT_DOUBLE_EQ(frequencyShown(20000), 20.0);
    // Rounding is to the nearest hertz: 20.0004 kHz is 20000.4 Hz and gives 20000, 20.0006 kHz
    // gives 20001. Negative input ends at 0 and too large input at the greatest int.
    const struct { double kHz; int hz; } rows[] = {
        {20.0, 20000}, {20.0004, 20000}, {20.0006, 20001}, {0.0, 0}, {-5.0, 0}, {1e12, 2147483647},
    };
    for (const auto &r : rows)
        EXPECT_EQ(frequencyStored(r.kHz), r.hz) << r.kHz;
}

TEST(CutSettingUnits, WholeNumberBoxesTruncateTowardZero)
{
    EXPECT_EQ(wholeNumberShown(45.9f), 45);
    // Rounding down would give -46 here. NaN needs its own answer, because C++ does not define its
    // conversion to int.
    EXPECT_EQ(wholeNumberShown(-45.9f), -45);
    EXPECT_EQ(wholeNumberShown(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_FLOAT_EQ(wholeNumberStored(254), 254.0f);
}

// A layer may hold image modes 10 to 12 that the box of ten modes cannot show; storing the
// box's index -1 gave a dither mode of -1, an image that renders as nothing.
TEST(CutSettingUnits, AModeTheBoxCannotShowIsKept)
{
    // A box index of 0 or more wins over the stored mode, as in {3, 12, 3}. With -1 the stored
    // mode stays, unless it is -1 as well; then mode 0 is used.
    const struct { int box, stored, expected; } rows[] = {
        {-1, 10, 10}, {-1, 11, 11}, {-1, 12, 12}, {3, 12, 3}, {9, 4, 9}, {-1, -1, 0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ditherModeStored(r.box, r.stored), r.expected) << r.box << " " << r.stored;
}

// An untouched box gives back the stored value exactly; a changed one its value / scale.
TEST(CutSettingUnits, AnUntouchedBoxKeepsTheStoredValue)
{
    const double inch = 1.0 / 25.4;
    const double inMin = 60.0 / 25.4;
    // Worked case: 37.5 times 60 / 25.4 is 88.58, shown as 88.6. Converting 88.6 back would give
    // 37.507, so the shown number is compared with what the stored one would show, and a match
    // returns 37.5 itself. The range matters too: a stored 20000 shows as 15000 and must survive.
    const struct { const char *name; double shown, stored, scale; int decimals; double min, max, expected; } rows[] = {
        {"mm, as loaded", 37.5, 37.5, 1.0, 2, 0.02, 15000, 37.5},
        {"in/min rounded to one decimal", 88.6, 37.5, inMin, 1, 0.02 * inMin, 15000 * inMin, 37.5},
        {"in/min changed", 88.7, 37.5, inMin, 1, 0.02 * inMin, 15000 * inMin, 88.7 / inMin},
        {"inch interval", 0.003937, 0.1, inch, 6, 0.01 * inch, 100 * inch, 0.1},
        {"inch interval changed", 0.004, 0.1, inch, 6, 0.01 * inch, 100 * inch, 0.004 / inch},
        {"stored above the range", 15000, 20000, 1.0, 2, 0.02, 15000, 20000},
        {"lowered from a clamped value", 14000, 20000, 1.0, 2, 0.02, 15000, 14000},
        {"one step of the last digit", 37.51, 37.5, 1.0, 2, 0.02, 15000, 37.51},
    };
    for (const auto &r : rows)
        EXPECT_NEAR(keptDecimal(r.shown, r.stored, r.scale, r.decimals, r.min, r.max), r.expected, 1e-9) << r.name;

    EXPECT_FLOAT_EQ(keptWhole(45, 45.5f, -180, 180), 45.5f) << "the truncated angle was not touched";
    EXPECT_FLOAT_EQ(keptWhole(46, 45.5f, -180, 180), 46.0f);
    // 270 is shown as 180, the box's limit, so an unchanged 180 still means 270.
    EXPECT_FLOAT_EQ(keptWhole(180, 270.0f, -180, 180), 270.0f);
    // 12345 Hz is 12.345 kHz, which two decimals show as 12.35. Converting that back would store
    // 12350.
    EXPECT_EQ(keptFrequency(12.35, 12345, 2, 0.1, 4000), 12345) << "a two-decimal kHz box";
    EXPECT_EQ(keptFrequency(12.4, 12345, 2, 0.1, 4000), 12400);
    EXPECT_EQ(keptFrequency(20.0, 20000, 3, 0.1, 100), 20000);
}
