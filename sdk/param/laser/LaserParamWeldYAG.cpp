#include "laser/LaserParamWeldYAG.h"

#include "SeriArray.h"
#include "SeriFields.h"
#include "SeriObject.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <tuple>
#include <utility>

namespace param {

// A list of output ports is an array of their objects.
template <>
struct SeriValue<std::vector<GpoPar>>
{
    static SdkError load(const SeriObject &obj, const char *key, std::vector<GpoPar> &out)
    {
        SeriArray array(utils::JsonLoad::instance);
        SdkError code = obj.getSeriArray(key, array);
        if (code != SdkError_Ok)
            return code;
        std::vector<GpoPar> list(array.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            SeriObject entry(utils::JsonLoad::instance);
            code = array.getSeriObject(i, entry);
            if (code == SdkError_Ok)
                code = list[i].load(entry);
            if (code != SdkError_Ok)
                return code;
        }
        out = std::move(list);
        return SdkError_Ok;
    }
    // An element that cannot be written fails the key and nothing is stored: a list cut short
    // would read back as a shorter one without a word.
    static SdkError save(SeriObject &obj, const char *key, const std::vector<GpoPar> &list)
    {
        SeriArray array(utils::JsonSave::instance);
        array.reserve(list.size());
        for (const GpoPar &port : list) {
            SeriObject entry(utils::JsonSave::instance);
            SdkError code = port.save(entry);
            if (code == SdkError_Ok)
                code = array.addSeriObject(std::move(entry));
            if (code != SdkError_Ok)
                return code;
        }
        return obj.setSeriArray(key, std::move(array));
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
    // A moved-from record is left with an empty list whatever the vector's move leaves.
    laserEnable = other.laserEnable;
    vWaveSelGpo = std::move(other.vWaveSelGpo);
    other.vWaveSelGpo.clear();
    return *this;
}
LaserParamWeldYAG::~LaserParamWeldYAG() = default;

SdkError LaserParamWeldYAG::load(const SeriObject &obj) { return param::loadFields(obj, *this, kWeldYAGFields); }

SdkError LaserParamWeldYAG::save(SeriObject &obj) const { return param::saveFields(obj, *this, kWeldYAGFields); }
