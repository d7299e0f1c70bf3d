#include "axis/AxisRunData.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kAxisRunDataFields = std::make_tuple(
    param::field("startSpeed", &AxisRunData::startSpeed), param::field("runSpeed", &AxisRunData::runSpeed),
    param::field("accSpeed", &AxisRunData::accSpeed), param::field("bPreciseZero", &AxisRunData::bPreciseZero));

} // namespace

AxisRunData::AxisRunData() = default;
AxisRunData::AxisRunData(const AxisRunData &other) = default;
AxisRunData &AxisRunData::operator=(const AxisRunData &other) = default;

SdkError AxisRunData::load(const SeriObject &obj) { return param::loadFields(obj, *this, kAxisRunDataFields); }

SdkError AxisRunData::save(SeriObject &obj) const { return param::saveFields(obj, *this, kAxisRunDataFields); }
