#pragma once

// Conversions between boost.json values and the typed getters and setters of JsonObject and
// JsonArray; shared by both.
#include "debug/SdkError.h"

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
typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value && !std::is_same<T, char>::value,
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

template <typename T>
typename std::enable_if<std::is_integral<T>::value && std::is_signed<T>::value && !std::is_same<T, char>::value,
                        json::value>::type
toJson(T v)
{
    return json::value(static_cast<std::int64_t>(v));
}

template <typename T>
typename std::enable_if<std::is_integral<T>::value && std::is_unsigned<T>::value && !std::is_same<T, bool>::value
                            && !std::is_same<T, char>::value,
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

inline json::value textToJson(const char *text, std::size_t length)
{
    if (!text)
        return json::value(json::string());
    return json::value(json::string_view(text, length));
}

} // namespace _impl
} // namespace utils
