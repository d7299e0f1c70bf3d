/*
 * Implements a JSON object handle over a boost.json tree: a pointer to a value plus a flag that
 * tells an owner from a view. Text enters through parser, which builds a complete new tree with
 * the event handler below and swaps it in only after success, and leaves through stringfy; the
 * file calls are layers on those two. Reads go through findMember and the memberInto helpers,
 * which treat an empty handle, a value of another kind and an absent key alike. Setters go through
 * ensureValue first, so they also work on a handle that holds nothing yet.
 */
#include "string/JsonObject.h"

#include "filesystem/Path.h"
#include "filesystem/RoMmFile.h"
#include "filesystem/WoMmFile.h"
#include "log/LogSource.h"
#include "string/JsonArray.h"
#include "string/JsonConvert.h"

#include <boost/json/basic_parser_impl.hpp>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <system_error>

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

// A null key acts as the empty key, because building a string_view from a null pointer would read
// through it.
json::string_view keyText(const char *key)
{
    return key ? json::string_view(key) : json::string_view();
}

// Answers null both for no value and for a value of another kind, so callers need one test and can
// then use the object directly.
const json::object *objectOf(const json::value *value)
{
    return value && value->is_object() ? &value->get_object() : nullptr;
}

// The result points into the tree itself. It stops being valid when the member is erased or when
// an insertion makes the object reallocate its storage.
const json::value *findMember(const json::value *value, const char *key)
{
    const json::object *object = objectOf(value);
    return object ? object->if_contains(keyText(key)) : nullptr;
}

// Builds the parsed tree as boost.json's own parser does, but reads every double from its
// literal with a correctly rounded conversion: boost.json 1.81 reads long mantissas a unit in
// the last place off, so a document written and read again drifted. Numbers beyond a double
// become null, as the setters store non-finite values, so that what is written reads again.
struct PreciseJsonHandler
{
    // basic_parser looks these four limits up by name in its handler and fails the parse when one
    // is exceeded.
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    // Finished values wait here until their container ends. For {"a":[1,2]} the pushes are key a,
    // 1, 2, then push_array(2) folds the two numbers into one value and push_object(1) folds the
    // key and that array into the result.
    json::value_stack st;
    // Holds the leading pieces of a number that arrives in parts. It must be empty between
    // numbers, since on_double takes any content as the start of its own literal; hence the clear
    // in each number event.
    std::string numberText;

    explicit PreciseJsonHandler(json::storage_ptr sp) : st(std::move(sp)) {}

    bool on_document_begin(json::error_code &) { return true; }
    bool on_document_end(json::error_code &) { return true; }
    // Nothing is recorded at the start of a container: the end event brings the element count, and
    // the elements are already on the stack.
    bool on_object_begin(json::error_code &) { return true; }
    bool on_object_end(std::size_t n, json::error_code &) { st.push_object(n); return true; }
    bool on_array_begin(json::error_code &) { return true; }
    bool on_array_end(std::size_t n, json::error_code &) { st.push_array(n); return true; }
    // The characters of a split key or string pile up on the stack, and the next push_key or
    // push_string joins them to its own piece.
    bool on_key_part(json::string_view s, std::size_t, json::error_code &) { st.push_chars(s); return true; }
    bool on_key(json::string_view s, std::size_t, json::error_code &) { st.push_key(s); return true; }
    bool on_string_part(json::string_view s, std::size_t, json::error_code &) { st.push_chars(s); return true; }
    bool on_string(json::string_view s, std::size_t, json::error_code &) { st.push_string(s); return true; }
    bool on_number_part(json::string_view s, json::error_code &) { numberText.append(s.data(), s.size()); return true; }
    bool on_int64(std::int64_t i, json::string_view, json::error_code &) { numberText.clear(); st.push_int64(i); return true; }
    bool on_uint64(std::uint64_t u, json::string_view, json::error_code &) { numberText.clear(); st.push_uint64(u); return true; }
    // d is the parser's own reading and serves only as the fallback; the literal s is converted
    // again to get the exact value.
    bool on_double(double d, json::string_view s, json::error_code &)
    {
        // A literal comes in parts only when the text is fed in pieces; it is usually whole.
        const char *first = s.data();
        const char *last = first + s.size();
        // Earlier pieces exist, so the range has to cover them and the final piece together, not s
        // alone.
        if (!numberText.empty()) {
            numberText.append(s.data(), s.size());
            first = numberText.data();
            last = first + numberText.size();
        }
        double exact = d;
        const auto read = std::from_chars(first, last, exact);
        // A literal that is out of range or only partly consumed falls back to d. For 1e400
        // from_chars reports out of range, d is used, and if that is infinite the member becomes
        // null below.
        if (read.ec != std::errc() || read.ptr != last)
            exact = d;
        // Cleared only after the conversion, because first and last may point into this buffer.
        numberText.clear();
        if (std::isfinite(exact))
            st.push_double(exact);
        else
            st.push_null();
        return true;
    }
    bool on_bool(bool b, json::error_code &) { st.push_bool(b); return true; }
    bool on_null(json::error_code &) { st.push_null(); return true; }
    bool on_comment_part(json::string_view, json::error_code &) { return true; }
    bool on_comment(json::string_view, json::error_code &) { return true; }
};

