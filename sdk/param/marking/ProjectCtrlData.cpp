/*
 * Connects the projection record's three members to their stored keys and supplies its value
 * copying. Load and save use the one table, so a key edited there changes in both directions at
 * once.
 */
#include "marking/ProjectCtrlData.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kProjectCtrlDataFields = std::make_tuple(
    param::field("nProjectType", &ProjectCtrlData::nProjectType),
    param::field("diameter", &ProjectCtrlData::diameter),
    param::field("fFocus", &ProjectCtrlData::fFocus));

} // namespace

ProjectCtrlData::ProjectCtrlData() = default;
ProjectCtrlData::ProjectCtrlData(const ProjectCtrlData &other) = default;
ProjectCtrlData::ProjectCtrlData(ProjectCtrlData &&other) noexcept = default;
ProjectCtrlData &ProjectCtrlData::operator=(const ProjectCtrlData &other) = default;
ProjectCtrlData &ProjectCtrlData::operator=(ProjectCtrlData &&other) noexcept = default;
ProjectCtrlData::~ProjectCtrlData() = default;

// Copies the most-derived type, so a clone made through an ExtParam pointer is not sliced.
ProjectCtrlData *ProjectCtrlData::clone() const { return new ProjectCtrlData(*this); }

SdkError ProjectCtrlData::load(const SeriObject &obj) { return param::loadFields(obj, *this, kProjectCtrlDataFields); }

SdkError ProjectCtrlData::save(SeriObject &obj) const { return param::saveFields(obj, *this, kProjectCtrlDataFields); }
