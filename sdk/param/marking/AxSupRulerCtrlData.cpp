/*
 * Implements storage and copying for the ruler record. A virtual load or save on an ExtParam lands
 * here and is passed on with the eight-entry table, which is constant and shared by all records of
 * this type, while the values live in each object.
 */
#include "marking/AxSupRulerCtrlData.h"

#include "SeriFields.h"

#include <tuple>

namespace {

// Several entries have the same type, so exchanging two member pointers, such as those of rType
// and axisId, would still compile and store each value under the other's key.
constexpr auto kAxSupRulerCtrlDataFields = std::make_tuple(
    param::field("rType", &AxSupRulerCtrlData::rType),
    param::field("axisId", &AxSupRulerCtrlData::axisId),
    param::field("mainDir", &AxSupRulerCtrlData::mainDir),
    param::field("tickCount", &AxSupRulerCtrlData::tickCount),
    param::field("minSpace", &AxSupRulerCtrlData::minSpace),
    param::field("diameter", &AxSupRulerCtrlData::diameter),
    param::field("bToZero", &AxSupRulerCtrlData::bToZero),
    param::field("bRedMarkToZero", &AxSupRulerCtrlData::bRedMarkToZero));

} // namespace

AxSupRulerCtrlData::AxSupRulerCtrlData() = default;
AxSupRulerCtrlData::AxSupRulerCtrlData(const AxSupRulerCtrlData &other) = default;
AxSupRulerCtrlData::AxSupRulerCtrlData(AxSupRulerCtrlData &&other) noexcept = default;
AxSupRulerCtrlData &AxSupRulerCtrlData::operator=(const AxSupRulerCtrlData &other) = default;
AxSupRulerCtrlData &AxSupRulerCtrlData::operator=(AxSupRulerCtrlData &&other) noexcept = default;
AxSupRulerCtrlData::~AxSupRulerCtrlData() = default;

AxSupRulerCtrlData *AxSupRulerCtrlData::clone() const { return new AxSupRulerCtrlData(*this); }

SdkError AxSupRulerCtrlData::load(const SeriObject &obj) { return param::loadFields(obj, *this, kAxSupRulerCtrlDataFields); }

SdkError AxSupRulerCtrlData::save(SeriObject &obj) const { return param::saveFields(obj, *this, kAxSupRulerCtrlDataFields); }
