#pragma once

#include "Point2.h"

// One handle of the selection tool. For scale, shear and model handles the side bits name
// sides of the selection bounds in world terms (1 larger x, 2 smaller x, 4 smaller y, 8 larger
// y); for locked marks and rotate handles they name the corner's place on screen (1 left,
// 2 right, 4 upper, 8 lower).
struct SelectionHandle
{
    enum Kind : int {
        Kind_Locked = 0,
        Kind_Move = 2,
        Kind_Scale = 3,
        Kind_Rotate = 4,
        Kind_Shear = 5,
        Kind_TextBend = 6,
        Kind_CornerRadius = 7,
        Kind_PolygonSides = 8,
        Kind_ModelScale = 9,
        Kind_ModelRotate = 10,
    };

    Point2 position;
    int kind = Kind_Locked;
    int bits = 0;
};
