#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

class SeriObject;

// The box correction of a galvo field: factors of 1.0 and scales of 100 % correct nothing.
struct PARAM_API GalvoBox
{
    double bucketX = 1.0;
    double bucketY = 1.0;
    double prrlX = 1.0;
    double prrlY = 1.0;
    double trapeX = 1.0;
    double trapeY = 1.0;
    double scaleX = 100.0;
    double scaleY = 100.0;

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;
};
