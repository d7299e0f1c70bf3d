#pragma once

#include "Point2.h"
#include "Transform2.h"

#include <QVector>

class Shape;

// The rules that the move, rotate, shear and scale steps share: which shapes they leave alone,
// how a transformation is applied about a centre, and how manual tabs come back on undo.
class TransformRules
{
public:
    // Locked shapes and texts laid along a path (their place comes from the path).
    static bool isSkipped(const Shape *shape);
    static bool followsPath(const Shape *shape);
    // t moved so that c lies on the origin, then rotated by angle (radians), then moved back.
    static Transform2 rotatedAbout(Transform2 t, float angle, Point2 c);
    // The same with the product t·x in place of the rotation.
    static Transform2 appliedAbout(Transform2 t, const Transform2 &x, Point2 c);
    // Whether the tab list the shape edits now was placed by hand.
    static bool activeTabsManual(const Shape *shape);
    // Before an undo puts the old transform back: a manual tab list gets the positions it had
    // after the change, so the transform carries them back with the outline.
    static void restoreManualTabs(Shape *shape, const QVector<Point2> &tabs);
};
