#pragma once

#include "Point2.h"

// One print-and-cut registration target: where it is in the design and where the laser found
// it on the material.
struct PrintCutTarget
{
    Point2 design;
    Point2 laser;
    float size = 0;
    bool valid = false;
};

// The program's two targets, shared by the canvas painting and the output modes.
inline PrintCutTarget PrintCutTargets[2];
inline bool PrintCutActualSet[2] = {false, false};
