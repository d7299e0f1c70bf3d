/*
 * Maps the combined-motion record to its stored keys and supplies its copying. The table lists all
 * fourteen members once; load fills them and save reads them by way of the shared helpers.
 */
#include "marking/AxRotMoveCtrlData.h"

#include "SeriFields.h"

#include <tuple>

namespace {

// The speeds come in three pairs, plain, Motor and Scan, whose keys differ only by the suffix. All
// six are floats, so a swapped member pointer would still compile: check each key against its
// member when editing. The diameter is stored here as fDiameter, not under the key diameter that
// the ring and text records use.
constexpr auto kAxRotMoveCtrlDataFields = std::make_tuple(
    param::field("axisId", &AxRotMoveCtrlData::axisId),
    param::field("nProjectType", &AxRotMoveCtrlData::nProjectType),
    param::field("fDiameter", &AxRotMoveCtrlData::fDiameter),
    param::field("fSpeed", &AxRotMoveCtrlData::fSpeed),
    param::field("fAccSpeed", &AxRotMoveCtrlData::fAccSpeed),
    param::field("fSpeedMotor", &AxRotMoveCtrlData::fSpeedMotor),
    param::field("fAccSpeedMotor", &AxRotMoveCtrlData::fAccSpeedMotor),
    param::field("fSpeedScan", &AxRotMoveCtrlData::fSpeedScan),
    param::field("fAccSpeedScan", &AxRotMoveCtrlData::fAccSpeedScan),
    param::field("fSamePosFilter", &AxRotMoveCtrlData::fSamePosFilter),
    param::field("fSharpArcFilter", &AxRotMoveCtrlData::fSharpArcFilter),
    param::field("fSpeedStep", &AxRotMoveCtrlData::fSpeedStep),
    param::field("bToZero", &AxRotMoveCtrlData::bToZero),
    param::field("bRedMarkToZero", &AxRotMoveCtrlData::bRedMarkToZero));

} // namespace

AxRotMoveCtrlData::AxRotMoveCtrlData() = default;
AxRotMoveCtrlData::AxRotMoveCtrlData(const AxRotMoveCtrlData &other) = default;
AxRotMoveCtrlData::AxRotMoveCtrlData(AxRotMoveCtrlData &&other) noexcept = default;
AxRotMoveCtrlData &AxRotMoveCtrlData::operator=(const AxRotMoveCtrlData &other) = default;
AxRotMoveCtrlData &AxRotMoveCtrlData::operator=(AxRotMoveCtrlData &&other) noexcept = default;
AxRotMoveCtrlData::~AxRotMoveCtrlData() = default;

AxRotMoveCtrlData *AxRotMoveCtrlData::clone() const { return new AxRotMoveCtrlData(*this); }

SdkError AxRotMoveCtrlData::load(const SeriObject &obj) { return param::loadFields(obj, *this, kAxRotMoveCtrlDataFields); }

SdkError AxRotMoveCtrlData::save(SeriObject &obj) const { return param::saveFields(obj, *this, kAxRotMoveCtrlDataFields); }
