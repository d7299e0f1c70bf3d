#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "fill/FillLayerParam.h"

#include <cstdint>

class SeriObject;

// Up to three hatch layers of a shape and how its edge is treated.
struct PARAM_API FillParam
{
    FillParam();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool isSameEffect(const FillParam &other) const;
    bool isFillEnabled() const;
    std::uint64_t enabledFillLayerCount() const;
    // True when a layer was enabled before.
    bool disableFill();
    // The largest reach of the layers beyond the shape, at least 0.
    bool fillAffectOnShapeRange(double &out) const;
    SdkError validate();

    FillLayerParam layer[3];
    bool enableEdge = false;
    bool edgeFirst = false;
    bool simplify = false;
};
