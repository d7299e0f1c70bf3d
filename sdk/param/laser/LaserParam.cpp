#include "laser/LaserParam.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kLaserFields = std::make_tuple(
    param::field("laserType", &LaserParam::laserType), param::field("checkPar", &LaserParam::checkPar),
    param::field("co2Par", &LaserParam::co2Par), param::field("yagPar", &LaserParam::yagPar),
    param::field("uvPar", &LaserParam::uvPar), param::field("fiberPar", &LaserParam::fiberPar),
    param::field("mopaPar", &LaserParam::mopaPar), param::field("qcwPar", &LaserParam::qcwPar),
    param::field("weldYagPar", &LaserParam::weldYagPar));

} // namespace

LaserParam::LaserParam() = default;
LaserParam::LaserParam(const LaserParam &other) = default;
LaserParam::LaserParam(LaserParam &&other) noexcept = default;
LaserParam &LaserParam::operator=(const LaserParam &other) = default;
LaserParam &LaserParam::operator=(LaserParam &&other) noexcept = default;
LaserParam::~LaserParam() = default;

SdkError LaserParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kLaserFields); }

SdkError LaserParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kLaserFields); }
