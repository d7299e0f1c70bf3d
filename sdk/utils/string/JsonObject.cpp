#include "string/JsonObject.h"

#include "filesystem/Path.h"
#include "filesystem/RoMmFile.h"
#include "filesystem/WoMmFile.h"
#include "log/LogSource.h"
#include "string/JsonArray.h"
#include "string/JsonConvert.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace utils {

// Handles are built by callers in other libraries: the layout is interface.
struct JsonLayoutCheck
{
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(JsonObject, m_value) == sizeof(void *), "the value pointer follows the vtable pointer");
    static_assert(offsetof(JsonObject, m_owns) == 2 * sizeof(void *), "the owns flag follows the value pointer");
    static_assert(sizeof(JsonObject) == 3 * sizeof(void *), "nothing follows the owns flag");
    static_assert(offsetof(JsonArray, m_value) == sizeof(void *), "the value pointer follows the vtable pointer");
    static_assert(offsetof(JsonArray, m_owns) == 2 * sizeof(void *), "the owns flag follows the value pointer");
    static_assert(sizeof(JsonArray) == 3 * sizeof(void *), "nothing follows the owns flag");
#pragma clang diagnostic pop
};

} // namespace utils

namespace {

namespace json = boost::json;

json::string_view keyText(const char *key)
{
    return key ? json::string_view(key) : json::string_view();
}

const json::object *objectOf(const json::value *value)
{
    return value && value->is_object() ? &value->get_object() : nullptr;
}

const json::value *findMember(const json::value *value, const char *key)
{
    const json::object *object = objectOf(value);
    return object ? object->if_contains(keyText(key)) : nullptr;
}

// Numbers too large for a double parse as infinities; stored as null, as the setters store
// them, so that the text written back reads again.
void nullNonFinite(json::value &value)
{
    switch (value.kind()) {
    case json::kind::double_:
        if (!std::isfinite(value.get_double()))
            value = nullptr;
        break;
    case json::kind::object:
        for (json::key_value_pair &member : value.get_object())
            nullNonFinite(member.value());
        break;
    case json::kind::array:
        for (json::value &element : value.get_array())
            nullNonFinite(element);
        break;
    default:
        break;
    }
}

json::parse_options sdkParseOptions()
{
    json::parse_options options;
    options.max_depth = 64;
    options.allow_comments = true;
    options.allow_trailing_commas = true;
    options.allow_invalid_utf8 = true;
    return options;
}

template <typename T>
SdkError memberInto(const json::value *value, const char *key, T &out)
{
    const json::value *member = findMember(value, key);
    if (!member)
        return SdkError_NotFound;
    return utils::_impl::readJson(*member, out) ? SdkError_Ok : SdkError_WrongType;
}

SdkError memberInto(const json::value *value, const char *key, char &out)
{
    const json::value *member = findMember(value, key);
    if (!member)
        return SdkError_NotFound;
    return utils::_impl::readJsonChar(*member, out, false) ? SdkError_Ok : SdkError_WrongType;
}

template <typename T>
SdkError memberOrDefault(const json::value *value, const char *key, T &out, const T &defaultValue)
{
    const json::value *member = findMember(value, key);
    if (!member) {
        out = defaultValue;
        return SdkError_Ok;
    }
    return utils::_impl::readJson(*member, out) ? SdkError_Ok : SdkError_WrongType;
}

template <typename T>
T memberOr(const json::value *value, const char *key, T defaultValue)
{
    T out{};
    return memberInto(value, key, out) == SdkError_Ok ? out : defaultValue;
}

} // namespace

