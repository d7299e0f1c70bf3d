#pragma once

#include "Point2.h"
#include "RotarySettings.h"

#include <QVector>

class Shape;

// One band of a rotary job, marked with the axis turned so that the band lies under the head.
// Spans are in mm along the wrap axis, relative to the middle of the work area.
struct RotarySlice
{
    float from = 0.0f;
    float to = 0.0f;
    float centre = 0.0f;
    int steps = 0;          // axis position the slice is marked at
    float actual = 0.0f;    // the centre that position really reaches
    float offset = 0.0f;    // actual - centre
    QVector<Shape *> shapes;
    QVector<Shape *> owned; // the clipped copies among shapes

    // Frees the copies the slice made; the borrowed shapes stay.
    void release();
};

// A part of the job's outline framed with the rotary turned to it; hull in machine coordinates.
struct RotaryFrameSegment : RotarySlice
{
    QVector<Point2> hull;
};

// Turns a job's planned output into the ordered slices of a rotary run. No machine calls.
struct RotarySlicing
{
    RotarySettings settings;
    float bedWidth = 0.0f;
    float bedHeight = 0.0f;
    int jogSteps = 0;       // axis position that counts as zero for the run

    float circumference = 0.0f;
    float effectiveSplit = 0.0f;
    int wrapModulus = 1;
    float designStart = 0.0f;
    float designLength = 0.0f;
    float halfWorkArea = 0.0f;

    // Circumference, split, wrap and work area; the design bounds come from the path shapes of output.
    void computeParameters(const QVector<Shape *> &output);
    void computeSlicePosition(RotarySlice &slice) const;
    // Calls computeParameters first. Empty slots of output are skipped.
    QVector<RotarySlice> buildSlices(const QVector<Shape *> &output);
    // The design point the field centre takes when the slice is marked; outputCentre in mm
    // along the wrap axis (the stored -1 already resolved).
    Point2 sliceJobCentre(const RotarySlice &slice, float outputCentre) const;

    // Framing segments round the object: each chord stays within 1.5 mm of the surface, and none
    // is shorter than the split size.
    static int frameSegmentsPerTurn(float diameter);
    float frameSegmentLength() const;
    // Segments over paths (design coordinates), after computeParameters on them.
    QVector<RotaryFrameSegment> buildFrameSegments(const QVector<Shape *> &paths, float outputCentre) const;

private:
    void sliceByShapes(const QVector<Shape *> &group, QVector<RotarySlice> &out) const;
    void sliceBySlices(const QVector<Shape *> &group, QVector<RotarySlice> &out) const;
};

// pi as the float the rotary arithmetic uses.
constexpr float RotaryPi = 3.1415927f;
