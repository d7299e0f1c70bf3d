/*
 * Declares an extension record with the same members and starting values as AxRingCtrlData, plus
 * blockGapCompensate. The two are separate types related only through ExtParam, so a dynamic_cast
 * to one does not accept the other.
 */
#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "pen/ExtParam.h"

#include <cstdint>

class SeriObject;

// Text marked around a rotary axis.
class PARAM_API AxRotTextCtrlData : public ExtParam
{
public:
    AxRotTextCtrlData();
    AxRotTextCtrlData(const AxRotTextCtrlData &other);
    AxRotTextCtrlData(AxRotTextCtrlData &&other) noexcept;
    AxRotTextCtrlData &operator=(const AxRotTextCtrlData &other);
    AxRotTextCtrlData &operator=(AxRotTextCtrlData &&other) noexcept;
    ~AxRotTextCtrlData() override;

    AxRotTextCtrlData *clone() const override;
    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;

    std::int32_t axisId = 0;
    std::int32_t mainDir = 0;
    float diameter = 20.0f;
    bool bPathHeadOn = false;
    bool bToZero = false;
    bool bRedMarkToZero = false;
    float blockGapCompensate = 0.0f;
};
