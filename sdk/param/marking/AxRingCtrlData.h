/*
 * Declares a small extension record of two integers, a diameter and three flags, which callers can
 * hold and copy through an ExtParam pointer.
 */
#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "pen/ExtParam.h"

#include <cstdint>

class SeriObject;

// Marking around a ring on a rotary axis.
class PARAM_API AxRingCtrlData : public ExtParam
{
public:
    AxRingCtrlData();
    AxRingCtrlData(const AxRingCtrlData &other);
    AxRingCtrlData(AxRingCtrlData &&other) noexcept;
    AxRingCtrlData &operator=(const AxRingCtrlData &other);
    AxRingCtrlData &operator=(AxRingCtrlData &&other) noexcept;
    ~AxRingCtrlData() override;

    // The return type narrows the base's ExtParam pointer, so a caller holding this type needs no
    // cast.
    AxRingCtrlData *clone() const override;
    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;

    std::int32_t axisId = 0;
    std::int32_t mainDir = 0;
    float diameter = 20.0f;
    bool bPathHeadOn = false;
    bool bToZero = false;
    bool bRedMarkToZero = false;
};
