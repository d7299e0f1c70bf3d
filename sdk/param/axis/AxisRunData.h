#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

class SeriObject;

// The speeds of one axis move, mm/s; its table holds load and save only.
struct PARAM_API AxisRunData
{
    AxisRunData();
    AxisRunData(const AxisRunData &other);
    AxisRunData &operator=(const AxisRunData &other);

    virtual SdkError load(const SeriObject &obj);
    virtual SdkError save(SeriObject &obj) const;

    float startSpeed = 2.0f;
    float runSpeed = 10.0f;
    float accSpeed = 10.0f;
    bool bPreciseZero = true;
};
