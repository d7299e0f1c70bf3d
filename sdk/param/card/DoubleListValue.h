#pragma once

#include "SeriArray.h"
#include "SeriFields.h"
#include "SeriObject.h"
#include "debug/SdkError.h"
#include "string/JsonTag.h"

#include <utility>
#include <vector>

namespace param {

// A list of doubles under a key is a JSON array of numbers. It is read into a new list that
// replaces the member only when every element was a number.
template <>
struct SeriValue<std::vector<double>>
{
    static SdkError load(const SeriObject &obj, const char *key, std::vector<double> &out)
    {
        SeriArray array(utils::JsonLoad::instance);
        SdkError code = obj.getSeriArray(key, array);
        if (code != SdkError_Ok)
            return code;
        std::vector<double> values(array.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            code = array.get(i, values[i]);
            if (code != SdkError_Ok)
                return code;
        }
        out = std::move(values);
        return SdkError_Ok;
    }
    // Nothing is stored under the key when a value is refused (a non-finite number).
    static SdkError save(SeriObject &obj, const char *key, const std::vector<double> &values)
    {
        SeriArray array(utils::JsonSave::instance);
        array.reserve(values.size());
        for (double v : values) {
            const SdkError code = array.add(v);
            if (code != SdkError_Ok)
                return code;
        }
        return obj.setSeriArray(key, std::move(array));
    }
};

} // namespace param
