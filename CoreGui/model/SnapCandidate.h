#pragma once

class Shape;

// A point offered for object snapping.
struct SnapCandidate
{
    enum Kind {
        Centre = 1,
        Vertex = 2,
        FirstControl = 4,
        SecondControl = 5,
        Nearest = 6,
        KeyPoint = 7,
    };

    // Mask bits a caller passes to switch kinds off.
    enum Mask {
        NoCentre = 0x2,
        NoVertices = 0x4,
        NoControlPoints = 0x8,
        NoNearest = 0x40,
        NoMidpoints = 0x80,
        SkipGroups = 0x2000,
        SkipLocked = 0x4000,
    };

    float x = 0.0f;
    float y = 0.0f;
    int kind = 0;
    int index = -1;
    Shape *shape = nullptr;
    float distance = 1e26f;
};
