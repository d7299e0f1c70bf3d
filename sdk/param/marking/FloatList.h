#pragma once

#include "SeriArray.h"
#include "SeriFields.h"
#include "SeriObject.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace param {

// A list of floats under a key is read whole: it replaces the member only when every element
// was read, so a bad element leaves the former list in place.
template <>
struct SeriValue<std::vector<float>>
{
    static SdkError load(const SeriObject &obj, const char *key, std::vector<float> &out)
    {
        SeriArray array(utils::JsonLoad::instance);
        SdkError code = obj.getSeriArray(key, array);
        if (code != SdkError_Ok)
            return code;
        std::vector<float> values(array.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            code = array.get(i, values[i]);
            if (code != SdkError_Ok)
                return code;
        }
        out = std::move(values);
        return SdkError_Ok;
    }
    static SdkError save(SeriObject &obj, const char *key, const std::vector<float> &values)
    {
        SeriArray array(utils::JsonSave::instance);
        array.reserve(values.size());
        for (float value : values) {
            const SdkError code = array.add(value);
            if (code != SdkError_Ok)
                return code;
        }
        return obj.setSeriArray(key, std::move(array));
    }
};

} // namespace param
