/*
 * Loads and saves the focus-optimisation settings through one shared table of keys and members, so
 * both directions use the same names.
 */
#include "pen/OptimizeFocusParam.h"

#include "SeriFields.h"

#include <tuple>

namespace {

// The strings are the stored keys; "interrupAngle" must keep this spelling or saved values are no
// longer found.
constexpr auto kOptimizeFocusFields = std::make_tuple(
    param::field("bEnable", &OptimizeFocusParam::bEnable), param::field("startLen", &OptimizeFocusParam::startLen),
    param::field("endLen", &OptimizeFocusParam::endLen),
    param::field("interrupAngle", &OptimizeFocusParam::interrupAngle));

} // namespace

SdkError OptimizeFocusParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kOptimizeFocusFields); }

SdkError OptimizeFocusParam::save(SeriObject &obj) const
{
    return param::saveFields(obj, *this, kOptimizeFocusFields);
}
