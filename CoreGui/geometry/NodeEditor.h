#pragma once

#include "Point2.h"
#include "Rect2.h"

#include <QSet>
#include <QVector>

#include <map>

class GroupShape;
class PathShape;
class Shape;
struct PathPrim;

// The trimming object of the scissor tool and the node editor's trim key: finds the piece of
// a shape's outline between the nearest cuts around a pointed position (crossings with other
// shapes, with itself, and free ends that stop near it). It changes nothing in the document.
class NodeEditor
{
public:
    struct CutPoint
    {
        int prim = 0;
        double t = 0.0;
        Point2 point;
        Shape *shape = nullptr;
    };
    using CutMap = std::map<int, QVector<CutPoint>>;

    void clear();
    // Searches the piece around position primIndex + t; true when one was found.
    bool cutPathAt(Shape *shape, int primIndex, float t);
    int findCuts(Shape *other, Shape *reportAs, PathShape *path, int primIndex,
                 const Rect2 &primBounds, CutMap *cuts);
    int findCutsInPrim(Shape *other, Shape *reportAs, PathShape *path, int primIndex,
                       CutMap *cuts);
    // Removes the found piece: the shape is replaced by what is left of its outline, in one
    // "Trim Path" undo group; with join, the pieces are joined with the paths that cut it.
    void trimSelection(bool join);
    void trimPath(PathShape *path, float startParam, Point2 startPoint, int startIndex,
                  float endParam, Point2 endPoint, int endIndex, const QVector<int> *run,
                  bool closedRun, bool join);
    static bool primWorldBounds(PathShape *path, int primIndex, Rect2 *out);
    static bool isDegeneratePrim(PathShape *path, int primIndex);
    bool isSharedEndpoint(PathShape *other, const PathPrim &ours, Point2 ourStart,
                          Point2 ourEnd, const PathPrim &theirs, Point2 p) const;

    float tolerance = 0.05f;
    Shape *shape = nullptr;
    PathShape *path = nullptr;
    QVector<int> run;
    QSet<Shape *> crossingShapes;
    Point2 startPoint;
    int hitIndex = -1;
    int startIndex = -1;
    Point2 endPoint;
    int endIndex = -1;
    float startParam = 0.0f;
    float endParam = 0.0f;
    bool closedRun = false;
};

// Every non-group member of the group and of its nested groups, depth first.
void collectGroupLeaves(GroupShape *group, QVector<Shape *> *out);
