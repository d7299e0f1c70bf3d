#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstdint>

class SeriObject;

// Copies on a circle; angles in degrees. Takes nothing from the defaults file.
struct PARAM_API CircularArrayParam
{
    CircularArrayParam();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    // The radius compares exactly, the angles within 0.0001.
    bool operator==(const CircularArrayParam &other) const;

    std::uint16_t count = 1;
    double radius = 10.0;
    bool clockwise = false;
    double startAngle = 90.0;
    double angleIncrease = 30.0;
};