namespace utils {

JsonObject::JsonObject(const JsonLoad &) : m_value(nullptr), m_owns(false)
{
}

JsonObject::JsonObject(const JsonSave &) : m_value(new json::value(json::object())), m_owns(true)
{
}

JsonObject::JsonObject(JsonObject &&other) noexcept : m_value(other.m_value), m_owns(other.m_owns)
{
    other.m_value = nullptr;
    other.m_owns = false;
}

JsonObject &JsonObject::operator=(JsonObject &&other) noexcept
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

JsonObject::~JsonObject()
{
    release();
}

void JsonObject::release()
{
    if (m_owns)
        delete m_value;
    m_value = nullptr;
    m_owns = false;
}

json::value &JsonObject::ensureValue()
{
    if (!m_value) {
        m_value = new json::value(json::object());
        m_owns = true;
    }
    return *m_value;
}

JsonObject JsonObject::clone() const
{
    JsonObject copy{JsonLoad::instance};
    if (m_value) {
        copy.m_value = new json::value(*m_value, m_value->storage());
        copy.m_owns = true;
    }
    return copy;
}

void JsonObject::swap(JsonObject &other)
{
    std::swap(m_value, other.m_value);
    std::swap(m_owns, other.m_owns);
}

void JsonObject::clear()
{
    if (m_value && m_value->is_object())
        m_value->get_object().clear();
}

SdkError JsonObject::parser(const char *text, std::size_t length)
{
    if (!m_owns) {
        // A view is dropped without touching its parent.
        m_value = new json::value(json::object());
        m_owns = true;
    }
    try {
        json::value parsed = json::parse(json::string_view(text ? text : "", text ? length : 0), json::storage_ptr(),
                                         sdkParseOptions());
        if (!parsed.is_object())
            throw std::invalid_argument("not an object");
        nullNonFinite(parsed);
        m_value->get_object().swap(parsed.get_object());
        return SdkError_Ok;
    } catch (const std::exception &error) {
        UTILS_LOG(LogLevel_Error, "Utils", "json parser failed: %s", error.what());
        return SdkError_ParseFailed;
    } catch (...) {
        UTILS_LOG(LogLevel_Error, "Utils", "%s", "json parser failed");
        return SdkError_Failed;
    }
}

SdkError JsonObject::parser(const std::string &text)
{
    return parser(text.data(), text.size());
}

SdkError JsonObject::readFromFile(const path &file)
{
    ro_mmfile map(file, ~std::uint64_t(0), 0, '\n');
    if (!map.isOpen())
        return SdkError_NotOpen;
    return parser(map.data(), static_cast<std::size_t>(map.size()));
}

SdkError JsonObject::writeToFile(const path &file) const
{
    const std::string text = stringfy();
    wo_mmfile map(file, text.size());
    if (!map.isOpen())
        return SdkError_NotOpen;
    if (map.size() < text.size())
        return SdkError_OutOfRange;
    return map.write(text.data(), text.size(), 0);
}

std::string JsonObject::stringfy() const
{
    const json::object *object = objectOf(m_value);
    return object ? json::serialize(*object) : std::string("{}");
}

std::vector<std::string> JsonObject::keys() const
{
    std::vector<std::string> names;
    if (const json::object *object = objectOf(m_value)) {
        names.reserve(object->size());
        for (const json::key_value_pair &member : *object)
            names.emplace_back(member.key().data(), member.key().size());
    }
    return names;
}

bool JsonObject::exist(const char *key) const
{
    return findMember(m_value, key) != nullptr;
}

void JsonObject::erase(const char *key)
{
    if (m_value && m_value->is_object())
        m_value->get_object().erase(keyText(key));
}

bool JsonObject::isNull() const
{
    const json::object *object = objectOf(m_value);
    return !object || object->empty();
}

bool JsonObject::isNull(const char *key) const
{
    const json::value *member = findMember(m_value, key);
    return !member || member->is_null();
}

SdkError JsonObject::setNull(const char *key)
{
    ensureValue().get_object().insert_or_assign(keyText(key), nullptr);
    return SdkError_Ok;
}

SdkError JsonObject::setJsonObject(const char *key, JsonObject &&child)
{
    // The content leaves the child first: the child may be a view of the member replaced here.
    json::object content;
    if (child.m_value && child.m_value->is_object())
        content = std::move(child.m_value->get_object());
    ensureValue().get_object().insert_or_assign(keyText(key), std::move(content));
    return SdkError_Ok;
}

SdkError JsonObject::setJsonArray(const char *key, JsonArray &&child)
{
    json::array content;
    if (child.m_value && child.m_value->is_array())
        content = std::move(child.m_value->get_array());
    ensureValue().get_object().insert_or_assign(keyText(key), std::move(content));
    return SdkError_Ok;
}

SdkError JsonObject::getJsonObject(const char *key, JsonObject &out) const
{
    json::value *member = const_cast<json::value *>(findMember(m_value, key));
    if (!member)
        return SdkError_NotFound;
    if (&out == this && m_owns) {
        // Becoming a view of its own member would free the member with the tree: keep the
        // member alone instead.
        json::value *kept = member->is_object() ? new json::value(std::move(*member)) : nullptr;
        out.release();
        out.m_value = kept;
        out.m_owns = kept != nullptr;
        return kept ? SdkError_Ok : SdkError_WrongType;
    }
    out.release();
    if (!member->is_object())
        return SdkError_WrongType;
    out.m_value = member;
    return SdkError_Ok;
}

SdkError JsonObject::getJsonArray(const char *key, JsonArray &out) const
{
    json::value *member = const_cast<json::value *>(findMember(m_value, key));
    if (!member)
        return SdkError_NotFound;
    out.release();
    if (!member->is_array())
        return SdkError_WrongType;
    out.m_value = member;
    return SdkError_Ok;
}

SdkError JsonObject::set(const char *key, const char *text, std::size_t length)
{
    ensureValue().get_object().insert_or_assign(keyText(key), _impl::textToJson(text, length));
    return SdkError_Ok;
}

SdkError JsonObject::set(const char *key, const std::string &text)
{
    ensureValue().get_object().insert_or_assign(keyText(key), _impl::toJson(text));
    return SdkError_Ok;
}

SdkError JsonObject::set(const char *key, signed char value)
{
    ensureValue().get_object().insert_or_assign(keyText(key), _impl::toJson(value));
    return SdkError_Ok;
}

#define UTILS_JSON_OBJECT_SET(T)                                                                  \
    SdkError JsonObject::set(const char *key, const T &value)                                     \
    {                                                                                             \
        ensureValue().get_object().insert_or_assign(keyText(key), _impl::toJson(value));          \
        return SdkError_Ok;                                                                       \
    }

#define UTILS_JSON_OBJECT_GET(T)                                                                  \
    SdkError JsonObject::get(const char *key, T &out) const { return memberInto(m_value, key, out); } \
    SdkError JsonObject::get(const char *key, T &out, T defaultValue) const                      \
    {                                                                                             \
        return memberOrDefault(m_value, key, out, defaultValue);                                  \
    }                                                                                             \
    T JsonObject::load(const char *key, T defaultValue) const { return memberOr(m_value, key, defaultValue); }

UTILS_JSON_OBJECT_SET(bool)
UTILS_JSON_OBJECT_SET(unsigned char)
UTILS_JSON_OBJECT_SET(short)
UTILS_JSON_OBJECT_SET(unsigned short)
UTILS_JSON_OBJECT_SET(int)
UTILS_JSON_OBJECT_SET(unsigned int)
UTILS_JSON_OBJECT_SET(long)
UTILS_JSON_OBJECT_SET(unsigned long)
UTILS_JSON_OBJECT_SET(long long)
UTILS_JSON_OBJECT_SET(unsigned long long)
UTILS_JSON_OBJECT_SET(float)
UTILS_JSON_OBJECT_SET(double)
UTILS_JSON_OBJECT_SET(char)

UTILS_JSON_OBJECT_GET(bool)
UTILS_JSON_OBJECT_GET(signed char)
UTILS_JSON_OBJECT_GET(unsigned char)
UTILS_JSON_OBJECT_GET(short)
UTILS_JSON_OBJECT_GET(unsigned short)
UTILS_JSON_OBJECT_GET(int)
UTILS_JSON_OBJECT_GET(unsigned int)
UTILS_JSON_OBJECT_GET(long)
UTILS_JSON_OBJECT_GET(unsigned long)
UTILS_JSON_OBJECT_GET(long long)
UTILS_JSON_OBJECT_GET(unsigned long long)
UTILS_JSON_OBJECT_GET(float)
UTILS_JSON_OBJECT_GET(double)
UTILS_JSON_OBJECT_GET(char)

#undef UTILS_JSON_OBJECT_SET
#undef UTILS_JSON_OBJECT_GET

SdkError JsonObject::get(const char *key, std::string &out) const
{
    return memberInto(m_value, key, out);
}

SdkError JsonObject::get(const char *key, std::string &out, const std::string &defaultValue) const
{
    return memberOrDefault(m_value, key, out, defaultValue);
}

std::string JsonObject::load(const char *key, const std::string &defaultValue) const
{
    return memberOr(m_value, key, defaultValue);
}

std::string JsonObject::load(const char *key, const char *defaultValue) const
{
    return memberOr(m_value, key, std::string(defaultValue ? defaultValue : ""));
}

} // namespace utils
