/*
 * Copies and stores the five values of the extra shift and rotation. Nothing is applied to points
 * here: load and save pass the values through the field table, and clone lets an ExtParamProxy
 * hold its own copy, as in the mrExt member of MarkCtrlData.
 */
#include "marking/MRPara.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kMRParaFields = std::make_tuple(
    param::field("fDx", &MRPara::fDx),
    param::field("fDy", &MRPara::fDy),
    param::field("fRa", &MRPara::fRa),
    param::field("fCx", &MRPara::fCx),
    param::field("fCy", &MRPara::fCy));

} // namespace

MRPara::MRPara() = default;
MRPara::MRPara(const MRPara &other) = default;
MRPara::MRPara(MRPara &&other) noexcept = default;
MRPara &MRPara::operator=(const MRPara &other) = default;
MRPara &MRPara::operator=(MRPara &&other) noexcept = default;
MRPara::~MRPara() = default;

MRPara *MRPara::clone() const { return new MRPara(*this); }

SdkError MRPara::load(const SeriObject &obj) { return param::loadFields(obj, *this, kMRParaFields); }

SdkError MRPara::save(SeriObject &obj) const { return param::saveFields(obj, *this, kMRParaFields); }