// Parses one complete document and throws on any error, so that JsonObject::parser can handle
// syntax errors and its own kind check in the same catch block.
json::value parsePrecise(const char *text, std::size_t length, const json::parse_options &options)
{
    json::basic_parser<PreciseJsonHandler> parser(options, json::storage_ptr());
    // The value stack has to be reset before the first push of a document.
    parser.handler().st.reset(json::storage_ptr());
    json::error_code ec;
    // Passing false says that no more text follows, so a document that breaks off is an error and
    // not a pause. The result is the number of characters consumed.
    const std::size_t used = parser.write_some(false, text, length, ec);
    // The parser stops after the first complete value and the blanks behind it. For "{} x" it
    // consumes 3 of 4 characters, and the rest turns into an error here.
    if (!ec && used < length)
        ec = json::error::extra_data;
    if (ec)
        throw boost::system::system_error(ec);
    // Release is valid only once exactly one finished value is on the stack, which the error check
    // above ensures.
    return parser.handler().st.release();
}

// The tolerant settings affect reading only. Letting invalid UTF-8 pass means that one string in
// another byte encoding does not fail the whole document.
json::parse_options sdkParseOptions()
{
    json::parse_options options;
    options.max_depth = 64;
    options.allow_comments = true;
    options.allow_trailing_commas = true;
    options.allow_invalid_utf8 = true;
    return options;
}

// A member that is present but null is found, so it goes on to the conversion and does not count
// as SdkError_NotFound.
template <typename T>
SdkError memberInto(const json::value *value, const char *key, T &out)
{
    const json::value *member = findMember(value, key);
    if (!member)
        return SdkError_NotFound;
    return utils::_impl::readJson(*member, out) ? SdkError_Ok : SdkError_WrongType;
}

// Being a plain function with an exact match, this is chosen over the template for char, both in
// the generated get and inside memberOr.
SdkError memberInto(const json::value *value, const char *key, char &out)
{
    const json::value *member = findMember(value, key);
    if (!member)
        return SdkError_NotFound;
    return utils::_impl::readJsonChar(*member, out, false) ? SdkError_Ok : SdkError_WrongType;
}

// The default stands in for an absent member only; a member that does not convert still gives
// SdkError_WrongType and the default is not used.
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
    // Starting from T{} gives a defined result even if a successful conversion writes nothing to
    // out.
    T out{};
    return memberInto(value, key, out) == SdkError_Ok ? out : defaultValue;
}

} // namespace

