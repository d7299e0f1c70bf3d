#pragma once

// The sequences of the segments under a key, read whole: every entry must read, or the member
// stays as it was. Lists of numbers come from the card records' list of doubles.
#include "SeriArray.h"
#include "SeriFields.h"
#include "SeriObject.h"
#include "NumberListValue.h"
#include "shape/PathConcept.h"
#include "shape/Point2dConcept.h"
#include "shape/segments/WeightedPoint2d.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace param {

// A polyline as an array of point objects; a path read becomes kind 1, and a weighted point
// read gets weight 1.0 (weights are not stored).
template <typename Point>
struct SeriValue<PathConcept<Point>>
{
    static SdkError load(const SeriObject &obj, const char *key, PathConcept<Point> &out)
    {
        SeriArray array(utils::JsonLoad::instance);
        SdkError code = obj.getSeriArray(key, array);
        if (code != SdkError_Ok)
            return code;
        std::vector<Point> points(array.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SeriObject entry(utils::JsonLoad::instance);
            code = array.getSeriObject(i, entry);
            double x = 0.0, y = 0.0;
            if (code == SdkError_Ok)
                code = entry.get("x", x);
            if (code == SdkError_Ok)
                code = entry.get("y", y);
            if (code != SdkError_Ok)
                return code;
            points[i] = Point();
            points[i].x = x;
            points[i].y = y;
        }
        out.points = std::move(points);
        out.kind = 1;
        return SdkError_Ok;
    }
    static SdkError save(SeriObject &obj, const char *key, const PathConcept<Point> &value)
    {
        SeriArray array(utils::JsonSave::instance);
        array.reserve(value.points.size());
        for (const Point &point : value.points) {
            SeriObject entry(utils::JsonSave::instance);
            SdkError code = entry.set("x", point.x);
            if (code == SdkError_Ok)
                code = entry.set("y", point.y);
            if (code == SdkError_Ok)
                code = array.addSeriObject(std::move(entry));
            if (code != SdkError_Ok)
                return code;
        }
        return obj.setSeriArray(key, std::move(array));
    }
};

} // namespace param
