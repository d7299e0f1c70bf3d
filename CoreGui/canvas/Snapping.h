#pragma once

#include "CanvasViewState.h"
#include "Point2.h"

class Prefs;
class Shape;
struct SnapResult;

// Snaps point in place, at the view's scale, to the grid, to the shapes' characteristic points
// and to crossings of segments near it; result, when given, is filled when a snap was found.
// excluded is the shape being edited: with both indices -1 none of its points snap, else only
// its vertex excludedVertex and segment excludedSegment are left out. The grid and the snap
// radius come from the canvas's preferences.
void SnapPointToScene(const CanvasViewState &view, Point2 &point, bool objectSnap, bool gridSnap,
                      Shape *excluded, int excludedVertex, int excludedSegment, SnapResult *result,
                      int flags, bool skipSelected, Prefs &prefs);
// The same, with both switches from the preferences.
void SnapPointWithPrefs(const CanvasViewState &view, Point2 &point, Shape *excluded,
                        int excludedVertex, int excludedSegment, SnapResult *result, int flags,
                        bool skipSelected, Prefs &prefs);
// An alignment with the bounds edges or centres of other shapes near point.
void FindAlignmentGuide(const CanvasViewState &view, bool skipSelected, Point2 point,
                        SnapResult *result, Prefs &prefs);
// The primitive that starts or ends at vertex and passes nearest the point within radius.
bool NearestSegmentAtVertex(Shape *path, int vertex, Point2 point, float radius, int &primitive);

// The two searches walking every top-level shape in document order, without the bounds
// index: the reference the indexed searches are checked against.
void SnapPointToSceneByWalk(const CanvasViewState &view, Point2 &point, bool objectSnap,
                            bool gridSnap, Shape *excluded, int excludedVertex, int excludedSegment,
                            SnapResult *result, int flags, bool skipSelected, Prefs &prefs);
void FindAlignmentGuideByWalk(const CanvasViewState &view, bool skipSelected, Point2 point,
                              SnapResult *result, Prefs &prefs);
