#include "card/GpoPar.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kGpoFields = std::make_tuple(
    param::field("bEnable", &GpoPar::bEnable), param::field("index", &GpoPar::index),
    param::field("bLevel", &GpoPar::bLevel), param::field("outTime", &GpoPar::outTime),
    param::field("delayMode", &GpoPar::delayMode), param::field("delayValue", &GpoPar::delayValue));

} // namespace

GpoPar::GpoPar() = default;

SdkError GpoPar::load(const SeriObject &obj) { return param::loadFields(obj, *this, kGpoFields); }

SdkError GpoPar::save(SeriObject &obj) const { return param::saveFields(obj, *this, kGpoFields); }
