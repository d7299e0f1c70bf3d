/*
 * Declares an extension record of scalars plus one growable list, with value copying and the
 * ExtParam virtuals for cloning and storage.
 */
#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "pen/ExtParam.h"

#include <cstdint>
#include <vector>

class SeriObject;

// Marking in divisions along a rotary axis; vDivStep holds the steps of unequal divisions.
class PARAM_API AxDivCtrlData : public ExtParam
{
public:
    AxDivCtrlData();
    AxDivCtrlData(const AxDivCtrlData &other);
    AxDivCtrlData(AxDivCtrlData &&other) noexcept;
    AxDivCtrlData &operator=(const AxDivCtrlData &other);
    AxDivCtrlData &operator=(AxDivCtrlData &&other) noexcept;
    ~AxDivCtrlData() override;

    AxDivCtrlData *clone() const override;
    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;

    std::int32_t axisId = 0;
    std::int32_t mainDir = 0;
    float stepLen = 5.0f;
    float diameter = 20.0f;
    bool bDivMark = false;
    // Empty in a new record. Its length is not tied to any other member, and this type makes no
    // check on it.
    std::vector<float> vDivStep;
    bool bToZero = false;
    bool bRedMarkToZero = false;
    float dislocCompensate = 0.0f;
    float blockGapCompensate = 0.0f;
};
