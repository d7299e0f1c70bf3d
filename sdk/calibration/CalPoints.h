#pragma once

// The calibration library's two point types, shared with the executor library.
struct tagTolPointF
{
    float x = 0.0f;
    float y = 0.0f;
};

// One calibration point as the file stores it: the layout of the SDK's CalData.
struct tagCalData
{
    float setX = 0.0f;
    float setY = 0.0f;
    float actualX = 0.0f;
    float actualY = 0.0f;
};

static_assert(sizeof(tagCalData) == 16, "a calibration point is 16 bytes in the file");
