/*
 * Declares an extension record of scalars with no memory of its own to manage. The default
 * constructor sets nothing beyond the initializers, which a load can then replace.
 */
#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "pen/ExtParam.h"

#include <cstdint>

class SeriObject;

// Ruler ticks marked with an axis.
class PARAM_API AxSupRulerCtrlData : public ExtParam
{
public:
    AxSupRulerCtrlData();
    AxSupRulerCtrlData(const AxSupRulerCtrlData &other);
    AxSupRulerCtrlData(AxSupRulerCtrlData &&other) noexcept;
    AxSupRulerCtrlData &operator=(const AxSupRulerCtrlData &other);
    AxSupRulerCtrlData &operator=(AxSupRulerCtrlData &&other) noexcept;
    ~AxSupRulerCtrlData() override;

    AxSupRulerCtrlData *clone() const override;
    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;

    // Starts at 0 like the other selectors.
    std::int32_t rType = 0;
    std::int32_t axisId = 0;
    std::int32_t mainDir = 0;
    // A new record starts with tickCount 10, minSpace 1 and diameter 10, where the ring, text and
    // division records start with diameter 20.
    std::int32_t tickCount = 10;
    float minSpace = 1.0f;
    float diameter = 10.0f;
    bool bToZero = false;
    bool bRedMarkToZero = false;
};
