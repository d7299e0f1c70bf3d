#include "fill/RectArrayParam.h"

#include "SeriFields.h"
#include "manager/DefaultParamMgr.h"

#include <tuple>

namespace param {

template <>
struct SeriValue<RectArrayParam::Flags>
{
    static SdkError load(const SeriObject &obj, const char *key, RectArrayParam::Flags &out)
    {
        return SeriValue<std::uint8_t>::load(obj, key, out.bits);
    }
    static SdkError save(SeriObject &obj, const char *key, const RectArrayParam::Flags &value)
    {
        return SeriValue<std::uint8_t>::save(obj, key, value.bits);
    }
};

} // namespace param

namespace {

constexpr auto kRectArrayFields = std::make_tuple(
    param::field("flags", &RectArrayParam::flags), param::field("rowCount", &RectArrayParam::rowCount),
    param::field("colCount", &RectArrayParam::colCount),
    param::field("rowDistIncrease", &RectArrayParam::rowDistIncrease),
    param::field("colDistIncrease", &RectArrayParam::colDistIncrease));

} // namespace

RectArrayParam::RectArrayParam() { DefaultParamMgr::takeDefaults("struct RectArrayParam", *this); }

SdkError RectArrayParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kRectArrayFields); }

SdkError RectArrayParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kRectArrayFields); }

bool RectArrayParam::operator==(const RectArrayParam &other) const
{
    return flags.bits == other.flags.bits && rowCount == other.rowCount && colCount == other.colCount &&
           param::nearlyEqual(rowDistIncrease, other.rowDistIncrease) &&
           param::nearlyEqual(colDistIncrease, other.colDistIncrease);
}
