#include "SeriObject.h"

#include "SeriArray.h"

#include <cmath>
#include <utility>

SeriObject::SeriObject(const utils::JsonLoad &tag) : utils::JsonObject(tag), m_info(nullptr)
{
}

SeriObject::SeriObject(const utils::JsonSave &tag) : utils::JsonObject(tag), m_info(nullptr)
{
}

SeriObject::SeriObject(utils::JsonObject &&value, const SeriInfo *info)
    : utils::JsonObject(std::move(value)), m_info(info)
{
}

SeriObject::SeriObject(SeriObject &&other) noexcept : utils::JsonObject(std::move(other.json())), m_info(other.m_info)
{
}

SeriObject &SeriObject::operator=(SeriObject &&other) noexcept
{
    if (this != &other) {
        json() = std::move(other.json());
        m_info = other.m_info;
    }
    return *this;
}

SeriObject::~SeriObject() = default;

void SeriObject::swap(SeriObject &other)
{
    json().swap(other.json());
    std::swap(m_info, other.m_info);
}

SeriObject SeriObject::clone() const
{
    return SeriObject(json().clone(), m_info);
}

const SeriInfo *SeriObject::info() const
{
    return m_info;
}

utils::JsonObject &SeriObject::json()
{
    return *this;
}

const utils::JsonObject &SeriObject::json() const
{
    return *this;
}

SdkError SeriObject::setSeriObject(const char *key, SeriObject &&child)
{
    child.m_info = m_info;
    return setJsonObject(key, std::move(child.json()));
}

SdkError SeriObject::getSeriObject(const char *key, SeriObject &out) const
{
    out.m_info = m_info;
    return getJsonObject(key, out.json());
}

SdkError SeriObject::setSeriArray(const char *key, SeriArray &&child)
{
    child.m_info = m_info;
    return setJsonArray(key, std::move(static_cast<utils::JsonArray &>(child)));
}

SdkError SeriObject::getSeriArray(const char *key, SeriArray &out) const
{
    out.m_info = m_info;
    return getJsonArray(key, out);
}

SdkError SeriObject::set(const char *key, const float &value)
{
    if (!std::isfinite(value))
        return SdkError_InvalidArgument;
    return utils::JsonObject::set(key, value);
}

SdkError SeriObject::set(const char *key, const double &value)
{
    if (!std::isfinite(value))
        return SdkError_InvalidArgument;
    return utils::JsonObject::set(key, value);
}
