/*
 * Stores and copies the rotary text record. Both load and save pass this object and the table to a
 * shared helper, and the table decides which members take part. Cloning goes through the copy
 * constructor and so carries every member, listed or not.
 */
#include "marking/AxRotTextCtrlData.h"

#include "SeriFields.h"

#include <tuple>

namespace {

// The first six keys match those of the ring record in name and order; blockGapCompensate is the
// addition, under the same key as in the division record.
constexpr auto kAxRotTextCtrlDataFields = std::make_tuple(
    param::field("axisId", &AxRotTextCtrlData::axisId),
    param::field("mainDir", &AxRotTextCtrlData::mainDir),
    param::field("diameter", &AxRotTextCtrlData::diameter),
    param::field("bPathHeadOn", &AxRotTextCtrlData::bPathHeadOn),
    param::field("bToZero", &AxRotTextCtrlData::bToZero),
    param::field("bRedMarkToZero", &AxRotTextCtrlData::bRedMarkToZero),
    param::field("blockGapCompensate", &AxRotTextCtrlData::blockGapCompensate));

} // namespace

AxRotTextCtrlData::AxRotTextCtrlData() = default;
AxRotTextCtrlData::AxRotTextCtrlData(const AxRotTextCtrlData &other) = default;
AxRotTextCtrlData::AxRotTextCtrlData(AxRotTextCtrlData &&other) noexcept = default;
AxRotTextCtrlData &AxRotTextCtrlData::operator=(const AxRotTextCtrlData &other) = default;
AxRotTextCtrlData &AxRotTextCtrlData::operator=(AxRotTextCtrlData &&other) noexcept = default;
AxRotTextCtrlData::~AxRotTextCtrlData() = default;

AxRotTextCtrlData *AxRotTextCtrlData::clone() const { return new AxRotTextCtrlData(*this); }

SdkError AxRotTextCtrlData::load(const SeriObject &obj) { return param::loadFields(obj, *this, kAxRotTextCtrlDataFields); }

SdkError AxRotTextCtrlData::save(SeriObject &obj) const { return param::saveFields(obj, *this, kAxRotTextCtrlDataFields); }
