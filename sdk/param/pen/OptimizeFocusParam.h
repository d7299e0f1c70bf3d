/*
 * A plain value record, switched off until loaded or set, that reads and writes itself through a
 * SeriObject.
 */
#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

class SeriObject;

// A pen's focus-optimisation feature.
struct PARAM_API OptimizeFocusParam
{
    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool bEnable = false;
    float startLen = 0.5f;
    float endLen = 0.5f;
    float interrupAngle = 0.0f;
};
