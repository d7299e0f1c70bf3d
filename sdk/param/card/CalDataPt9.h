#pragma once

#include "card/CalData.h"

#include <cstddef>

// The nine-point calibration block, kept in calibration files byte for byte: its layout is a
// file format shared with the executor and the calibration library.
struct CalDataPt9
{
    CalData points[9];
    double coefX[5] = {0.0, 0.0, 1.0, 0.0, 0.0};
    double coefY[5] = {0.0, 0.0, 1.0, 0.0, 0.0};
    double axisXL = 50.0;
    double axisXR = 50.0;
    double axisYT = 50.0;
    double axisYB = 50.0;
    double originX = 0.0;
    double originY = 0.0;
    double scaleXL = 1.0;
    double scaleXR = 1.0;
    double gainX = 1.0;
    double scaleYT = 1.0;
    double scaleYB = 1.0;
    double gainY = 1.0;
    double trapXL = 0.0;
    double trapXR = 0.0;
    double trapYT = 0.0;
    double trapYB = 0.0;
    double parallelX = 0.0;
    double parallelY = 0.0;
    double y2xAngle = 1.5707963267948966;
    double kValues[20] = {};
    double sValues[8] = {};
};

static_assert(offsetof(CalDataPt9, coefX) == 144, "calibration file layout");
static_assert(offsetof(CalDataPt9, coefY) == 184, "calibration file layout");
static_assert(offsetof(CalDataPt9, axisXL) == 224, "calibration file layout");
static_assert(offsetof(CalDataPt9, originX) == 256, "calibration file layout");
static_assert(offsetof(CalDataPt9, scaleXL) == 272, "calibration file layout");
static_assert(offsetof(CalDataPt9, trapXL) == 320, "calibration file layout");
static_assert(offsetof(CalDataPt9, parallelX) == 352, "calibration file layout");
static_assert(offsetof(CalDataPt9, y2xAngle) == 368, "calibration file layout");
static_assert(offsetof(CalDataPt9, kValues) == 376, "calibration file layout");
static_assert(offsetof(CalDataPt9, sValues) == 536, "calibration file layout");
static_assert(sizeof(CalDataPt9) == 600, "calibration file layout");
