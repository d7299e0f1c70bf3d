/*
 * Checks that limits and step are converted from millimetres to the selected units; each test
 * chooses units before setup and puts the shared selection back to 0 afterwards.
 */
#include "DisplayUnitsSpinBox.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayUnitsSpinBox, DistanceBoxUnderInches)
{
    SetDisplayUnits(2);
    QDoubleSpinBox box;
    SetupDistanceSpinBox(&box, 0.0f, 1000.0f, 1.0f, 2);
    EXPECT_EQ(box.decimals(), 4);
    EXPECT_NEAR(box.minimum(), 0.0, 1e-9);
    EXPECT_NEAR(box.maximum(), 39.37008, 1e-4);
    EXPECT_NEAR(box.singleStep(), 0.03937008, 1e-6);
    SetDisplayUnits(0);
}

// 500 mm/s x 60 is 30000 mm/min, and two requested digits shrink to none.
TEST(DisplayUnitsSpinBox, SpeedBoxUnderMmPerMinute)
{
    SetDisplayUnits(1);
    QDoubleSpinBox box;
    SetupSpeedSpinBox(&box, 1.0f, 500.0f, 10.0f, 2);
    EXPECT_EQ(box.decimals(), 0);
    EXPECT_DOUBLE_EQ(box.minimum(), 60.0);
    EXPECT_DOUBLE_EQ(box.maximum(), 30000.0);
    EXPECT_DOUBLE_EQ(box.singleStep(), 600.0);
    SetDisplayUnits(0);
}

} // namespace
