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
// hull, hulls, outer, all and tool contours). In a framing point list a point whose x and y are
// both negated is a jump, so the lists hold work-area coordinates of 0 and above.
class FrameOutlines
{
public:
    enum Mode { Mode_Bounds = 1, Mode_Hull = 2, Mode_Contour = 3 };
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
    const QVector<Point2> *selectOutline(const Options &options) const;
    void clearOutlines();

    // Adds offset to plain points and subtracts it from jumps, so both move by offset.
    static void shiftOutline(QVector<Point2> &list, Point2 offset);
    // The list as contours for the protocol, shifted by offset: a jump starts a new contour,
    // whose first point is that jump's position.
    static QVector<QVector<Point2>> toContours(const QVector<Point2> &list, Point2 offset);
    static Point2 jump(Point2 p) { return Point2(-p.x, -p.y); }
    static bool isJump(Point2 p) { return p.x < 0.0f; }

    bool imageBounds = false;
    QVector<PathShape *> framedPaths; // owned
    QVector<Point2> boundsOutline;
    QVector<Point2> boxesOutline;
    QVector<Point2> jobHullOutline;
    QVector<Point2> hullsOutline;
    QVector<Point2> outerContours;
    QVector<Point2> allContours;
    QVector<Point2> toolContours;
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
