#pragma once

#include "Rect2.h"
#include "Transform2.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <functional>

class CutSetting;
class PathShape;
class Prefs;
class QPainter;
class QPainterPath;
class Shape;

// Draws a list of shapes into a new image at a chosen resolution, as outlines, filled, or as
// each layer's cut types say. The shapes are borrowed and left as they are.
class ShapeRasterizer
{
public:
    enum RenderMode { NoFill = 0, FillAll = 1, UseCuts = 2 };

    // The largest render: 2^30 pixels and 32768 pixels a side. Beyond that a render is refused
    // with a reason before any buffer is asked for.
    static constexpr qint64 maxPixels = qint64(1) << 30;
    static constexpr int maxSide = 32768;
    // Above this many pixels the image keeps 16 bits a pixel, half the memory.
    static constexpr qint64 compactPixels = qint64(1) << 24;

    int dpi = 254;
    bool useLayerColors = false;
    int renderMode = FillAll;
    QColor color{127, 127, 127, 255};
    // The device mirror flags and the display tolerance; null: unmirrored at 1 pixel.
    const Prefs *prefs = nullptr;

    // Why the last render gave a null image; empty after a render that worked.
    QString failureReason;

    // Working state of one render.
    Rect2 bounds;
    float imageWidth = 0;
    float imageHeight = 0;
    QTransform imageTransform;
    QTransform currentTransform;
    Rect2 pixelRect;
    float flatness = 1.0f;

    struct RasterEntry
    {
        Shape *shape = nullptr;
        Transform2 transform;   // the shape's own, then those of its groups and array cell
    };

    // The whole render; a null image on failure (see failureReason).
    QImage render(const QList<Shape *> &shapes);

    // The pixel size a render of a box would have at a resolution; false (with why) when the
    // box cannot be rendered at it.
    static bool imageSize(const Rect2 &box, int dpi, int *width, int *height, QString *why);

private:
    bool setupMapping();
    void drawOutlines(const QList<Shape *> &list, const Transform2 &parent);
    void collectByLayer(const QList<Shape *> &list, const Transform2 &parent);
    void drawByLayer();
    void addEntry(Shape *shape, const Transform2 &t);
    // The cells of a virtual array but its first, with each source of the array in list.
    void forEachArrayCopy(Shape *array, const QList<Shape *> &list, const Transform2 &parent,
                          const std::function<void(Shape *, const Transform2 &)> &visit);
    void strokeShape(Shape *shape);
    void appendFill(Shape *shape, QPainterPath &path);
    // Walks an outline's primitives in pixels into the point buffer: newRun(start) where a
    // primitive does not continue the last one, curveOff(end) for a curve wholly off the image.
    void walkOutline(const PathShape *outline, const std::function<void(const QPointF &)> &newRun,
                     const std::function<void(const QPointF &)> &curveOff);
    void drawBitmap(Shape *shape);
    // Appends a cubic's points; returns false when its control box lies off the image.
    bool appendCubic(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3);
    void flattenCubic(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3,
                      int depth);
    void flushPolyline();
    QColor colourOf(const CutSetting *setting) const;

    QPainter *m_painter = nullptr;
    QVector<QPointF> m_points;
    QMap<CutSetting *, QVector<RasterEntry>> m_layerShapes;
    QMap<int, CutSetting *> m_layerOrder;
};

// Renders the shapes with the rasterizer's settings; a null image on failure. The image is
// transparent where nothing is drawn and carries the resolution in its dots per metre.
QImage RenderShapesToImage(ShapeRasterizer *rasterizer, const QList<Shape *> &shapes);
