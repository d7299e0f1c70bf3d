#pragma once

class PathShape;
class Shape;

// Unites the overlapping glyph contours of a text outline by an offset of distance 0 with
// mitre joins: a new path or group of paths (the caller's), or null. Texts reach it through
// TextShape::setWeldFunction.
Shape *WeldTextOutline(PathShape *outline);
