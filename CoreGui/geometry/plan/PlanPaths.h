#pragma once

#include "Point2.h"

#include <QVector>

class PathShape;
class Transform2;

// Path edits the planner makes on its own output paths.
namespace PlanPaths {

// Appends the primitives of source, mapped by m with cubics flattened within tolerance, to
// out as lines; line vertices keep their power values.
void flattenInto(const PathShape &source, const Transform2 &m, float tolerance, PathShape &out);
// Joins consecutive primitives (cyclically) whose ends lie closer than distance onto one
// vertex; true when it closed any.
bool closeGaps(PathShape &path, float distance);
// One new path per connected run of primitives, each with the path's base state.
QVector<PathShape *> breakApart(const PathShape &path);
// The primitive whose start vertex lies nearest p; -1 for an empty path.
int nearestStartPrimitive(const PathShape &path, Point2 p);
// Every line longer than maxLength becomes ceil(length / maxLength) equal pieces carrying the
// start vertex's power value.
void splitLongSegments(PathShape &path, float maxLength);

} // namespace PlanPaths
