#pragma once

// Conversions between boost.json values and the typed getters and setters of JsonObject and
// JsonArray; shared by both.
#include "algorithm/Base64.h"
#include "debug/SdkError.h"
#include "string/Codec.h"
#include "string/CodecInternal.h"

#include <boost/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace utils {
namespace _impl {

namespace json = boost::json;

// Integers in the target's range; doubles only when whole and in range.
template <typename T>
typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value && !std::is_same<T, char>::value
                            && !std::is_same<T, wchar_t>::value,
                        bool>::type
readJson(const json::value &v, T &out)
{
    using Limits = std::numeric_limits<T>;
    if (v.is_int64()) {
        const std::int64_t x = v.get_int64();
        const bool fits = Limits::is_signed ? (x >= static_cast<std::int64_t>(Limits::min())
                                               && x <= static_cast<std::int64_t>(Limits::max()))
                                            : (x >= 0 && static_cast<std::uint64_t>(x) <= static_cast<std::uint64_t>(Limits::max()));
        if (fits)
            out = static_cast<T>(x);
        return fits;
    }
    if (v.is_uint64()) {
        const std::uint64_t x = v.get_uint64();
        const bool fits = x <= static_cast<std::uint64_t>(Limits::max());
        if (fits)
            out = static_cast<T>(x);
        return fits;
    }
    if (v.is_double()) {
        const double d = v.get_double();
        // Powers of two, exact in a double whatever the width.
        const double above = std::ldexp(1.0, Limits::digits);
        const double lowest = Limits::is_signed ? -above : 0.0;
        const bool fits = std::isfinite(d) && std::trunc(d) == d && d >= lowest && d < above;
        if (fits)
            out = static_cast<T>(d);
        return fits;
    }
    return false;
}

inline bool readJson(const json::value &v, bool &out)
{
    if (!v.is_bool())
        return false;
    out = v.get_bool();
    return true;
}

template <typename T>
typename std::enable_if<std::is_floating_point<T>::value, bool>::type readJson(const json::value &v, T &out)
{
    if (v.is_double())
        out = static_cast<T>(v.get_double());
    else if (v.is_int64())
        out = static_cast<T>(v.get_int64());
    else if (v.is_uint64())
        out = static_cast<T>(v.get_uint64());
    else
        return false;
    return true;
}

inline bool readJson(const json::value &v, std::string &out)
{
    if (!v.is_string())
        return false;
    const json::string &s = v.get_string();
    out.assign(s.data(), s.size());
    return true;
}

// The first byte of a string. An empty string gives 0 when emptyGivesZero, else leaves out
// untouched; both count as read.
inline bool readJsonChar(const json::value &v, char &out, bool emptyGivesZero)
{
    if (!v.is_string())
        return false;
    const json::string &s = v.get_string();
    if (!s.empty())
        out = s[0];
    else if (emptyGivesZero)
        out = '\0';
    return true;
}

inline bool readJson(const json::value &v, char &out)
{
    return readJsonChar(v, out, true);
}

// Wide text is the string's UTF-8 converted; a conversion that fails reads as empty text.
inline bool readJson(const json::value &v, std::wstring &out)
{
    if (!v.is_string())
        return false;
    const json::string &s = v.get_string();
    out = codec::utf8ToWideString(s.data(), s.size());
    return true;
}

// The first wide character, with the empty-string rule of readJsonChar.
inline bool readJsonWideChar(const json::value &v, wchar_t &out, bool emptyGivesZero)
{
    std::wstring text;
    if (!readJson(v, text))
        return false;
    if (!text.empty())
        out = text[0];
    else if (emptyGivesZero)
        out = L'\0';
    return true;
}

inline bool readJson(const json::value &v, wchar_t &out)
{
    return readJsonWideChar(v, out, true);
}

template <typename T>
typename std::enable_if<std::is_integral<T>::value && std::is_signed<T>::value && !std::is_same<T, char>::value
                            && !std::is_same<T, wchar_t>::value,
                        json::value>::type
toJson(T v)
{
    return json::value(static_cast<std::int64_t>(v));
}

template <typename T>
typename std::enable_if<std::is_integral<T>::value && std::is_unsigned<T>::value && !std::is_same<T, bool>::value
                            && !std::is_same<T, char>::value && !std::is_same<T, wchar_t>::value,
                        json::value>::type
toJson(T v)
{
    return json::value(static_cast<std::uint64_t>(v));
}

// NaN and the infinities have no JSON text: written as they are, one of them would make the
// whole document unreadable, so they are stored as null.
template <typename T>
typename std::enable_if<std::is_floating_point<T>::value, json::value>::type toJson(T v)
{
    const double d = static_cast<double>(v);
    if (!std::isfinite(d))
        return json::value(nullptr);
    return json::value(d);
}

inline json::value toJson(bool v)
{
    return json::value(v);
}

inline json::value toJson(char v)
{
    return json::value(json::string_view(&v, 1));
}

inline json::value toJson(const std::string &v)
{
    return json::value(json::string_view(v.data(), v.size()));
}

// Stored as UTF-8; a conversion that fails stores an empty string.
inline json::value wideTextToJson(const wchar_t *text, std::size_t length)
{
    std::string utf8;
    if (!text || codec::unicode2Utf8(text, length, utf8) != SdkError_Ok)
        utf8.clear();
    return json::value(json::string_view(utf8.data(), utf8.size()));
}

inline json::value toJson(wchar_t v)
{
    return wideTextToJson(&v, 1);
}

inline json::value toJson(const std::wstring &v)
{
    return wideTextToJson(v.data(), v.size());
}

inline json::value textToJson(const char *text, std::size_t length)
{
    if (!text)
        return json::value(json::string());
    return json::value(json::string_view(text, length));
}

// The handle states shared by JsonObject and JsonArray: a value pointer and whether the handle
// owns it.
inline void releaseHandle(json::value *&value, bool &owns)
{
    if (owns)
        delete value;
    value = nullptr;
    owns = false;
}

inline void moveHandle(json::value *&value, bool &owns, json::value *&fromValue, bool &fromOwns)
{
    releaseHandle(value, owns);
    value = fromValue;
    owns = fromOwns;
    fromValue = nullptr;
    fromOwns = false;
}

inline json::value &ensureHandle(json::value *&value, bool &owns, json::kind kind)
{
    if (!value) {
        value = kind == json::kind::array ? new json::value(json::array()) : new json::value(json::object());
        owns = true;
    }
    return *value;
}

inline json::value *deepCopy(const json::value *value)
{
    return value ? new json::value(*value, value->storage()) : nullptr;
}

// out drops what it owned and becomes a view of the member when the member has the kind.
// When out owns the very tree the member lives in, the member is kept alone instead, since a
// view would be freed with the tree.
inline SdkError takeView(json::value *member, json::kind kind, bool outOwnsTree, json::value *&outValue,
                         bool &outOwns)
{
    if (outOwnsTree) {
        json::value *kept = member->kind() == kind ? new json::value(std::move(*member)) : nullptr;
        releaseHandle(outValue, outOwns);
        outValue = kept;
        outOwns = kept != nullptr;
        return kept ? SdkError_Ok : SdkError_WrongType;
    }
    releaseHandle(outValue, outOwns);
    if (member->kind() != kind)
        return SdkError_WrongType;
    outValue = member;
    return SdkError_Ok;
}

// Raw bytes back from their stored base64 text. No bytes were stored as the empty text, which
// the decoder alone refuses; they read back as no bytes.
inline SdkError decodeRawText(const std::string &text, void *buffer, std::size_t &length)
{
    if (text.empty()) {
        length = 0;
        return SdkError_Ok;
    }
    return algorithm::base64::decode(text.data(), text.size(), buffer, length);
}

} // namespace _impl
} // namespace utils
