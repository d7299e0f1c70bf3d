#pragma once

#include "PathPrim.h"
#include "PathVertex.h"
#include "PooledArray.h"
#include "Shape.h"

#include <QByteArray>
#include <QVector>

class CutSetting;
class PathDataPool;
struct CubicBezier;

using PathPrimArray = PooledArray<PathPrim, PathArrayBlock::Prims>;
using PathVertArray = PooledArray<PathVertex, PathArrayBlock::Verts>;

// A free-form outline of lines and cubic Beziers between indexed vertices.
class PathShape : public Shape
{
public:
    PathShape();
    ~PathShape() override;

    int type() const override { return Kind_Path; }
    PathShape *toPath() override { return this; }
    bool isClosed() override;
    Shape *clone() const override;
    void updateBounds() override;
    void unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                           bool includeNonOutput, bool includeNonFrame) override;
    bool hitTestRect(const Rect2 &rect, bool includeHidden) override;
    bool hitTestPoint(Point2 point, float distance, Shape **hit, bool includeHidden) override;
    void collectSnapPoints(Point2 point, float radius, QVector<SnapCandidate> *out,
                           int mask) override;
    bool isFillable() override { return isClosed(); }

    // Every chain meets its start by vertex equality rather than by index.
    bool isClosedLoop();
    bool hasSeparateSubpaths() const;
    void unionExtentForSetting(const CutSetting *setting, const Transform2 &extra, Rect2 *inOut,
                               bool *started, bool includeNonOutput, bool includeNonFrame);
    void squeeze();

    // Whether both vertex indices of the primitive name existing vertices.
    bool primIsValid(const PathPrim &prim) const;
    // The four points of a cubic primitive, mapped by m.
    CubicBezier cubicOf(const PathPrim &prim, const Transform2 &m) const;

    static QByteArray hashPrims(const QVector<PathPrim> &prims);
    static QByteArray hashVerts(const QVector<PathVertex> &verts);
    static void unregisterPrims(PathDataPool *pool, const QVector<PathPrim> &prims);
    static void unregisterVerts(PathDataPool *pool, const QVector<PathVertex> &verts);

    // The output tolerance of the preferences: curves are flattened to it for bounds and
    // hit tests.
    static float flatteningTolerance();

    // The primitive after the first break in the chain (first) and the one before it (last),
    // the chain read cyclically; false for a closed loop or an empty path.
    bool findGap(int &first, int &last) const;
    // A new path: this one (its own placement baked in) continued by b at the given ends, each
    // joining primitive named by index; ends within closeTolerance close the result. Neither
    // path changes.
    PathShape *joinAt(PathShape *b, int primA, bool atEndA, int primB, bool atEndB, float closeTolerance) const;
    bool isAllLines() const;
    // The four control points of a cubic primitive as stored; false for a line.
    bool bezierAt(int prim, Point2 out[4]) const;
    // Whether the vertex is a free end of an open chain (chains by index), and the chain's
    // first or last primitive there; true with 0 for fewer than two primitives.
    bool endPrimitiveAt(int vertex, int &prim) const;
    // Only lines, and every turn (the last back to the first included) at least a right angle.
    bool allCornersAtMostRight() const;
    // Whether the summed world chords of the primitives reach length.
    bool chordLengthAtLeast(float length) const;
    // Whether the inside lies on the named side of the primitive's edge: true for an open
    // path, false for an edge along the probed axis.
    bool insideOnPlusX(int prim);
    bool insideOnMinusX(int prim);
    bool insideOnPlusY(int prim);
    bool insideOnMinusY(int prim);
    // Inserts v at index, renumbering the primitives.
    void insertVertex(const PathVertex &v, int index);
    // Removes the vertex: a primitive ending there and one starting there become one (a line
    // unless both are cubics), a single one goes. The outputs restore it.
    bool deleteVertex(int vertex, int &endingPrim, int &startingPrim, PathVertex &removed,
                      QVector<PathPrim> &removedPrims);
    void restoreVertex(int vertex, int endingPrim, int startingPrim, const PathVertex &v,
                       const QVector<PathPrim> &removedPrims, int oldStartV);
    // Puts the primitives in chain order; false, and nothing changed, when a vertex starts or
    // ends two primitives or they do not form one chain.
    bool orderPrimitives();
    // Shoelace area under m (world transform when null), each chain closed; curves
    // flattened. Positive when counter-clockwise.
    float signedArea(const Transform2 *m = nullptr) const;
    // Outline length under m (world transform when null); curves walked in a step small
    // enough that each chord stays within 0.001 of the curve.
    double length(const Transform2 *m = nullptr) const;
    void reverse();
    // Rotates the primitive list so that it starts at index; nothing for 0 or out of range.
    void setStartPrimitive(int index);
    // Shares equal vertices and drops vertices that no primitive uses.
    void mergeDuplicateVertices();
    // Drops primitives (never the first) no longer than length, shares equal vertices and
    // joins collinear neighbouring lines (within 0.001, never at startV); true when anything
    // went. No notification.
    bool simplifyLines(float length);
    // Adds d to every vertex index of the primitives above v (from v on when inclusive).
    void renumberVertices(int v, int d, bool inclusive);
    // Everything cached is stale, the owners are told.
    void notifyFullChange();
    // The same outline within tolerance in world coordinates, from any starting primitive
    // and in either direction.
    bool matchesPath(PathShape *other, float tolerance);
    // Whether inner lies wholly inside this path in world coordinates, boundaries touching
    // allowed; an open outline counts as closed.
    bool containsPath(PathShape *inner);
    // Maps every position, and the control points that cubics use, by the shape's own
    // transform, then sets the identity; mode 1 leaves a pure translation alone.
    void bakeTransform(int mode = 0);
    int vertexUseCount(int vertex) const;
    // Appends the other path's vertices and primitives, indices shifted, as stored.
    void appendPath(const PathShape &other);
    // A new path of line dashes along the chords of this one, in world coordinates: the first
    // dash is start long when start is above 0, else on. The caller owns it.
    PathShape *dash(float on, float off, float start) const;
    // One new path per connected run of primitives (met by index or by equal position),
    // appended to out; each piece has the path's base state and keeps the placed tabs that
    // lie on it.
    void breakApart(QVector<Shape *> &out);
    // Closes the steps between consecutive primitives whose ends lie at most maxGap apart in
    // world coordinates: tiny gaps, or every gap when merging, by moving the end onto the next
    // start, the others by a bridging line; then shares equal vertices. True when it closed
    // any.
    bool closeGaps(float maxGap, bool merge);
    // The primitive whose start vertex lies nearest p in world coordinates; 0 for none.
    int nearestStartPrimitive(Point2 p) const;
    // Every primitive whose chord is longer than maxLength becomes ceil(chord / maxLength)
    // equal lines along it, carrying the power value of its start vertex.
    void subdivideLongSegments(float maxLength);
    // Adds a lead-in of the given length ending at the path's start and a lead-out starting
    // at its end, in world coordinates (for plan paths, whose transform is the identity).
    // Type 0 is a straight line turned by the angle, type 1 an arc of that length; the turn
    // goes outward on either winding.
    void addLeadInOut(bool leadIn, bool leadOut, float length, float angleDegrees, int type);
    // Replaces runs of lines that lie on a circle within tolerance by cubic arcs of at most
    // a quarter turn each; true when an arc was made.
    bool fitCurves(float tolerance);

    // Stroke building, as the SHX interpreter draws: a segment continues from the last vertex
    // when that is a plain vertex at its start. Equal end points draw nothing, except an arc
    // asked to be a whole circle.
    void addLine(Point2 from, Point2 to);
    void addArc(Point2 from, Point2 to, Point2 centre, float radius, float startAngle,
                float endAngle, bool clockwise, bool wholeCircle = false);
    // A circular arc of signed height h over the chord; positive turns counter-clockwise.
    void addBulge(Point2 from, Point2 to, float h);

    PathPrimArray prims;
    PathVertArray verts;
    int startV = -1;
    int direction = 0;
    quint8 planFlags = 0;
    // planFlags bits that a path made from another one carries over.
    static constexpr quint8 carriedPlanFlags = 1 | 4 | 8;
    float planValue = 0.0f;
    int planIndex = -1;
    quint8 tabPiece = 0;
    // Degrees; the angle of the lines of a raster output path, which the job encoders read.
    float scanAngle = 0.0f;

private:
    bool insideOn(int prim, Point2 step);
};

// Whether inner lies within outer, for paths of straight lines only; vertex coordinates are
// compared as stored.
bool pathInsidePath(PathShape *outer, PathShape *inner);

// Straightens cubics whose handles lie within tolerance of their chord, then merges runs of
// lines that stay within tolerance of one straight line; true when either changed the path.
bool LineFit(PathShape *path, float tolerance);

// A new path made of a followed by b, joined at their closest ends within distance; closed
// when its new ends lie within mergeDistance. Null when they cannot be joined.
PathShape *joinOpenPaths(PathShape *a, PathShape *b, float distance, float mergeDistance);
