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
    for (float mm : {0.0f, 0.1f, 3.0f, 50.0f, 1234.5f}) {
        EXPECT_NEAR(distanceStored(distanceShown(mm)), mm, mm * 1e-6f + 1e-6f);
        EXPECT_NEAR(lineIntervalStored(lineIntervalShown(mm)), mm, mm * 1e-6f + 1e-6f);
    }
    for (float speed : {0.02f, 30.0f, 15000.0f})
        EXPECT_NEAR(speedStored(speedShown(speed)), speed, speed * 1e-6f);
}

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
    const struct { double kHz; int hz; } rows[] = {
        {20.0, 20000}, {20.0004, 20000}, {20.0006, 20001}, {0.0, 0}, {-5.0, 0}, {1e12, 2147483647},
    };
    for (const auto &r : rows)
        EXPECT_EQ(frequencyStored(r.kHz), r.hz) << r.kHz;
}

TEST(CutSettingUnits, WholeNumberBoxesTruncateTowardZero)
{
    EXPECT_EQ(wholeNumberShown(45.9f), 45);
    EXPECT_EQ(wholeNumberShown(-45.9f), -45);
    EXPECT_EQ(wholeNumberShown(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_FLOAT_EQ(wholeNumberStored(254), 254.0f);
}

// A layer may hold image modes 10 to 12 that the box of ten modes cannot show; storing the
// box's index -1 gave a dither mode of -1, an image that renders as nothing.
TEST(CutSettingUnits, AModeTheBoxCannotShowIsKept)
{
    const struct { int box, stored, expected; } rows[] = {
        {-1, 10, 10}, {-1, 11, 11}, {-1, 12, 12}, {3, 12, 3}, {9, 4, 9}, {-1, -1, 0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ditherModeStored(r.box, r.stored), r.expected) << r.box << " " << r.stored;
}
