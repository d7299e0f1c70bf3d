#pragma once

#include "Point2.h"
#include "UITool.h"

#include <QPointF>
#include <QSet>
#include <QTransform>
#include <QVector>

#include <unordered_set>

class PathShape;
class ProjectDocument;
class Shape;

// A crossing of two different sub-paths: the primitive and curve parameter on each, and the
// world point.
struct ShapeMakerCrossing
{
    int a = -1;
    int b = -1;
    int primA = 0;
    int primB = 0;
    float tA = 0.0f;
    float tB = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// The stretch of a sub-path walked from one crossing to the next.
struct ShapeMakerEdge
{
    int subPath = -1;
    int startPrim = 0;
    float startT = 0.0f;
    int startCrossing = -1;
    int endPrim = 0;
    float endT = 0.0f;
    int endCrossing = -1;
    bool forward = true;
};

struct ShapeMakerRegion
{
    QVector<ShapeMakerEdge> edges;
    PathShape *outline = nullptr;
    bool kept = false;
};

// Tool 17: the selected vector shapes give way to the regions their outlines enclose; the
// user marks regions by hovering, clicking or dragging, and each release merges the marked
// ones where they touch into kept shapes. Leaving the tool keeps those as paths in one undo
// step that also takes the inputs out; with none kept the inputs come back unchanged.
class ShapeMakerTool : public UITool
{
public:
    explicit ShapeMakerTool(EditWindow *canvas);
    ~ShapeMakerTool() override;

    void mouseDown(Point2 world) override;
    void refresh() override {}
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    bool isIdle() override { return false; }
    bool mouseDoubleClick(Point2) override { return false; }
    void paint(QPainter *painter) override;
    const char *name() const override { return "ShapeMaker"; }

    // The analysis, in the order the constructor runs it.
    void collectSubPaths();
    void findCrossings();
    void traceRegions();
    void exchangeShapes();
    // A new outline of the edges in world coordinates, owned by the caller.
    PathShape *buildOutline(const QVector<ShapeMakerEdge> &edges) const;
    // Copies of the regions, kept and without outlines, merged where they share edges.
    void mergeRegions(const QVector<const ShapeMakerRegion *> &regions,
                      QVector<ShapeMakerRegion> &out) const;

    const QVector<Shape *> &inputs() const { return m_inputs; }
    const QVector<PathShape *> &subPaths() const { return m_subPaths; }
    const QVector<ShapeMakerCrossing> &crossings() const { return m_crossings; }
    const QVector<ShapeMakerRegion> &regions() const { return m_regions; }
    bool isMarked(const ShapeMakerRegion &r) const { return m_marked.contains(r.outline); }
    bool dragging() const { return m_dragging; }
    // Primitive pairs whose boxes met in the last crossing search.
    qint64 primPairsExamined() const { return m_primPairsExamined; }

    // Screen points of a cubic between its ends, as the fill is drawn.
    static void flattenCurve(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                             const QPointF &p3, int depth, QVector<QPointF> &out);

private:
    struct EdgeKey
    {
        int subPath, from, to;
        bool forward;
        bool operator==(const EdgeKey &o) const
        {
            return subPath == o.subPath && from == o.from && to == o.to && forward == o.forward;
        }
    };
    struct EdgeKeyHash
    {
        size_t operator()(const EdgeKey &k) const
        {
            return (size_t(k.subPath) * 1000003u) ^ (size_t(k.from) * 92821u)
                   ^ (size_t(k.to) * 7u) ^ size_t(k.forward);
        }
    };

    bool walkRegion(int crossing, int subPath, bool forward, QVector<ShapeMakerEdge> &edges);
    Point2 crossingDirection(int crossing, int subPath, bool forward) const;
    int primitiveOn(const ShapeMakerCrossing &c, int subPath, float &t) const;
    bool closedSubPath(int subPath) const { return m_closed.at(subPath); }
    void joinEdges(QVector<ShapeMakerEdge> &edges) const;
    void spliceRegions(ShapeMakerRegion &i, int k, ShapeMakerRegion &j, int l) const;
    void logRegion(const ShapeMakerRegion &r) const;
    void putInputsBack();

    QVector<Shape *> m_inputs;
    // The shape before each input when it was taken out, in input order.
    QVector<Shape *> m_inputPlaces;
    bool m_inputsOut = false;
    // The document the regions were put in.
    ProjectDocument *m_document = nullptr;
    QVector<PathShape *> m_subPaths;
    QVector<bool> m_closed;
    // Every primitive of every sub-path in world coordinates: ends (and handles) and box.
    struct WorldPrim
    {
        bool cubic = false;
        Point2 p[4];
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    QVector<QVector<WorldPrim>> m_world;
    QVector<ShapeMakerCrossing> m_crossings;
    qint64 m_primPairsExamined = 0;
    // Per sub-path: the crossings on it as (position, crossing index).
    QVector<QVector<QPair<double, int>>> m_onSubPath;
    QVector<ShapeMakerRegion> m_regions;
    std::unordered_set<EdgeKey, EdgeKeyHash> m_usedEdges;
    QSet<PathShape *> m_marked;
    bool m_dragging = false;
    bool m_savedFilledView = false;
    QTransform m_view;
    QVector<QPointF> m_poly;
};
