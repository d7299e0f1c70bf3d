#pragma once

// The one load and save of parameter records: a record names its fields once, in a table of
// JSON key and member,
//
//     constexpr auto kPenFields = std::make_tuple(param::field("speed", &Pen::speed),
//                                                 param::field("bEnable", &Pen::bEnable));
//     SdkError Pen::load(const SeriObject &obj) { return param::loadFields(obj, *this, kPenFields); }
//     SdkError Pen::save(SeriObject &obj) const { return param::saveFields(obj, *this, kPenFields); }
//
// and both walk the table in its order. A key that fails is handed to the process-wide error
// handler: an answer of stop returns its code at once (fields read before keep their new values,
// the rest their old ones); any other answer keeps the field as it was and goes on.
//
// Field kinds: bool, integers, enumerations (in the width of their type), float, double,
// std::string, nested records (anything with load and save of a SeriObject), fixed arrays of
// numbers (T[N] or std::array), and whatever specialises param::SeriValue.
#include "SeriArray.h"
#include "SeriError.h"
#include "SeriObject.h"
#include "debug/SdkError.h"
#include "string/JsonTag.h"

#include <array>
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace param {

template <typename T, typename Enable = void>
struct SeriValue;

// Numbers and bool. A JSON array has no bool form: a bool element is stored as 0 or 1.
template <typename T>
struct SeriValue<T, std::enable_if_t<std::is_arithmetic<T>::value>>
{
    static SdkError load(const SeriObject &obj, const char *key, T &out) { return obj.get(key, out); }
    static SdkError save(SeriObject &obj, const char *key, const T &value) { return obj.set(key, value); }
    static SdkError loadAt(const SeriArray &array, std::size_t index, T &out) { return array.get(index, out); }
    static SdkError add(SeriArray &array, const T &value) { return array.add(value); }
};

// Enumerations travel as the number in the width of their type.
template <typename T>
struct SeriValue<T, std::enable_if_t<std::is_enum<T>::value>>
{
    using Number = std::underlying_type_t<T>;

    static SdkError load(const SeriObject &obj, const char *key, T &out)
    {
        Number number = static_cast<Number>(out);
        const SdkError code = obj.get(key, number);
        if (code == SdkError_Ok)
            out = static_cast<T>(number);
        return code;
    }
    static SdkError save(SeriObject &obj, const char *key, const T &value)
    {
        const Number number = static_cast<Number>(value);
        return obj.set(key, number);
    }
    static SdkError loadAt(const SeriArray &array, std::size_t index, T &out)
    {
        Number number = static_cast<Number>(out);
        const SdkError code = array.get(index, number);
        if (code == SdkError_Ok)
            out = static_cast<T>(number);
        return code;
    }
    static SdkError add(SeriArray &array, const T &value) { return array.add(static_cast<Number>(value)); }
};

template <>
struct SeriValue<std::string>
{
    static SdkError load(const SeriObject &obj, const char *key, std::string &out) { return obj.get(key, out); }
    static SdkError save(SeriObject &obj, const char *key, const std::string &value) { return obj.set(key, value); }
};

template <typename T, typename = void>
struct IsSeriRecord : std::false_type
{
};

template <typename T>
struct IsSeriRecord<T, std::void_t<decltype(std::declval<T &>().load(std::declval<const SeriObject &>())),
                                   decltype(std::declval<const T &>().save(std::declval<SeriObject &>()))>>
    : std::true_type
{
};

// A nested record under its own key. Its load may already have asked the handler about its own
// keys; its failure is then this field's, and the parent asks again.
template <typename T>
struct SeriValue<T, std::enable_if_t<IsSeriRecord<T>::value && !std::is_arithmetic<T>::value && !std::is_enum<T>::value>>
{
    static SdkError load(const SeriObject &obj, const char *key, T &out)
    {
        SeriObject view(utils::JsonLoad::instance);
        const SdkError code = obj.getSeriObject(key, view);
        if (code != SdkError_Ok)
            return code;
        return out.load(view);
    }
    // Nothing is stored under the key when the nested save fails.
    static SdkError save(SeriObject &obj, const char *key, const T &value)
    {
        SeriObject child(utils::JsonSave::instance);
        const SdkError code = value.save(child);
        if (code != SdkError_Ok)
            return code;
        return obj.setSeriObject(key, std::move(child));
    }
};

// A fixed array of numbers: the first min(size, N) JSON elements are read; surplus ones are
// ignored and missing ones leave the rest of the array as it was. The first failing element
// ends the field with its code.
template <typename T, std::size_t N>
struct SeriFixedArray
{
    static SdkError load(const SeriObject &obj, const char *key, T *out)
    {
        SeriArray array(utils::JsonLoad::instance);
        SdkError code = obj.getSeriArray(key, array);
        if (code != SdkError_Ok)
            return code;
        const std::size_t count = array.size() < N ? array.size() : N;
        for (std::size_t i = 0; i < count; ++i) {
            code = SeriValue<T>::loadAt(array, i, out[i]);
            if (code != SdkError_Ok)
                return code;
        }
        return SdkError_Ok;
    }
    // Nothing is stored under the key when an element is refused.
    static SdkError save(SeriObject &obj, const char *key, const T *values)
    {
        SeriArray array(utils::JsonSave::instance);
        array.reserve(N);
        for (std::size_t i = 0; i < N; ++i) {
            const SdkError code = SeriValue<T>::add(array, values[i]);
            if (code != SdkError_Ok)
                return code;
        }
        return obj.setSeriArray(key, std::move(array));
    }
};

template <typename T, std::size_t N>
struct SeriValue<T[N]>
{
    static_assert(!std::is_same<std::remove_cv_t<T>, char>::value, "a character array is text, not numbers");

    static SdkError load(const SeriObject &obj, const char *key, T (&out)[N]) { return SeriFixedArray<T, N>::load(obj, key, out); }
    static SdkError save(SeriObject &obj, const char *key, const T (&values)[N])
    {
        return SeriFixedArray<T, N>::save(obj, key, values);
    }
};

template <typename T, std::size_t N>
struct SeriValue<std::array<T, N>>
{
    static SdkError load(const SeriObject &obj, const char *key, std::array<T, N> &out)
    {
        return SeriFixedArray<T, N>::load(obj, key, out.data());
    }
    static SdkError save(SeriObject &obj, const char *key, const std::array<T, N> &values)
    {
        return SeriFixedArray<T, N>::save(obj, key, values.data());
    }
};

// One row of a record's table: the JSON key and the member it fills.
template <typename Record, typename Member>
struct Field
{
    const char *key;
    Member Record::*member;
};

template <typename Record, typename Member>
constexpr Field<Record, Member> field(const char *key, Member Record::*member)
{
    return Field<Record, Member>{key, member};
}

// Reads the table's keys in order into the record (which may derive from the records whose
// members the table names).
template <typename Record, typename... Fields>
SdkError loadFields(const SeriObject &obj, Record &record, const std::tuple<Fields...> &table)
{
    SdkError result = SdkError_Ok;
    auto step = [&](const auto &row) {
        if (result != SdkError_Ok)
            return;
        auto &target = record.*(row.member);
        using Member = std::remove_reference_t<decltype(target)>;
        const SdkError code = SeriValue<Member>::load(obj, row.key, target);
        if (code != SdkError_Ok && stopsOn(code))
            result = code;
    };
    std::apply([&](const auto &...rows) { (step(rows), ...); }, table);
    return result;
}

// Writes the table's keys in order from the record into obj.
template <typename Record, typename... Fields>
SdkError saveFields(SeriObject &obj, const Record &record, const std::tuple<Fields...> &table)
{
    SdkError result = SdkError_Ok;
    auto step = [&](const auto &row) {
        if (result != SdkError_Ok)
            return;
        const auto &value = record.*(row.member);
        using Member = std::remove_cv_t<std::remove_reference_t<decltype(value)>>;
        const SdkError code = SeriValue<Member>::save(obj, row.key, value);
        if (code != SdkError_Ok && stopsOn(code))
            result = code;
    };
    std::apply([&](const auto &...rows) { (step(rows), ...); }, table);
    return result;
}

// Equality of floating-point fields: strictly within 0.0001 of each other.
template <typename T>
constexpr bool nearlyEqual(T a, T b)
{
    return a - b < T(0.0001) && b - a < T(0.0001);
}

} // namespace param
