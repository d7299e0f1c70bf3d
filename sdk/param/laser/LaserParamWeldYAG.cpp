#include "laser/LaserParamWeldYAG.h"

#include "SeriArray.h"
#include "SeriFields.h"
#include "SeriObject.h"
#include "SeriRecordList.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <tuple>
#include <utility>

namespace param {

template <>
struct SeriValue<std::vector<GpoPar>>
{
    // A new list of as many ports as the array has replaces the old one only when all loaded.
    static SdkError load(const SeriObject &obj, const char *key, std::vector<GpoPar> &out)
    {
        SeriArray array(utils::JsonLoad::instance);
        SdkError code = obj.getSeriArray(key, array);
        if (code != SdkError_Ok)
            return code;
        std::vector<GpoPar> list(array.size());
        code = loadRecordList(array, list.data(), list.size());
        if (code != SdkError_Ok)
            return code;
        out = std::move(list);
        return SdkError_Ok;
    }
    static SdkError save(SeriObject &obj, const char *key, const std::vector<GpoPar> &list)
    {
        return saveRecordList(obj, key, list.data(), list.size());
    }
};

} // namespace param

namespace {

constexpr auto kWeldYAGFields = std::make_tuple(param::field("laserEnable", &LaserParamWeldYAG::laserEnable),
                                                param::field("vWaveSelGpo", &LaserParamWeldYAG::vWaveSelGpo));

} // namespace

LaserParamWeldYAG::LaserParamWeldYAG() = default;
LaserParamWeldYAG::LaserParamWeldYAG(const LaserParamWeldYAG &other) = default;
LaserParamWeldYAG::LaserParamWeldYAG(LaserParamWeldYAG &&other) noexcept = default;
LaserParamWeldYAG &LaserParamWeldYAG::operator=(const LaserParamWeldYAG &other) = default;
LaserParamWeldYAG &LaserParamWeldYAG::operator=(LaserParamWeldYAG &&other) noexcept
{
    // A moved-from record is left with an empty list whatever the vector's move leaves; one
    // moved onto itself keeps its list.
    if (this == &other)
        return *this;
    laserEnable = other.laserEnable;
    vWaveSelGpo = std::move(other.vWaveSelGpo);
    other.vWaveSelGpo.clear();
    return *this;
}
LaserParamWeldYAG::~LaserParamWeldYAG() = default;

SdkError LaserParamWeldYAG::load(const SeriObject &obj) { return param::loadFields(obj, *this, kWeldYAGFields); }

SdkError LaserParamWeldYAG::save(SeriObject &obj) const { return param::saveFields(obj, *this, kWeldYAGFields); }
