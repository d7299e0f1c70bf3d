/*
 * Runs the offset builder once over a single outline and takes the result out before the builder
 * is destroyed.
 */
#include "TextWeld.h"

#include "OffsetBuilder.h"
#include "PathShape.h"

Shape *WeldTextOutline(PathShape *outline)
{
    OffsetBuilder builder;
    builder.distance = 0.0f;
    builder.cornerStyle = OffsetBuilder::Corner_Miter;
    builder.inputs.append(outline);
    builder.run(false, 1);
    Shape *result = builder.result;
    builder.result = nullptr;
    return result;
}
