#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "shape/Point2dConcept.h"

#include <cstddef>
#include <cstdint>

class SeriObject;

// The red-light pointer: the calibration front reads offset and scale, the card engine speed.
struct PARAM_API RedlightParam
{
    RedlightParam();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    std::int32_t outlineType = 0;
    Point2dConcept<double> focusOffset{0.0, 0.0};
    // Millimetres added to every red-light position.
    Point2dConcept<double> offset{0.0, 0.0};
    // About the field centre.
    Point2dConcept<double> scale{1.0, 1.0};
    // mm/s, stored as given; the card engine sets the floor for 0 or less.
    float speed = 3000.0f;
    bool bInnerSrc = false;
};

static_assert(offsetof(RedlightParam, offset) == 24 && offsetof(RedlightParam, scale) == 40 &&
                  offsetof(RedlightParam, speed) == 56,
              "the calibration front reads these members");
