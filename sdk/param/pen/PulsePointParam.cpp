/*
 * Loads and saves the pulse-point settings; both directions share one table, so a key cannot
 * differ between them.
 */
#include "pen/PulsePointParam.h"

#include "SeriFields.h"

#include <tuple>

namespace {

// A member missing here would be neither loaded nor saved.
constexpr auto kPulsePointFields = std::make_tuple(param::field("bEnable", &PulsePointParam::bEnable),
                                                   param::field("pulsePerPoint", &PulsePointParam::pulsePerPoint));

} // namespace

SdkError PulsePointParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kPulsePointFields); }

SdkError PulsePointParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kPulsePointFields); }
