#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "shape/Point2dConcept.h"

#include <cstdint>

class SeriObject;

// Marking on the fly: buffering, trigger, encoder and pipeline settings of a moving line.
struct PARAM_API FlyParam
{
    FlyParam();
    FlyParam(const FlyParam &other);
    FlyParam &operator=(const FlyParam &other);
    FlyParam &operator=(FlyParam &&other) noexcept;

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    std::int32_t bufferCount = 1;
    std::int32_t sortMode = 0;
    std::int32_t startPosMode = 0;
    Point2dConcept<double> startMarkPoint{0.0, 0.0};
    std::int32_t triggerType = 0;
    bool continuousSignal = false;
    float continuousDelayDistance = 0.0f;
    // 0 none, 2 a time, anything else a distance.
    std::int32_t triggerDelayMode = 0;
    float triggerDelayDistance = 0.0f;
    float triggerDelayTime = 0.0f;
    // 0 none, 2 a time, anything else a distance.
    std::int32_t triggerIntervalMode = 0;
    float triggerIntervalDistance = 0.0f;
    float triggerIntervalTime = 0.0f;
    bool flyRtoL = false;
    std::int32_t flowLineType = 2;
    // Stored as the integers 1 and 0.
    bool encodeRevert[2] = {false, false};
    bool encodeNoDirection[2] = {false, false};
    // Line travel per encoder pulse, micrometres.
    float encodePusleLen[2] = {15.0f, 15.0f};
    std::int32_t flyEncoderID = 0;
    float flowFixSpeed = 10.0f;
    std::int32_t pipeMode = 0;
    float pipeDistance = 100.0f;
    float pipeMaxDistance = 0.0f;
    std::uint32_t pipeTime = 100;
    std::uint16_t pipeMarkCount = 0;
};
