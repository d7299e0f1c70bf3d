#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "shape/Point2dConcept.h"

#include <cstdint>

class SeriObject;

// Marking limits and the watchdog of a card; stored for the application, read by no builder.
struct PARAM_API MarkParam
{
    MarkParam();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    float markLineMaxLen = 2.0f;
    std::int32_t afterMarkPosMode = 0;
    Point2dConcept<double> afterMarkPos{0.0, 0.0};
    float jumpNoCloseLaserDist = 0.02f;
    std::int32_t heartTime = 100;
    bool watchDogEnable = false;
    std::uint16_t watchDogTimes = 1000;
};
