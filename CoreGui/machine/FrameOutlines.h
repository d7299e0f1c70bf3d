#pragma once

#include "Point2.h"
#include "Rect2.h"

#include <QSet>
#include <QVector>

#include <memory>

class BitmapShape;
class CylinderWarp;
class DeviceProfile;
class PathShape;
class ProgressReporter;
class Protocol;
class Shape;

// The outlines the live framing traces with the red pointer: which shapes are framed, their
// flattened paths in nearest-neighbour order, and seven framing point lists (bounds, boxes, job
// hull, hulls, outer, all and tool contours). A jump carries its own flag, not a sign: a design
// touching x 0, and one left of it on a rotary, keeps its jumps and its traced points.
class FrameOutlines
{
public:
    enum Mode { Mode_Bounds = 1, Mode_Hull = 2, Mode_Contour = 3 };
    // A point of a framing list: jumped to with the pointer, or traced to from the point before.
    struct Point
    {
        Point() = default;
        Point(Point2 pos, bool jump = false) : pos(pos), jump(jump) {}
        bool operator==(const Point &o) const { return pos == o.pos && jump == o.jump; }
        bool operator!=(const Point &o) const { return !(*this == o); }
        Point2 pos;
        bool jump = false;
    };
    using List = QVector<Point>;
    struct Options
    {
        int mode = Mode_Bounds;
        bool individually = true;
        bool outsideOnly = true;
        bool toolLayersOnly = false;
    };

    FrameOutlines();
    ~FrameOutlines();
    FrameOutlines(const FrameOutlines &) = delete;
    FrameOutlines &operator=(const FrameOutlines &) = delete;

    // Stores the shapes, sets up cylinder correction from the protocol and computes.
    void setShapes(const QVector<Shape *> &shapes, const QSet<Shape *> &temporary, Protocol *protocol,
                   const DeviceProfile *profile, Point2 moveOffset, ProgressReporter *progress = nullptr);
    // Rebuilds every list; each, and the union bounds, is shifted by minus the move offset the
    // shapes already carry, which the sender adds back.
    void computeOutlines(Point2 moveOffset, ProgressReporter *progress = nullptr);
    void collectPaths(Shape *shape);
    void orderPaths();
    // The list the options ask for; null for a mode outside 1 to 3.
    const List *selectOutline(const Options &options) const;
    void clearOutlines();

    // Moves every point, jump or traced, by offset.
    static void shiftOutline(List &list, Point2 offset);
    // The list as contours for the protocol, shifted by offset: a jump starts a new contour,
    // whose first point is that jump's position.
    static QVector<QVector<Point2>> toContours(const List &list, Point2 offset);
    static Point jump(Point2 p) { return Point(p, true); }

    bool imageBounds = false;
    QVector<PathShape *> framedPaths; // owned
    List boundsOutline;
    List boxesOutline;
    List jobHullOutline;
    List hullsOutline;
    List outerContours;
    List allContours;
    List toolContours;
    QVector<Shape *> inputShapes;
    QSet<Shape *> temporaryShapes;
    QVector<Shape *> topLevelShapes;
    Rect2 unionBounds;
    bool haveBounds = false;
    std::unique_ptr<CylinderWarp> cylinderWarp;
    bool cylinderOn = false;
    int cylinderAxis = 0;

private:
    void appendPath(PathShape *path);
    // The traced light content of a bitmap as new paths in world coordinates; false when
    // there is none to trace.
    bool traceBitmap(BitmapShape *bitmap, QVector<PathShape *> &out) const;
    void applyCylinder();
};
