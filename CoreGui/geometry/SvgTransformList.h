#pragma once

#include "Transform2.h"

#include <QString>

// The transform list of an SVG "transform" attribute, shared by the SVG reader and the nesting
// hand-off, which reads the placements of a nested file.

// A list such as "translate(10) rotate(45 5 5)", the leftmost applied last. Reading stops at
// the first item it does not understand; what was read before it is kept.
Transform2 parseSvgTransform(const QString &text);
