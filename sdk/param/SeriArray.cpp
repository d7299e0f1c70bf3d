#include "SeriArray.h"

#include "SeriObject.h"

#include <cmath>
#include <utility>

SeriArray::SeriArray(const utils::JsonLoad &tag) : utils::JsonArray(tag), m_info(nullptr)
{
}

SeriArray::SeriArray(const utils::JsonSave &tag) : utils::JsonArray(tag), m_info(nullptr)
{
}

SeriArray::SeriArray(utils::JsonArray &&value, const SeriInfo *info) : utils::JsonArray(std::move(value)), m_info(info)
{
}

SeriArray::SeriArray(SeriArray &&other) noexcept
    : utils::JsonArray(std::move(static_cast<utils::JsonArray &>(other))), m_info(other.m_info)
{
}

SeriArray &SeriArray::operator=(SeriArray &&other) noexcept
{
    if (this != &other) {
        utils::JsonArray::operator=(std::move(static_cast<utils::JsonArray &>(other)));
        m_info = other.m_info;
    }
    return *this;
}

SeriArray::~SeriArray() = default;

void SeriArray::swap(SeriArray &other)
{
    utils::JsonArray::swap(other);
    std::swap(m_info, other.m_info);
}

SeriArray SeriArray::clone() const
{
    return SeriArray(utils::JsonArray::clone(), m_info);
}

const SeriInfo *SeriArray::info() const
{
    return m_info;
}

SdkError SeriArray::addSeriObject(SeriObject &&child)
{
    child.m_info = m_info;
    return addJsonObject(std::move(child.json()));
}

SdkError SeriArray::getSeriObject(std::size_t index, SeriObject &out) const
{
    out.m_info = m_info;
    return getJsonObject(index, out.json());
}

SdkError SeriArray::addSeriArray(SeriArray &&child)
{
    child.m_info = m_info;
    return addJsonArray(std::move(static_cast<utils::JsonArray &>(child)));
}

SdkError SeriArray::getSeriArray(std::size_t index, SeriArray &out) const
{
    out.m_info = m_info;
    return getJsonArray(index, out);
}

SdkError SeriArray::add(float value)
{
    if (!std::isfinite(value))
        return SdkError_InvalidArgument;
    return utils::JsonArray::add(value);
}

SdkError SeriArray::add(double value)
{
    if (!std::isfinite(value))
        return SdkError_InvalidArgument;
    return utils::JsonArray::add(value);
}
