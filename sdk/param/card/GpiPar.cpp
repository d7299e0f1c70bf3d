#include "card/GpiPar.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kGpiFields = std::make_tuple(param::field("bEnable", &GpiPar::bEnable),
                                            param::field("index", &GpiPar::index),
                                            param::field("bLevel", &GpiPar::bLevel),
                                            param::field("fliterTime", &GpiPar::fliterTime));

} // namespace

GpiPar::GpiPar() = default;

SdkError GpiPar::load(const SeriObject &obj) { return param::loadFields(obj, *this, kGpiFields); }

SdkError GpiPar::save(SeriObject &obj) const { return param::saveFields(obj, *this, kGpiFields); }
