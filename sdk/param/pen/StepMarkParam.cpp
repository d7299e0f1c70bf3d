/*
 * Loads and saves the step-marking settings through one shared table, so a value is written under
 * the key it is later read from.
 */
#include "pen/StepMarkParam.h"

#include "SeriFields.h"

#include <tuple>

namespace {

// A new member needs an entry here to be stored.
constexpr auto kStepMarkFields = std::make_tuple(param::field("bEnable", &StepMarkParam::bEnable),
                                                 param::field("stepDelay", &StepMarkParam::stepDelay),
                                                 param::field("stepLen", &StepMarkParam::stepLen));

} // namespace

SdkError StepMarkParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kStepMarkFields); }

SdkError StepMarkParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kStepMarkFields); }
