#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstdint>

class SeriObject;

// The fixed configuration of one external axis. Its table holds load and save only (no
// destructor), and its members follow the table pointer in an order shared with the executor.
struct PARAM_API AxisSetting
{
    AxisSetting();
    AxisSetting(const AxisSetting &other);
    AxisSetting &operator=(const AxisSetting &other);

    virtual SdkError load(const SeriObject &obj);
    virtual SdkError save(SeriObject &obj) const;

    std::int32_t id() const;
    // Swaps the active level of the home signal: 0 becomes 1, anything else 0.
    void revertZeroLevel();

    std::int32_t axisId = 0;
    bool axisEnable = true;
    bool bRevRot = false;
    bool bRotAxis = false;
    // pitchPulse / screwPitch is the axis's pulses per mm.
    std::int32_t pitchPulse = 10000;
    float screwPitch = 10.0f;
    float maxRunSpeed = 320.0f;
    float maxStartSpeed = 100.0f;
    float maxAccSpeed = 255.0f;
    bool zeroEnable = false;
    bool zeroRevert = false;
    std::int32_t zeroSignal = 0;
    float zeroStartSpeed = 2.0f;
    float zeroRunSpeed = 100.0f;
    float zeroAcc = 100.0f;
    float zeroOffset = 0.0f;
    float zeroPreciseRunSpeed = 10.0f;
    std::int32_t zeroOrder = 0;
    // Seconds.
    std::int32_t zeroTimeout = 100;
    bool limitEnable = false;
    float limitLeftPosition = -9999.0f;
    float limitRightPosition = 9999.0f;
    std::int32_t signalValidType = 0;
    std::int32_t leftLimitValidType = 0;
    std::int32_t rightLimitValidType = 0;
    float gearRatio = 1.0f;
    float gapCompensate = 0.0f;
};
