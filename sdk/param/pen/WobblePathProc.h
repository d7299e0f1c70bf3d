#pragma once

#include "ParamExport.h"
#include "pen/WobbleParam.h"
#include "shape/MPointF2d.h"
#include "shape/Point2dConcept.h"

#include <cstddef>
#include <vector>

// Turns a polyline of logical points (mm) into the dense polyline of its wobbled path: a small
// circle, sine, ellipse or figure eight whose centre travels along the polyline, 48 samples
// per wobbleSpace of path.
class PARAM_API WobblePathProc
{
public:
    // Beyond this many samples the output would not fit memory (and, far beyond, the path
    // length would stop growing by the step): such a polyline gets no wobble.
    static constexpr double g_maxSamples = 33554432.0;

    WobblePathProc();
    WobblePathProc(const WobblePathProc &other);
    WobblePathProc &operator=(const WobblePathProc &other);

    void setWobblePar(const WobbleParam &par);
    const WobbleParam &wobblePar() const;

    // Appends the wobbled path to out, which keeps what it held. Nothing is appended when the
    // wobble is off, the space is below 0.001, the input is empty, of length 0 or not finite,
    // or the path would need more than g_maxSamples samples.
    void doWobble(const std::vector<Point2dConcept<double>> &points, std::vector<Point2dConcept<double>> &out) const;
    // The same coordinates; every output flag is 0.
    void doWobble(const std::vector<MPointF2d> &points, std::vector<MPointF2d> &out) const;

    // The input with a point added space after each vertex on segments longer than 1.5 space,
    // and one space before the next vertex on those longer than 2.5 space: the figure turns
    // at a corner only within space of it.
    static std::vector<Point2dConcept<double>> workingPolyline(const std::vector<Point2dConcept<double>> &points,
                                                               double space);

private:
    WobbleParam m_par;
};
