#pragma once

#include "SeriArray.h"
#include "SeriFields.h"
#include "SeriObject.h"
#include "debug/SdkError.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace param {

// A list of numbers under a key is a JSON array of numbers. It is read into a new list that
// replaces the member only when every element was a number, so a bad element leaves the former
// list in place; nothing is stored under the key when a value is refused (a non-finite number).
template <typename T>
struct NumberListValue
{
    static SdkError load(const SeriObject &obj, const char *key, std::vector<T> &out)
    {
        SeriArray array(utils::JsonLoad::instance);
        SdkError code = obj.getSeriArray(key, array);
        if (code != SdkError_Ok)
            return code;
        std::vector<T> values(array.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            code = array.get(i, values[i]);
            if (code != SdkError_Ok)
                return code;
        }
        out = std::move(values);
        return SdkError_Ok;
    }
    static SdkError save(SeriObject &obj, const char *key, const std::vector<T> &values)
    {
        SeriArray array(utils::JsonSave::instance);
        array.reserve(values.size());
        for (T v : values) {
            const SdkError code = array.add(v);
            if (code != SdkError_Ok)
                return code;
        }
        return obj.setSeriArray(key, std::move(array));
    }
};

template <>
struct SeriValue<std::vector<double>> : NumberListValue<double>
{
};

template <>
struct SeriValue<std::vector<float>> : NumberListValue<float>
{
};

} // namespace param
