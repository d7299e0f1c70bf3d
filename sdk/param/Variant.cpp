#include "Variant.h"

#include "SeriError.h"
#include "string/JsonTag.h"

#include <utility>

Variant::Variant() : SeriObject(utils::JsonSave::instance)
{
}

Variant::Variant(const Variant &other) : SeriObject(other.clone())
{
}

Variant &Variant::operator=(const Variant &other)
{
    if (this != &other)
        SeriObject::operator=(other.clone());
    return *this;
}

Variant::Variant(Variant &&other) noexcept = default;
Variant &Variant::operator=(Variant &&other) noexcept = default;
Variant::~Variant() = default;

SdkError Variant::save(SeriObject &obj) const
{
    const SdkError code = obj.setSeriObject("variant", clone());
    if (code != SdkError_Ok && param::stopsOn(code))
        return code;
    return SdkError_Ok;
}

SdkError Variant::load(const SeriObject &obj)
{
    SeriObject view(utils::JsonLoad::instance);
    const SdkError code = obj.getSeriObject("variant", view);
    if (code != SdkError_Ok)
        return param::stopsOn(code) ? code : SdkError_Ok;
    SeriObject::operator=(view.clone());
    return SdkError_Ok;
}
