#pragma once

// One calibration point: where it was meant to be and where it was measured, mm. Stored in
// calibration files as four little-endian floats.
struct CalData
{
    float setX = 0.0f;
    float setY = 0.0f;
    float actualX = 0.0f;
    float actualY = 0.0f;
};

static_assert(sizeof(CalData) == 16, "a calibration point is four floats in the file");
