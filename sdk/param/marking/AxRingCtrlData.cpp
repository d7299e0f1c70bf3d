/*
 * Carries out copying and storage for the ring record. A load runs from the virtual call to
 * param::loadFields with the table below, and a save takes the same route through
 * param::saveFields; the helper's code goes back to the caller as it is.
 */
#include "marking/AxRingCtrlData.h"

#include "SeriFields.h"

#include <tuple>

namespace {

// A new member needs its own entry here, or clone would copy it while load and save passed it by.
constexpr auto kAxRingCtrlDataFields = std::make_tuple(
    param::field("axisId", &AxRingCtrlData::axisId),
    param::field("mainDir", &AxRingCtrlData::mainDir),
    param::field("diameter", &AxRingCtrlData::diameter),
    param::field("bPathHeadOn", &AxRingCtrlData::bPathHeadOn),
    param::field("bToZero", &AxRingCtrlData::bToZero),
    param::field("bRedMarkToZero", &AxRingCtrlData::bRedMarkToZero));

} // namespace

AxRingCtrlData::AxRingCtrlData() = default;
AxRingCtrlData::AxRingCtrlData(const AxRingCtrlData &other) = default;
AxRingCtrlData::AxRingCtrlData(AxRingCtrlData &&other) noexcept = default;
AxRingCtrlData &AxRingCtrlData::operator=(const AxRingCtrlData &other) = default;
AxRingCtrlData &AxRingCtrlData::operator=(AxRingCtrlData &&other) noexcept = default;
AxRingCtrlData::~AxRingCtrlData() = default;

AxRingCtrlData *AxRingCtrlData::clone() const { return new AxRingCtrlData(*this); }

SdkError AxRingCtrlData::load(const SeriObject &obj) { return param::loadFields(obj, *this, kAxRingCtrlDataFields); }

SdkError AxRingCtrlData::save(SeriObject &obj) const { return param::saveFields(obj, *this, kAxRingCtrlDataFields); }
