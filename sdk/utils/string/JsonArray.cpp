/*
 * Implements an array handle over a boost.json value: a pointer plus a flag saying whether this
 * handle deletes it. A handle starts without a value (JsonLoad) or owning an empty array
 * (JsonSave). Appends go through ensureValue, which creates the array on first need, while reads
 * go through elementAt. getJsonObject and getJsonArray normally give views into the tree, which
 * are usable only while that tree lives and the element stays in place.
 */
#include "string/JsonArray.h"

#include "algorithm/Base64.h"
#include "string/JsonConvert.h"
#include "string/JsonObject.h"

#include <cwchar>

namespace {

namespace json = boost::json;

const json::array *arrayOf(const json::value *value)
{
    return value && value->is_array() ? &value->get_array() : nullptr;
}

// Null covers a missing value, a value that is not an array and an index past the end; callers
// report all three as SdkError_OutOfRange. The const_cast lets a const getter hand out a view that
// can be written through.
json::value *elementAt(const json::value *value, std::size_t index)
{
    const json::array *array = arrayOf(value);
    if (!array || index >= array->size())
        return nullptr;
    return const_cast<json::value *>(&(*array)[index]);
}

// The type of out selects the readJson overload and with it the accepted range: a stored 300 read
// as unsigned char exceeds 255, gives SdkError_WrongType and leaves out unchanged.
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

JsonArray::JsonArray(JsonArray &&other) noexcept : m_value(nullptr), m_owns(false)
{
    _impl::moveHandle(m_value, m_owns, other.m_value, other.m_owns);
}

JsonArray &JsonArray::operator=(JsonArray &&other) noexcept
{
    // Without this test a self-assignment would free the value before taking it over.
    if (this != &other)
        _impl::moveHandle(m_value, m_owns, other.m_value, other.m_owns);
    return *this;
}

JsonArray::~JsonArray()
{
    release();
}

void JsonArray::release()
{
    _impl::releaseHandle(m_value, m_owns);
}

// Creates an owned array only when there is no value. A view is returned as it is, so appending
// through it changes the tree it looks into.
json::value &JsonArray::ensureValue()
{
    return _impl::ensureHandle(m_value, m_owns, json::kind::array);
}

// The copy owns its tree even when this handle is only a view; a handle without a value gives
// another one without a value.
JsonArray JsonArray::clone() const
{
    JsonArray copy{JsonLoad::instance};
    copy.m_value = _impl::deepCopy(m_value);
    copy.m_owns = copy.m_value != nullptr;
    return copy;
}

void JsonArray::swap(JsonArray &other)
{
    // Pointer and flag must travel together, or one tree would be freed twice and the other not at
    // all.
    std::swap(m_value, other.m_value);
    std::swap(m_owns, other.m_owns);
}

// Keeps the value and its ownership. On a view this empties the array inside the parent tree.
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

// A child that holds no object still appends an empty one. If the child is a view, its content is
// taken out of the tree it looks into.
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

// SdkError_OutOfRange leaves out as it was, but SdkError_WrongType leaves it empty, because
// takeView drops the old value first.
SdkError JsonArray::getJsonObject(std::size_t index, JsonObject &out) const
{
    json::value *element = elementAt(m_value, index);
    if (!element)
        return SdkError_OutOfRange;
    return _impl::takeView(element, json::kind::object, false, out.m_value, out.m_owns);
}

SdkError JsonArray::getJsonArray(std::size_t index, JsonArray &out) const
{
    json::value *element = elementAt(m_value, index);
    if (!element)
        return SdkError_OutOfRange;
    // When out is this handle and owns the tree, the element must be moved out before the tree is
    // freed: with a holding [[1,2],3], a.getJsonArray(0, a) leaves a owning [1,2].
    return _impl::takeView(element, json::kind::array, &out == this && m_owns, out.m_value, out.m_owns);
}

// Null text appends "" whatever the length. With a length given, embedded NULs are kept.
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

SdkError JsonArray::add(const wchar_t *text, std::size_t length)
{
    // The length counts wchar_t units, not bytes.
    if (text && length == 0)
        length = std::wcslen(text);
    ensureValue().get_array().emplace_back(_impl::wideTextToJson(text, length));
    return SdkError_Ok;
}

SdkError JsonArray::add(const std::wstring &text)
{
    ensureValue().get_array().emplace_back(_impl::toJson(text));
    return SdkError_Ok;
}

SdkError JsonArray::addRaw(const void *data, std::size_t length)
{
    return add(algorithm::base64::encode(static_cast<const unsigned char *>(data), length));
}

// Reverses addRaw. An element that is not a string fails before buffer or length is touched; an
// empty string sets length to 0.
SdkError JsonArray::getRaw(std::size_t index, void *buffer, std::size_t &length) const
{
    std::string text;
    const SdkError read = elementInto(m_value, index, text);
    if (read != SdkError_Ok)
        return read;
    return _impl::decodeRawText(text, buffer, length);
}

// The toJson overload decides the stored kind: an unsigned char of 200 becomes the number 200,
// while the char 'A' becomes the string "A".
#define UTILS_JSON_ARRAY_ADD(T)                                                                   \
    SdkError JsonArray::add(T value)                                                              \
    {                                                                                             \
        ensureValue().get_array().emplace_back(_impl::toJson(value));                             \
        return SdkError_Ok;                                                                       \
    }

// Conversion follows the stored value, not the type it was added as: 3.0 reads as the int 3, while
// 3.5 gives SdkError_WrongType.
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
UTILS_JSON_ARRAY_ADD(wchar_t)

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
UTILS_JSON_ARRAY_GET(wchar_t)
UTILS_JSON_ARRAY_GET(std::wstring)

#undef UTILS_JSON_ARRAY_ADD
#undef UTILS_JSON_ARRAY_GET

} // namespace utils
