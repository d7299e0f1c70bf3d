#pragma once

// The scale one canvas shows the design at, and the pick radius and cursor scale of its tools.
// The canvas owns it; its tools, pickers and snapping read it from there, so two canvases
// each pick and snap at their own zoom.
struct CanvasViewState
{
    // Millimetres per screen pixel and its inverse, set by every view transform rebuild.
    float viewMmPerPixel = 1.0f;
    float viewPixelsPerMm = 1.0f;
    // Pixel radius for picking nodes and handles, and the scale of the tool cursors; set from
    // "NodeCursorSize" whenever a tool is created.
    float nodePickRadius = 6.0f;
    float cursorScale = 0.5f;

    // viewMmPerPixel, or 1 when none was set.
    float mmPerPixel() const { return viewMmPerPixel > 0.0f ? viewMmPerPixel : 1.0f; }
};

// A pick distance that every hit beats.
constexpr float NoDistance = 1e26f;
