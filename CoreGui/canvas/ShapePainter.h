#pragma once

#include "Rect2.h"
#include "Transform2.h"

#include <QColor>
#include <QMap>
#include <QPointF>
#include <QTransform>
#include <QVector>

class CutSetting;
class QPainter;
class QPainterPath;
class Shape;

// Draws the document's shapes in their layer colours onto a painter in screen coordinates,
// outline or filled, from each shape's cached outline. Shared by the canvas and printing.
class ShapePainter
{
public:
    enum ItemFlag { ItemSelected = 1, ItemNested = 2, ItemArrayCopy = 4 };

    explicit ShapePainter(QPainter *painter);

    // World to screen; world rectangle whose shapes are drawn; screen rectangle that curves
    // are flattened inside.
    QTransform view;
    Rect2 visibleWorld;
    Rect2 screenRect;
    float toleranceSq = 1.0f;
    int backgroundGrey = 248;
    bool antialiasing = true;
    float animation = 0.0f;
    // A layer being flashed: its outlines black on odd counts and white on even ones, its
    // bitmaps shown on odd counts only.
    const CutSetting *flashLayer = nullptr;
    int flashCount = 0;
    // Printing in monochrome: black fills and one-pixel black lines.
    bool monochrome = false;
    // Print colours: no fading, selection marks or contrast passes; every step drawn.
    bool printing = false;
    int pointsDrawn = 0;
    int shapesDrawn = 0;
    // Developer overlays: curve end points, closing primitives, shape boxes with their ids.
    bool debugBezierPoints = false;
    bool debugClosingPrims = false;
    bool debugBoundingBoxes = false;

    // Walks the shape list from first (a top-level or child list).
    void drawOutlineView(Shape *first);
    void drawFilledView(Shape *first);
    // The filled view with print colours, layer by layer.
    void drawPrintView(Shape *first);

    // One shape's outline under world (pass 0 normal, 1 contrast).
    void drawOutline(Shape *shape, const Transform2 &world, int pass, int flags);

    // The colour of a layer whose output is off: two thirds of the way to the background.
    static QColor fadedColour(const QColor &c, int grey);
    static QColor layerColour(const CutSetting *setting);

private:
    struct DrawItem
    {
        Shape *shape;
        int flags;
        Transform2 world;
    };

    void walk(Shape *first, int flags, bool collect);
    void visit(Shape *shape, const Transform2 *extra, int flags, bool collect, bool checkBounds);
    void emitItem(Shape *shape, const Transform2 &world, int flags, bool collect);
    void drawBitmap(Shape *shape, const Transform2 &world, int flags);
    void flush();
    void drawDebugBox(Shape *shape, int flags);
    QVector<const CutSetting *> orderedLayers() const;
    void flatten(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3,
                 int depth, QVector<QPointF> &out) const;
    // Appends the outline's screen points to path as closed contours; false when none.
    void appendFillContours(Shape *shape, const Transform2 &world, QPainterPath &path);

    QPainter *m_painter;
    QVector<QPointF> m_poly;
    QMap<const CutSetting *, QVector<DrawItem>> m_lists;
    QMap<int, QVector<const CutSetting *>> m_order;
};
