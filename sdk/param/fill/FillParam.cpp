#include "fill/FillParam.h"

#include "SeriArray.h"
#include "SeriFields.h"
#include "SeriObject.h"
#include "SeriRecordList.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <tuple>
#include <utility>

namespace param {

// The layers are an array of their objects: as many as the array has are loaded (the first
// failing one ends the key), and all three are saved or none.
template <>
struct SeriValue<FillLayerParam[3]>
{
    static SdkError load(const SeriObject &obj, const char *key, FillLayerParam (&out)[3])
    {
        SeriArray array(utils::JsonLoad::instance);
        const SdkError code = obj.getSeriArray(key, array);
        if (code != SdkError_Ok)
            return code;
        return loadRecordList(array, out, array.size() < 3 ? array.size() : 3);
    }
    static SdkError save(SeriObject &obj, const char *key, const FillLayerParam (&layers)[3])
    {
        return saveRecordList(obj, key, layers, 3);
    }
};

} // namespace param

namespace {

constexpr auto kFillFields = std::make_tuple(
    param::field("layer", &FillParam::layer), param::field("enableEdge", &FillParam::enableEdge),
    param::field("edgeFirst", &FillParam::edgeFirst), param::field("simplify", &FillParam::simplify));

} // namespace

FillParam::FillParam() = default;

SdkError FillParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kFillFields); }

SdkError FillParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kFillFields); }

bool FillParam::isSameEffect(const FillParam &other) const
{
    const bool mine = isFillEnabled();
    if (mine != other.isFillEnabled())
        return false;
    if (!mine)
        return true;
    if (enableEdge != other.enableEdge || edgeFirst != other.edgeFirst || simplify != other.simplify)
        return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!layer[i].isSameEffect(other.layer[i]))
            return false;
    }
    return true;
}

bool FillParam::isFillEnabled() const { return enabledFillLayerCount() != 0; }

std::uint64_t FillParam::enabledFillLayerCount() const
{
    std::uint64_t count = 0;
    for (const FillLayerParam &l : layer)
        count += l.enabled ? 1 : 0;
    return count;
}

bool FillParam::disableFill()
{
    const bool wasEnabled = isFillEnabled();
    for (FillLayerParam &l : layer)
        l.enabled = false;
    return wasEnabled;
}

bool FillParam::fillAffectOnShapeRange(double &out) const
{
    double widest = 0.0;
    for (const FillLayerParam &l : layer) {
        double reach = 0.0;
        l.fillAffectOnShapeRange(reach);
        if (reach > widest)
            widest = reach;
    }
    out = widest;
    return true;
}

SdkError FillParam::validate() { return SdkError_Ok; }
