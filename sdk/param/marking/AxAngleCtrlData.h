/*
 * Declares a record of plain numbers and one flag that can travel as an ExtParam, being cloned,
 * loaded and saved through the base's virtual methods.
 */
#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "pen/ExtParam.h"

#include <cstdint>

class SeriObject;

// Marking around a rotary axis by angle steps.
class PARAM_API AxAngleCtrlData : public ExtParam
{
public:
    AxAngleCtrlData();
    AxAngleCtrlData(const AxAngleCtrlData &other);
    AxAngleCtrlData(AxAngleCtrlData &&other) noexcept;
    AxAngleCtrlData &operator=(const AxAngleCtrlData &other);
    AxAngleCtrlData &operator=(AxAngleCtrlData &&other) noexcept;
    ~AxAngleCtrlData() override;

    AxAngleCtrlData *clone() const override;
    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;

    // These initializers are the whole default state: a new record holds rotType 1, circleCount 5
    // and angleGap 10 until a load or a caller changes them.
    std::int32_t axisId = 0;
    std::int32_t mainDir = 0;
    std::int32_t rotType = 1;
    std::int32_t circleCount = 5;
    float angleGap = 10.0f;
    bool bToZero = false;
};
