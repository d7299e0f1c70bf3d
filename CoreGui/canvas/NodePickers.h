#pragma once

#include "CanvasViewState.h"
#include "NodeRef.h"
#include "Point2.h"
#include "SegmentHit.h"

#include <QVector>

class Rect2;
class Shape;

// The pickers of nodes, handles and segments of the selected shapes. Radii are in screen
// pixels of the view (0 or less: its pick radius); distances come back in world millimetres,
// 1e26 for none.

float FindNodeNear(const CanvasViewState &view, Point2 world, NodeRef &out, float radiusPx,
                   bool includeRectsAndPolygons);
// Vertices first, then the handles of each cubic; a candidate must beat bestSquared strictly.
bool NearestNodeOfShape(Point2 world, Shape *shape, NodeRef &out, float &bestSquared);
float FindSegmentNear(const CanvasViewState &view, Point2 world, SegmentHit &out, float radiusPx,
                      bool pathsOnly, bool groupMembers);
// A segment must come strictly closer than distance, which it then lowers.
bool NearestSegmentOfShape(Point2 world, Shape *shape, SegmentHit &out, float &distance);
// Appends the vertices of the eligible shapes inside rect (edges included), as nodes.
void CollectNodesInRect(const Rect2 &rect, QVector<NodeRef> &out);
// The delta held to the nearest of horizontal, vertical and the diagonals.
Point2 ConstrainDelta(Point2 delta);

// A selected shape whose nodes can be edited: a path (with the option also a rectangle or
// polygon), not on a hidden layer and not locked.
bool IsNodeEditable(Shape *shape, bool includeRectsAndPolygons);

// The shape has an outline with at least one segment to pick.
bool HasSegments(Shape *shape);
