// The defaults of a new galvo rotary set-up.
#include "RotarySettings.h"

#include <gtest/gtest.h>

TEST(RotarySettings, DefaultsOfANewDevice)
{
    // Being const with no initialiser, this compiles only if the class supplies its own defaults,
    // by member initialisers or a constructor.
    const RotarySettings s;
    // Values are widened to double so that one table holds flags and numbers alike; true becomes
    // 1. A field without a row here is not checked.
    const struct {
        const char *field;
        double value;
        double expected;
    } rows[] = {
        {"axis", double(s.axis), 0},
        {"stepsPerRotation", double(s.stepsPerRotation), 5000},
        {"minSpeed", double(s.minSpeed), 500},
        {"maxSpeed", double(s.maxSpeed), 3000},
        {"accelTime", double(s.accelTime), 100},
        {"returnSpeed", double(s.returnSpeed), 3000},
        {"homeSpeed", double(s.homeSpeed), 500},
        {"homeTimeout", double(s.homeTimeout), 10},
        {"isRotary", double(s.isRotary), 1},
        {"reverse", double(s.reverse), 0},
        {"returnToStart", double(s.returnToStart), 1},
        {"diameterMm", double(s.diameterMm), 50},
        {"objectDiameterMm", double(s.objectDiameterMm), 50},
        {"isChuck", double(s.isChuck), 1},
        {"splitByShape", double(s.splitByShape), 0},
        {"runWholeSlice", double(s.runWholeSlice), 0},
        {"splitSizeMm", double(s.splitSizeMm), 5.0},
        {"splitOverlapMm", double(s.splitOverlapMm), 0.1},
        {"maxShapeSizeMm", double(s.maxShapeSizeMm), 20.0},
        {"outputCenter", double(s.outputCenter), -1.0},
    };
    // The tolerance absorbs float rounding: 0.1 held as a float differs by about 1.5e-9 once
    // widened.
    for (const auto &r : rows)
        EXPECT_NEAR(r.value, r.expected, 1e-6) << r.field;
}
