#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstdint>

class SeriObject;

// One hatch layer. Fill types 1-4 are line fills, 5 a fill by spacing alone, 6-8 ray fills;
// 0 and anything above 8 fill nothing. A new one takes the defaults file's
// "struct FillLayerParam".
struct PARAM_API FillLayerParam
{
    FillLayerParam();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    // Whether the two give the same hatch: only the fields the fill type uses are compared.
    bool isSameEffect(const FillLayerParam &other) const;
    // How far the fill may reach beyond the shape: max(0, -outlineOffset) when enabled.
    bool fillAffectOnShapeRange(double &out) const;

    bool enabled = false;
    std::uint8_t fillType = 4;
    std::uint8_t penID = 0;
    bool enableOutline = false;
    bool caclAsOne = false;
    bool enableFillEvenly = false;
    bool enableCrossFill = false;
    double fillAngle = 0.0;
    double fillSpace = 1.0;
    double rayStartAngle = 0.0;
    std::uint64_t rayLineCount = 360;
    double startOffset = 0.0;
    double endOffset = 0.0;
    // Negative values widen the filled area.
    double outlineOffset = 0.0;
    std::uint8_t clipType = 4;
};
