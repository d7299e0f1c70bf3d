#include "fill/FillLayerParam.h"

#include "SeriFields.h"
#include "manager/DefaultParamMgr.h"

#include <tuple>

namespace {

constexpr auto kFillLayerFields = std::make_tuple(
    param::field("enabled", &FillLayerParam::enabled), param::field("fillType", &FillLayerParam::fillType),
    param::field("penID", &FillLayerParam::penID), param::field("enableOutline", &FillLayerParam::enableOutline),
    param::field("caclAsOne", &FillLayerParam::caclAsOne),
    param::field("enableFillEvenly", &FillLayerParam::enableFillEvenly),
    param::field("enableCrossFill", &FillLayerParam::enableCrossFill),
    param::field("fillAngle", &FillLayerParam::fillAngle), param::field("fillSpace", &FillLayerParam::fillSpace),
    param::field("rayStartAngle", &FillLayerParam::rayStartAngle),
    param::field("rayLineCount", &FillLayerParam::rayLineCount),
    param::field("startOffset", &FillLayerParam::startOffset), param::field("endOffset", &FillLayerParam::endOffset),
    param::field("outlineOffset", &FillLayerParam::outlineOffset),
    param::field("clipType", &FillLayerParam::clipType));

} // namespace

FillLayerParam::FillLayerParam() { DefaultParamMgr::takeDefaults("struct FillLayerParam", *this); }

SdkError FillLayerParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kFillLayerFields); }

SdkError FillLayerParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kFillLayerFields); }

// Doubles named "exactly" compare with ==, so a NaN never matches.
bool FillLayerParam::isSameEffect(const FillLayerParam &other) const
{
    if (enabled != other.enabled)
        return false;
    if (!enabled)
        return true;
    if (fillType != other.fillType || fillType == 0)
        return false;
    const bool common = penID == other.penID && enableOutline == other.enableOutline &&
                        caclAsOne == other.caclAsOne && clipType == other.clipType &&
                        outlineOffset == other.outlineOffset;
    if (fillType <= 4) {
        if (!common || enableCrossFill != other.enableCrossFill || enableFillEvenly != other.enableFillEvenly ||
            fillAngle != other.fillAngle || fillSpace != other.fillSpace)
            return false;
        return enableFillEvenly || (param::nearlyEqual(startOffset, other.startOffset) &&
                                    param::nearlyEqual(endOffset, other.endOffset));
    }
    if (fillType == 5)
        return common && fillSpace == other.fillSpace;
    if (fillType <= 8)
        return common && rayLineCount == other.rayLineCount && rayStartAngle == other.rayStartAngle;
    return false;
}

bool FillLayerParam::fillAffectOnShapeRange(double &out) const
{
    out = enabled && outlineOffset < 0.0 ? -outlineOffset : 0.0;
    return true;
}
