#pragma once

#include "Point2.h"

// One print-and-cut registration target: where it is in the design and where the laser found
// it on the material. The window keeps its two and hands them to the commands that set them,
// the wizard and the output alignment.
struct PrintCutTarget
{
    Point2 design;
    Point2 laser;
    float size = 0;
    bool valid = false;
};
