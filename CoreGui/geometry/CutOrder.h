#pragma once

class PathShape;
class Point2;
struct CutOrderRequest;

// The cut order: coarse blocks by group, layer and priority, then a greedy order by score
// under the section's dependency graph.
void orderShapes(CutOrderRequest &p);
void orderByGroup(CutOrderRequest &p, int start, int end);
void OrderByLayer(CutOrderRequest &p, int start, int end);
void orderByPriority(CutOrderRequest &p, int start, int end);
void orderByScore(CutOrderRequest &p, int start, int end);
// The score order found by scoring every candidate at every step; slow, for checking the
// indexed search of orderByScore against it.
void orderByScoreScanningAll(CutOrderRequest &p, int start, int end);
// Sign vectors of the direction in which the path leaves (forward) and reaches (backward)
// the start vertex of a primitive.
void startDirectionSigns(const PathShape &path, int primitive, Point2 &forward,
                         Point2 &backward);
