#pragma once

// Program-wide canvas values, GUI thread only.

// Millimetres per screen pixel and its inverse, published by every view transform rebuild.
extern float ViewMmPerPixel;
extern float ViewPixelsPerMm;
// ViewMmPerPixel, or 1 before the first view has published one.
inline float mmPerPixel()
{
    return ViewMmPerPixel > 0.0f ? ViewMmPerPixel : 1.0f;
}
// A pick distance that every hit beats.
constexpr float NoDistance = 1e26f;
// Pixel radius for picking nodes and handles, and the scale of the tool cursors; set from
// "NodeCursorSize" whenever a tool is created.
extern float NodePickRadius;
extern float CursorScale;
