/*
 * Stores the run settings through a ten-entry table and fixes their order in memory with
 * compile-time checks. Copies duplicate the two extensions, while load and save leave them out, so
 * loading into an existing record keeps the extensions it had.
 */
#include "marking/MarkCtrlData.h"

#include "SeriFields.h"

#include <cstddef>
#include <tuple>

namespace {

constexpr auto kMarkCtrlFields = std::make_tuple(
    param::field("markType", &MarkCtrlData::markType), param::field("bAsyn", &MarkCtrlData::bAsyn),
    param::field("bOnline", &MarkCtrlData::bOnline), param::field("markCount", &MarkCtrlData::markCount),
    param::field("bContinuousMark", &MarkCtrlData::bContinuousMark),
    param::field("bSelectMark", &MarkCtrlData::bSelectMark),
    param::field("bRedLightMark", &MarkCtrlData::bRedLightMark),
    param::field("bSimulateMark", &MarkCtrlData::bSimulateMark),
    param::field("bNoLightMode", &MarkCtrlData::bNoLightMode), param::field("pointTime", &MarkCtrlData::pointTime));

// The board API and the executor address the members by their place.
#define ZT_MARK_AFTER(a, b) static_assert(offsetof(MarkCtrlData, a) < offsetof(MarkCtrlData, b), #a " before " #b)
// Each check compares two neighbours, so the chain fixes the whole order from markType to mrExt.
// It says nothing of distances: a member inserted between two others passes, though it may shift
// those after it.
ZT_MARK_AFTER(markType, bAsyn);
ZT_MARK_AFTER(bAsyn, bOnline);
ZT_MARK_AFTER(bOnline, markCount);
ZT_MARK_AFTER(markCount, bContinuousMark);
ZT_MARK_AFTER(bContinuousMark, bSelectMark);
ZT_MARK_AFTER(bSelectMark, bRedLightMark);
ZT_MARK_AFTER(bRedLightMark, bSimulateMark);
ZT_MARK_AFTER(bSimulateMark, bNoLightMode);
ZT_MARK_AFTER(bNoLightMode, pointTime);
ZT_MARK_AFTER(pointTime, ctrlExt);
ZT_MARK_AFTER(ctrlExt, mrExt);
#undef ZT_MARK_AFTER
static_assert(sizeof(MarkType) == 4, "a 32-bit marking kind");

} // namespace

MarkCtrlData::MarkCtrlData() = default;
MarkCtrlData::MarkCtrlData(const MarkCtrlData &other) = default;
MarkCtrlData::MarkCtrlData(MarkCtrlData &&other) noexcept = default;
MarkCtrlData &MarkCtrlData::operator=(const MarkCtrlData &other) = default;
// The cast to a const reference picks the copy assignment, which clones both extensions; std::move
// here would call this same operator without end.
MarkCtrlData &MarkCtrlData::operator=(MarkCtrlData &&other) { return *this = static_cast<const MarkCtrlData &>(other); }
// Members go in reverse order: the second extension before the first.
MarkCtrlData::~MarkCtrlData() = default;

SdkError MarkCtrlData::load(const SeriObject &obj) { return param::loadFields(obj, *this, kMarkCtrlFields); }

SdkError MarkCtrlData::save(SeriObject &obj) const { return param::saveFields(obj, *this, kMarkCtrlFields); }
