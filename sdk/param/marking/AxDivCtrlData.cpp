/*
 * Gives the division record its copy, clone, load and save behaviour. One table names ten fields,
 * nine scalars and a list of floats, and both directions of storage go through it, so they share
 * the same keys.
 */
#include "marking/AxDivCtrlData.h"

#include "SeriFields.h"

#include <tuple>
#include "NumberListValue.h"

namespace {

// A member missing from this table would still be copied by clone but would take no part in load
// or save.
constexpr auto kAxDivCtrlDataFields = std::make_tuple(
    param::field("axisId", &AxDivCtrlData::axisId),
    param::field("mainDir", &AxDivCtrlData::mainDir),
    param::field("stepLen", &AxDivCtrlData::stepLen),
    param::field("diameter", &AxDivCtrlData::diameter),
    param::field("bDivMark", &AxDivCtrlData::bDivMark),
    param::field("vDivStep", &AxDivCtrlData::vDivStep),
    param::field("bToZero", &AxDivCtrlData::bToZero),
    param::field("bRedMarkToZero", &AxDivCtrlData::bRedMarkToZero),
    param::field("dislocCompensate", &AxDivCtrlData::dislocCompensate),
    param::field("blockGapCompensate", &AxDivCtrlData::blockGapCompensate));

} // namespace

AxDivCtrlData::AxDivCtrlData() = default;
AxDivCtrlData::AxDivCtrlData(const AxDivCtrlData &other) = default;
// The list's storage passes to the new record, which leaves the source's vDivStep empty while its
// scalars keep their values.
AxDivCtrlData::AxDivCtrlData(AxDivCtrlData &&other) noexcept = default;
AxDivCtrlData &AxDivCtrlData::operator=(const AxDivCtrlData &other) = default;
AxDivCtrlData &AxDivCtrlData::operator=(AxDivCtrlData &&other) noexcept = default;
AxDivCtrlData::~AxDivCtrlData() = default;

// The copy constructor duplicates vDivStep, so clone and original can be changed independently.
AxDivCtrlData *AxDivCtrlData::clone() const { return new AxDivCtrlData(*this); }

SdkError AxDivCtrlData::load(const SeriObject &obj) { return param::loadFields(obj, *this, kAxDivCtrlDataFields); }

SdkError AxDivCtrlData::save(SeriObject &obj) const { return param::saveFields(obj, *this, kAxDivCtrlDataFields); }