namespace utils {

// Allocates nothing. Reads on such a handle act as on an object without members, and parser
// creates the value because the owns flag is false.
JsonObject::JsonObject(const JsonLoad &) : m_value(nullptr), m_owns(false)
{
}

// The parentheses matter: with braces boost.json would choose its initializer-list constructor and
// could wrap the object in an array.
JsonObject::JsonObject(const JsonSave &) : m_value(new json::value(json::object())), m_owns(true)
{
}

// Both members are set before moveHandle runs, because it receives them as the destination's
// previous state.
JsonObject::JsonObject(JsonObject &&other) noexcept : m_value(nullptr), m_owns(false)
{
    _impl::moveHandle(m_value, m_owns, other.m_value, other.m_owns);
}

JsonObject &JsonObject::operator=(JsonObject &&other) noexcept
{
    // Moving a handle onto itself must leave it as it is, so source and destination never name the
    // same members in moveHandle.
    if (this != &other)
        _impl::moveHandle(m_value, m_owns, other.m_value, other.m_owns);
    return *this;
}

JsonObject::~JsonObject()
{
    release();
}

void JsonObject::release()
{
    _impl::releaseHandle(m_value, m_owns);
}

// The setters call get_object on the result without testing its kind, so they depend on the value
// being an object.
json::value &JsonObject::ensureValue()
{
    return _impl::ensureHandle(m_value, m_owns, json::kind::object);
}

JsonObject JsonObject::clone() const
{
    JsonObject copy{JsonLoad::instance};
    copy.m_value = _impl::deepCopy(m_value);
    // The flag follows the pointer: if deepCopy yields null, the clone is an empty handle and not
    // an owner of nothing.
    copy.m_owns = copy.m_value != nullptr;
    return copy;
}

// Pointer and flag must travel together, or a view would free a value it does not own and an owner
// would lose its own. No value moves, so views into either tree stay valid.
void JsonObject::swap(JsonObject &other)
{
    std::swap(m_value, other.m_value);
    std::swap(m_owns, other.m_owns);
}

// Empties the object in place and keeps the handle's pointer and flag. On a view this empties the
// member in the parent's tree, and views into the removed members become invalid.
void JsonObject::clear()
{
    if (m_value && m_value->is_object())
        m_value->get_object().clear();
}

// Ownership is settled before the parse, so after a failure too the handle owns a value and no
// longer refers to a parent's tree.
SdkError JsonObject::parser(const char *text, std::size_t length)
{
    if (!m_owns) {
        // A view is dropped without touching its parent.
        m_value = new json::value(json::object());
        m_owns = true;
    }
    try {
        // Null text is parsed as zero characters whatever length says, and fails as an incomplete
        // document.
        json::value parsed = parsePrecise(text ? text : "", text ? length : 0, sdkParseOptions());
        if (!parsed.is_object())
            throw std::invalid_argument("not an object");
        // The swap comes last, so a failed parse leaves the old members in place. On success they
        // are destroyed with parsed, and views into them become invalid.
        m_value->get_object().swap(parsed.get_object());
        return SdkError_Ok;
    } catch (const std::exception &error) {
        // Syntax errors, surplus text and the kind check all arrive here as std::exception;
        // anything outside that hierarchy gives SdkError_Failed below.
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

// When the file does not open, the handle is not touched at all: a view stays a view. The parsed
// tree holds its own copies of the text, so the mapping may end on return.
SdkError JsonObject::readFromFile(const path &file)
{
    ro_mmfile map(file, ~std::uint64_t(0), 0, '\n');
    if (!map.isOpen())
        return SdkError_NotOpen;
    return parser(map.data(), static_cast<std::size_t>(map.size()));
}

SdkError JsonObject::writeToFile(const path &file) const
{
    // Serialized first, because the mapping needs the final size when it is created.
    const std::string text = stringfy();
    wo_mmfile map(file, text.size());
    if (!map.isOpen())
        return SdkError_NotOpen;
    // A mapping shorter than the text is refused before any byte is written.
    if (map.size() < text.size())
        return SdkError_OutOfRange;
    return map.write(text.data(), text.size(), 0);
}

// An empty handle prints the same text as an object without members.
std::string JsonObject::stringfy() const
{
    const json::object *object = objectOf(m_value);
    return object ? json::serialize(*object) : std::string("{}");
}

// The names are copied with their stored size, so they outlive the tree and keep any zero bytes
// inside a key.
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

// A member holding null exists: for {"a":null} both exist("a") and isNull("a") are true.
bool JsonObject::exist(const char *key) const
{
    return findMember(m_value, key) != nullptr;
}

// Unlike the setters this creates no value; an empty handle or an absent key is left as it is.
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
    // An empty child leaves content without members, so the call still creates the member, as {}.
    if (child.m_value && child.m_value->is_object())
        content = std::move(child.m_value->get_object());
    ensureValue().get_object().insert_or_assign(keyText(key), std::move(content));
    return SdkError_Ok;
}

SdkError JsonObject::setJsonArray(const char *key, JsonArray &&child)
{
    // Taken out before the insertion for the same reason as in setJsonObject; an empty child gives
    // [].
    json::array content;
    if (child.m_value && child.m_value->is_array())
        content = std::move(child.m_value->get_array());
    ensureValue().get_object().insert_or_assign(keyText(key), std::move(content));
    return SdkError_Ok;
}

SdkError JsonObject::getJsonObject(const char *key, JsonObject &out) const
{
    // findMember returns a const pointer, but the tree behind m_value is not const, and the view
    // in out must be able to change the member.
    json::value *member = const_cast<json::value *>(findMember(m_value, key));
    if (!member)
        return SdkError_NotFound;
    // The third argument is true when out is this very handle and owns the tree: the member then
    // lies inside the value that out is about to drop.
    return _impl::takeView(member, json::kind::object, &out == this && m_owns, out.m_value, out.m_owns);
}

SdkError JsonObject::getJsonArray(const char *key, JsonArray &out) const
{
    json::value *member = const_cast<json::value *>(findMember(m_value, key));
    if (!member)
        return SdkError_NotFound;
    // A JsonArray cannot be this JsonObject, so the self case of getJsonObject does not arise.
    return _impl::takeView(member, json::kind::array, false, out.m_value, out.m_owns);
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

// Takes its argument by value, so it stands apart from the macro below, whose functions take const
// T &.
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

// Generates three readers that differ in their errors. For an absent key they give NotFound, the
// default with Ok, and the default; for a value that does not convert they give WrongType,
// WrongType, and the default.
#define UTILS_JSON_OBJECT_GET(T)                                                                  \
    SdkError JsonObject::get(const char *key, T &out) const { return memberInto(m_value, key, out); } \
    SdkError JsonObject::get(const char *key, T &out, T defaultValue) const                      \
    {                                                                                             \
        return memberOrDefault(m_value, key, out, defaultValue);                                  \
    }                                                                                             \
    T JsonObject::load(const char *key, T defaultValue) const { return memberOr(m_value, key, defaultValue); }

// These lists have to match the declarations in the class. signed char is missing from the setters
// because it is defined above.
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

// Without this overload a literal default such as load("k", "x") would convert to bool and select
// the bool version. A null default counts as an empty string.
std::string JsonObject::load(const char *key, const char *defaultValue) const
{
    return memberOr(m_value, key, std::string(defaultValue ? defaultValue : ""));
}

} // namespace utils
