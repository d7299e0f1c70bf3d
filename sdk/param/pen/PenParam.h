#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "pen/ExtParamProxy.h"
#include "pen/OptimizeFocusParam.h"
#include "pen/PulsePointParam.h"
#include "pen/StepMarkParam.h"
#include "pen/WobbleParam.h"

#include <cstdint>
#include <vector>

class SeriObject;

// The marking parameters of one pen. The board API and the executor read and write its
// members directly, so their order and widths are an interface of their own.
struct PARAM_API PenParam
{
    PenParam();
    PenParam(const PenParam &other);
    // Takes the extension over; the source is left without one.
    PenParam(PenParam &&other) noexcept;
    PenParam &operator=(const PenParam &other);
    // As the copy: the source keeps its extension.
    PenParam &operator=(PenParam &&other);
    ~PenParam();

    std::int32_t id() const;

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    std::int32_t penId = 0;
    // At most 31 characters and a NUL; longer names load cut.
    char penName[32] = {};
    bool bEnable = true;
    std::int32_t markCount = 1;
    // mm/s
    float runSpeed = 2000.0f;
    std::int32_t laserPower = 60;
    std::int32_t effectWaitTime = 20;
    float current = 1.0f;
    float laserFreq = 30.0f;
    float pulseWidth = 25.0f;
    std::int32_t mopaPulse = 10;
    std::int32_t openDelay = 0;
    std::int32_t shutDelay = 100;
    std::int32_t endDelay = 50;
    std::int32_t cornerDelay = 80;
    bool bChangeCornerDelay = true;
    std::int32_t pointTime = 100;
    std::int32_t openBehind = 0;
    // mm/s
    float jumpSpeed = 4000.0f;
    std::int32_t jumpMinDelay = 100;
    std::int32_t jumpMaxDelay = 500;
    // mm
    float jumpMaxDist = 20.0f;
    PulsePointParam pulsePoint;
    StepMarkParam stepMark;
    WobbleParam wobble;
    OptimizeFocusParam optFocus;
    ExtParamProxy extParam;
};

// The board API and the executor link against this instance rather than making their own.
extern template class PARAM_API std::vector<PenParam>;
