#pragma once

#include "Point2.h"
#include "Rect2.h"

#include <QString>

// The arithmetic of the selection tool's drags, always from the state at the press.

// The fixed point of a scale drag on the handle with side bits: the opposite side or corner,
// or the centre of the bounds.
Point2 ScaleAnchor(const Rect2 &bounds, int bits, bool aboutCentre);
// Scale factors for a drag of the handle from press to point. A corner keeps the aspect unless
// freeAspect; an axis of no size keeps the factor 1.
Point2 ScaleFactors(const Rect2 &bounds, int bits, Point2 press, Point2 point, bool aboutCentre,
                    bool freeAspect);
// A rotation angle held to steps: Ctrl 5°, Shift 15°, both 45°.
float SnapRotationAngle(float angle, bool ctrl, bool shift);
// "%1.1f deg" of the angle brought into (-180, 180].
QString RotationText(float angle);
// The shear pair for a drag of the shear handle with the side bits about centre.
Point2 ShearFactors(Point2 centre, int bits, Point2 press, Point2 point);
// Model scale factors (x, y) for the handle's bits about centre.
Point2 ModelScaleFactors(Point2 centre, int bits, Point2 press, Point2 point);
// Model rotation about y (returned x) and x (returned y) in radians: every degree of drag angle
// (10 mm a radian) turns k degrees, k by Ctrl and Shift as for a rotation, 1 without.
Point2 ModelRotation(Point2 press, Point2 point, bool ctrl, bool shift);
// The read-out of a model rotation from ModelRotation's pair.
QString ModelRotationText(Point2 rotation);
// The read-out of a move by delta in the display units.
QString MoveText(Point2 delta, int displayUnits);
