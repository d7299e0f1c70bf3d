#pragma once

#include "SeriFields.h"
#include "SeriObject.h"
#include "debug/SdkError.h"
#include "string/JsonTag.h"

#include <utility>

// A point over a coordinate type: the double form is the logical point in millimetres, the
// 32-bit integer form the device point of the field.
template <typename T>
struct Point2dConcept
{
    using Coordinate = T;

    T x = T();
    T y = T();
};

namespace param {

// A point under a key is an object with the numbers "x" and "y". It is read only as a whole:
// a missing object, a missing or non-numeric "x" or "y" fails with that read's code and leaves
// the point as it was.
template <typename T>
struct SeriValue<Point2dConcept<T>>
{
    static SdkError load(const SeriObject &obj, const char *key, Point2dConcept<T> &out)
    {
        SeriObject view(utils::JsonLoad::instance);
        SdkError code = obj.getSeriObject(key, view);
        if (code != SdkError_Ok)
            return code;
        Point2dConcept<T> point = out;
        code = view.get("x", point.x);
        if (code != SdkError_Ok)
            return code;
        code = view.get("y", point.y);
        if (code != SdkError_Ok)
            return code;
        out = point;
        return SdkError_Ok;
    }
    // Nothing is stored under the key when a coordinate is refused (a non-finite number).
    static SdkError save(SeriObject &obj, const char *key, const Point2dConcept<T> &value)
    {
        SeriObject child(utils::JsonSave::instance);
        SdkError code = child.set("x", value.x);
        if (code != SdkError_Ok)
            return code;
        code = child.set("y", value.y);
        if (code != SdkError_Ok)
            return code;
        return obj.setSeriObject(key, std::move(child));
    }
};

} // namespace param
