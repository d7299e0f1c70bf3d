#include "string/JsonArray.h"

#include "string/JsonConvert.h"
#include "string/JsonObject.h"

namespace {

namespace json = boost::json;

const json::array *arrayOf(const json::value *value)
{
    return value && value->is_array() ? &value->get_array() : nullptr;
}

json::value *elementAt(const json::value *value, std::size_t index)
{
    const json::array *array = arrayOf(value);
    if (!array || index >= array->size())
        return nullptr;
    return const_cast<json::value *>(&(*array)[index]);
}

template <typename T>
SdkError elementInto(const json::value *value, std::size_t index, T &out)
{
    const json::value *element = elementAt(value, index);
    if (!element)
        return SdkError_OutOfRange;
    return utils::_impl::readJson(*element, out) ? SdkError_Ok : SdkError_WrongType;
}

} // namespace

namespace utils {

JsonArray::JsonArray(const JsonLoad &) : m_value(nullptr), m_owns(false)
{
}

JsonArray::JsonArray(const JsonSave &) : m_value(new json::value(json::array())), m_owns(true)
{
}

JsonArray::JsonArray(JsonArray &&other) noexcept : m_value(other.m_value), m_owns(other.m_owns)
{
    other.m_value = nullptr;
    other.m_owns = false;
}

JsonArray &JsonArray::operator=(JsonArray &&other) noexcept
{
    if (this != &other) {
        release();
        m_value = other.m_value;
        m_owns = other.m_owns;
        other.m_value = nullptr;
        other.m_owns = false;
    }
    return *this;
}

JsonArray::~JsonArray()
{
    release();
}

void JsonArray::release()
{
    if (m_owns)
        delete m_value;
    m_value = nullptr;
    m_owns = false;
}

json::value &JsonArray::ensureValue()
{
    if (!m_value) {
        m_value = new json::value(json::array());
        m_owns = true;
    }
    return *m_value;
}

JsonArray JsonArray::clone() const
{
    JsonArray copy{JsonLoad::instance};
    if (m_value) {
        copy.m_value = new json::value(*m_value, m_value->storage());
        copy.m_owns = true;
    }
    return copy;
}

void JsonArray::swap(JsonArray &other)
{
    std::swap(m_value, other.m_value);
    std::swap(m_owns, other.m_owns);
}

void JsonArray::clear()
{
    if (m_value && m_value->is_array())
        m_value->get_array().clear();
}

std::size_t JsonArray::size() const
{
    const json::array *array = arrayOf(m_value);
    return array ? array->size() : 0;
}

void JsonArray::reserve(std::size_t n)
{
    json::array &array = ensureValue().get_array();
    if (array.capacity() < n)
        array.reserve(n);
}

SdkError JsonArray::addJsonObject(JsonObject &&child)
{
    json::object content;
    if (child.m_value && child.m_value->is_object())
        content = std::move(child.m_value->get_object());
    ensureValue().get_array().emplace_back(std::move(content));
    return SdkError_Ok;
}

SdkError JsonArray::addJsonArray(JsonArray &&child)
{
    // Out of the child first: appending may move the elements the child views.
    json::array content;
    if (child.m_value && child.m_value->is_array())
        content = std::move(child.m_value->get_array());
    ensureValue().get_array().emplace_back(std::move(content));
    return SdkError_Ok;
}

SdkError JsonArray::getJsonObject(std::size_t index, JsonObject &out) const
{
    json::value *element = elementAt(m_value, index);
    if (!element)
        return SdkError_OutOfRange;
    out.release();
    if (!element->is_object())
        return SdkError_WrongType;
    out.m_value = element;
    return SdkError_Ok;
}

SdkError JsonArray::getJsonArray(std::size_t index, JsonArray &out) const
{
    json::value *element = elementAt(m_value, index);
    if (!element)
        return SdkError_OutOfRange;
    if (&out == this && m_owns) {
        // A view of its own element would be freed with the tree: keep the element alone.
        json::value *kept = element->is_array() ? new json::value(std::move(*element)) : nullptr;
        out.release();
        out.m_value = kept;
        out.m_owns = kept != nullptr;
        return kept ? SdkError_Ok : SdkError_WrongType;
    }
    out.release();
    if (!element->is_array())
        return SdkError_WrongType;
    out.m_value = element;
    return SdkError_Ok;
}

SdkError JsonArray::add(const char *text, std::size_t length)
{
    if (text && length == 0)
        length = std::strlen(text);
    ensureValue().get_array().emplace_back(_impl::textToJson(text, length));
    return SdkError_Ok;
}

SdkError JsonArray::add(const std::string &text)
{
    ensureValue().get_array().emplace_back(_impl::toJson(text));
    return SdkError_Ok;
}

#define UTILS_JSON_ARRAY_ADD(T)                                                                   \
    SdkError JsonArray::add(T value)                                                              \
    {                                                                                             \
        ensureValue().get_array().emplace_back(_impl::toJson(value));                             \
        return SdkError_Ok;                                                                       \
    }

#define UTILS_JSON_ARRAY_GET(T)                                                                   \
    SdkError JsonArray::get(std::size_t index, T &out) const { return elementInto(m_value, index, out); }

UTILS_JSON_ARRAY_ADD(signed char)
UTILS_JSON_ARRAY_ADD(unsigned char)
UTILS_JSON_ARRAY_ADD(short)
UTILS_JSON_ARRAY_ADD(unsigned short)
UTILS_JSON_ARRAY_ADD(int)
UTILS_JSON_ARRAY_ADD(unsigned int)
UTILS_JSON_ARRAY_ADD(long)
UTILS_JSON_ARRAY_ADD(unsigned long)
UTILS_JSON_ARRAY_ADD(long long)
UTILS_JSON_ARRAY_ADD(unsigned long long)
UTILS_JSON_ARRAY_ADD(float)
UTILS_JSON_ARRAY_ADD(double)
UTILS_JSON_ARRAY_ADD(char)

UTILS_JSON_ARRAY_GET(bool)
UTILS_JSON_ARRAY_GET(signed char)
UTILS_JSON_ARRAY_GET(unsigned char)
UTILS_JSON_ARRAY_GET(short)
UTILS_JSON_ARRAY_GET(unsigned short)
UTILS_JSON_ARRAY_GET(int)
UTILS_JSON_ARRAY_GET(unsigned int)
UTILS_JSON_ARRAY_GET(long)
UTILS_JSON_ARRAY_GET(unsigned long)
UTILS_JSON_ARRAY_GET(long long)
UTILS_JSON_ARRAY_GET(unsigned long long)
UTILS_JSON_ARRAY_GET(float)
UTILS_JSON_ARRAY_GET(double)
UTILS_JSON_ARRAY_GET(char)
UTILS_JSON_ARRAY_GET(std::string)

#undef UTILS_JSON_ARRAY_ADD
#undef UTILS_JSON_ARRAY_GET

} // namespace utils
