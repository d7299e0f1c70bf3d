/*
 * Loads and saves the wobble settings by key through one table shared by both directions.
 */
#include "pen/WobbleParam.h"

#include "SeriFields.h"

#include <tuple>

namespace {

// Entries name members by pointer, so this table does not depend on the struct's member order, as
// the block copy does.
constexpr auto kWobbleFields = std::make_tuple(
    param::field("bEnable", &WobbleParam::bEnable), param::field("wobbleType", &WobbleParam::wobbleType),
    param::field("wobbleDiaX", &WobbleParam::wobbleDiaX), param::field("wobbleDiaY", &WobbleParam::wobbleDiaY),
    param::field("wobbleSpace", &WobbleParam::wobbleSpace));

} // namespace

SdkError WobbleParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kWobbleFields); }

SdkError WobbleParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kWobbleFields); }
