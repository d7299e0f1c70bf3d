#include "card/LmcParam.h"

#include "SeriFields.h"

#include <tuple>
#include <utility>

namespace {

// extParam has no key.
constexpr auto kLmcFields = std::make_tuple(
    param::field("laserParam", &LmcParam::laserParam), param::field("galvoParam", &LmcParam::galvoParam),
    param::field("markParam", &LmcParam::markParam), param::field("redParam", &LmcParam::redParam),
    param::field("ioParam", &LmcParam::ioParam), param::field("axParArray", &LmcParam::axParArray),
    param::field("flyParam", &LmcParam::flyParam));

} // namespace

LmcParam::LmcParam() = default;
LmcParam::LmcParam(const LmcParam &other) = default;
LmcParam::LmcParam(LmcParam &&other) noexcept = default;
LmcParam &LmcParam::operator=(const LmcParam &other) = default;

// A vector moved onto itself comes out empty: a card assigned to itself keeps its axes.
LmcParam &LmcParam::operator=(LmcParam &&other)
{
    if (this == &other)
        return *this;
    laserParam = std::move(other.laserParam);
    galvoParam = std::move(other.galvoParam);
    markParam = other.markParam;
    redParam = other.redParam;
    ioParam = other.ioParam;
    axParArray = std::move(other.axParArray);
    flyParam = std::move(other.flyParam);
    extParam = other.extParam;
    return *this;
}

LmcParam::~LmcParam() = default;

SdkError LmcParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kLmcFields); }

SdkError LmcParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kLmcFields); }
