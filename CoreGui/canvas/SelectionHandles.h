#pragma once

#include "Point2.h"
#include "Rect2.h"
#include "SelectionHandle.h"

#include <QString>
#include <QVector>

// What the handle rebuild needs to know of the selection and the view.
struct SelectionHandleInputs
{
    Rect2 bounds;
    int count = 0;
    float mmPerPixel = 1.0f;
    // Some selected shape can be transformed (not locked, not a text on a path).
    bool anyTransformable = true;
    bool showMove = true;
    bool showRotate = true;
    bool showScale = true;
    bool showShear = true;
    bool mirrorX = false;
    bool mirrorY = false;
    // One 3-D model shape is selected.
    bool model = false;
    // The shape-specific extras, in world coordinates, present when the flag is set.
    bool hasTextBend = false;
    Point2 textBend;
    bool hasCornerRadius = false;
    Point2 cornerRadius;
    bool hasPolygonSides = false;
    Point2 polygonSides;
};

// The handles around the selection, in pick order: the first of equally near ones wins.
QVector<SelectionHandle> BuildSelectionHandles(const SelectionHandleInputs &in);
// The index of the handle nearest to point within 8 pixels, -1 for none.
int PickSelectionHandle(const QVector<SelectionHandle> &handles, Point2 point, float mmPerPixel);
// "  Min (…x, …y) to Max (…x, …y)  n objects", in millimetres or, for units 2 to 5, inches.
QString SelectionBoundsText(const Rect2 &bounds, int count, int displayUnits);

// The corner radius handle of a rectangle in its own coordinates: along the larger-y edge for a
// rounded corner, along the larger-x edge for an inverted one.
Point2 CornerRadiusHandlePoint(float halfWidth, float halfHeight, float radius);
// The radius a drag of that handle to a point in the rectangle's own coordinates gives.
float CornerRadiusForPoint(float halfWidth, float halfHeight, Point2 local);
// The polygon sides handle in the polygon's own coordinates, before the axis mirrors: its angle
// from +y grows by 2π/68 per side above 3.
Point2 PolygonSidesHandlePoint(int sides, float radius);
// The number of sides, 3 to 20, for a mirrored point in the polygon's own coordinates: the +y
// axis gives 3, the +x axis 20.
int PolygonSidesForPoint(Point2 local);
