/*
 * Implements an extension record whose stored form is driven by one table: load and save hand the
 * same list of keys and members to the shared field helpers and return their code unchanged.
 * Copying is memberwise, and clone builds on it.
 */
#include "marking/AxAngleCtrlData.h"

#include "SeriFields.h"

#include <tuple>

namespace {

// Each entry pairs a stored key with a member pointer. Renaming a member leaves its key alone,
// while a changed key no longer matches documents saved under the old one.
constexpr auto kAxAngleCtrlDataFields = std::make_tuple(
    param::field("axisId", &AxAngleCtrlData::axisId),
    param::field("mainDir", &AxAngleCtrlData::mainDir),
    param::field("rotType", &AxAngleCtrlData::rotType),
    param::field("circleCount", &AxAngleCtrlData::circleCount),
    param::field("angleGap", &AxAngleCtrlData::angleGap),
    param::field("bToZero", &AxAngleCtrlData::bToZero));

} // namespace

AxAngleCtrlData::AxAngleCtrlData() = default;
AxAngleCtrlData::AxAngleCtrlData(const AxAngleCtrlData &other) = default;
AxAngleCtrlData::AxAngleCtrlData(AxAngleCtrlData &&other) noexcept = default;
AxAngleCtrlData &AxAngleCtrlData::operator=(const AxAngleCtrlData &other) = default;
AxAngleCtrlData &AxAngleCtrlData::operator=(AxAngleCtrlData &&other) noexcept = default;
AxAngleCtrlData::~AxAngleCtrlData() = default;

AxAngleCtrlData *AxAngleCtrlData::clone() const { return new AxAngleCtrlData(*this); }

SdkError AxAngleCtrlData::load(const SeriObject &obj) { return param::loadFields(obj, *this, kAxAngleCtrlDataFields); }

SdkError AxAngleCtrlData::save(SeriObject &obj) const { return param::saveFields(obj, *this, kAxAngleCtrlDataFields); }
