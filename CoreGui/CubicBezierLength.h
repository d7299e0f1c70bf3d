#pragma once

struct CubicBezier;

// Length of the cubic: a parameter step of 1/3 is halved until the curve point at the step lies
// within 0.001 of the line from the start to the point at twice the step; the chords of that
// step (the last one clamped to the end) are summed in double precision.
double CubicBezierLength(const CubicBezier &c);
