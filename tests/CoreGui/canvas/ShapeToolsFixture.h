#pragma once

#include "SelectionToolFixture.h"
#include "ToolFactory.h"

#include <QImage>

#include <initializer_list>

// The canvas of SelectionToolTest with helpers for the tools that reshape the selection:
// paths placed on the default layer and colours sampled from the drawn canvas.
class ShapeToolTest : public SelectionToolTest
{
protected:
    PathShape *addPath(std::initializer_list<Point2> points, bool closed,
                       TestLayer *on = nullptr)
    {
        auto *path = new PathShape();
        QVector<PathVertex> &v = path->verts.edit();
        for (Point2 p : points)
            v.append(PathVertex(p));
        QVector<PathPrim> &prims = path->prims.edit();
        for (int i = 1; i < v.size(); ++i)
            prims.append(line(i - 1, i));
        if (closed)
            prims.append(line(v.size() - 1, 0));
        path->cutSetting = &(on ? *on : layer).setting;
        path->invalidate();
        doc.addShape(path, false);
        return path;
    }

    void useTool(int id)
    {
        canvas->setTool(id);
        host.take();
    }

    QImage grabCanvas() { return canvas->grab().toImage(); }
    QRgb pixel(const QImage &image, Point2 world, QPoint offset = QPoint())
    {
        const QRgb c = image.pixel(at(world) + offset);
        if (qEnvironmentVariableIsSet("ZT_SHOW_PIXELS"))
            qInfo("pixel %g %g +%d %d: %d %d %d", double(world.x), double(world.y), offset.x(),
                  offset.y(), qRed(c), qGreen(c), qBlue(c));
        return c;
    }

    static bool blueish(QRgb c) { return qBlue(c) > qRed(c) + 60 && qBlue(c) > qGreen(c) + 60; }
    static bool reddish(QRgb c) { return qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60; }
    static bool greenish(QRgb c) { return qGreen(c) > qRed(c) + 20 && qGreen(c) > qBlue(c) + 20; }
    // The share of blue pixels in the screen box from a to b (inclusive) about a world point.
    double blueShare(const QImage &image, Point2 world, QPoint a, QPoint b)
    {
        int blue = 0, all = 0;
        for (int x = a.x(); x <= b.x(); ++x)
            for (int y = a.y(); y <= b.y(); ++y, ++all)
                blue += blueish(image.pixel(at(world) + QPoint(x, y))) ? 1 : 0;
        return all ? double(blue) / all : 0.0;
    }
    // Any colour at all on the light background.
    static bool marked(QRgb c) { return qRed(c) < 230 || qGreen(c) < 230 || qBlue(c) < 230; }
};
