#pragma once

#include "Point2.h"
#include "SnapCandidate.h"

class Shape;

// What a snapped point snapped to; 1 to 7 are the shapes' candidate kinds.
enum SnapKind : int {
    SnapKind_None = 0,
    SnapKind_Centre = SnapCandidate::Centre,
    SnapKind_Vertex = SnapCandidate::Vertex,
    SnapKind_FirstControl = SnapCandidate::FirstControl,
    SnapKind_SecondControl = SnapCandidate::SecondControl,
    SnapKind_Nearest = SnapCandidate::Nearest,
    SnapKind_Midpoint = SnapCandidate::KeyPoint,
    SnapKind_Intersection = 8,
    SnapKind_Grid = 9,
    SnapKind_HorizontalGuide = 10,
    SnapKind_VerticalGuide = 11,
    SnapKind_BothGuides = 12,
};

// Flags of the snapping engine; the low ones pass on to the shapes' candidate collection.
enum SnapFlag : int {
    SnapFlag_NoCentre = SnapCandidate::NoCentre,
    SnapFlag_NoVertices = SnapCandidate::NoVertices,
    SnapFlag_NoControlPoints = SnapCandidate::NoControlPoints,
    SnapFlag_SkipExcludedFirstControl = 0x10,
    SnapFlag_SkipExcludedSecondControl = 0x20,
    SnapFlag_NoNearest = SnapCandidate::NoNearest,
    SnapFlag_NoMidpoints = SnapCandidate::NoMidpoints,
    SnapFlag_NoGrid = 0x200,
    SnapFlag_SkipLocked = SnapCandidate::SkipLocked,
    SnapFlag_NoAltWiden = 0x40000000,
};

// The outcome of one snap. For guides secondIndex holds the alignment bits plus 0xa0.
struct SnapResult
{
    void reset() { *this = SnapResult(); }

    Shape *shape = nullptr;
    int index = -1;
    Point2 point;
    int kind = SnapKind_None;
    int secondIndex = -1;
    Shape *candidateShape = nullptr;
    float distance = 1e26f;
};
