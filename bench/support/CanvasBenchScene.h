/*
 * Builds a complete canvas scene in memory and drives it with synthetic mouse events. The
 * constructor points the program's globals at the scene's own members and the destructor sets them
 * back to null, so only one scene may exist at a time. Shapes come from the free helpers or
 * scatterShapes, are handed to the document, and borrow their cut settings from the scene.
 * showCanvas must run before screenOf, hover or click, which all use the canvas.
 */
#pragma once

#include "BenchSupport.h"

#include "CanvasViewState.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "ShapeList.h"
#include "UndoManager.h"
#include "WidgetBenchMain.h"
#include "WorkArea.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>

// The canvas benchmarks' common set-up: a 600 x 400 mm bed, eight layers, a document and a
// selection installed as the program's own, and an 800 x 600 canvas over them.
class CanvasBenchScene
{
public:
    static constexpr float BedWidth = 600;
    static constexpr float BedHeight = 400;

    CanvasBenchScene()
    {
        GlobalPrefs = &prefs;
        CurrentDocument = &doc;
        CurrentSelection = &selection;
        WorkArea::instance().bedWidth = BedWidth;
        WorkArea::instance().bedHeight = BedHeight;
        for (int i = 0; i < 8; ++i) {
            records[size_t(i)] = std::make_unique<CutLayer>(i, Qt::black, 1, false);
            settings[size_t(i)].setLayer(records[size_t(i)].get());
        }
    }

    ~CanvasBenchScene()
    {
        // The canvas goes first, while the document, selection and preferences it works on still
        // exist. The undo history and the selection are emptied before the shapes are deleted, so
        // neither is left pointing at freed ones.
        KeyboardModifiers::release();
        canvas.reset();
        GlobalUndoManager.clear();
        selection.shapes.clear();
        // Each shape is taken out of the document before it is deleted, and firstShape is asked
        // again until it returns null.
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, false);
            delete s;
        }
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
    }

    // Indices wrap around, so layer(9) is settings[1]; i must not be negative. The pointer is
    // valid as long as the scene.
    CutSetting *layer(int i) { return &settings[size_t(i % 8)]; }

    // The canvas with the given tool, the whole bed in view.
    void showCanvas(int tool)
    {
        canvas = std::make_unique<EditWindow>();
        canvas->setPrefs(&prefs);
        canvas->resize(800, 600);
        // Without tracking, Qt drops moves that have no button down, and hover sends just those.
        canvas->setMouseTracking(true);
        canvas->setTool(tool);
        canvas->zoomToRect(Point2(0, 0), Point2(BedWidth, BedHeight));
    }

    QPoint screenOf(Point2 world) const
    {
        // Rounded to whole pixels, so an event can land up to half a pixel from the world point on
        // each axis.
        const Point2 s = canvas->worldToScreen(world);
        return QPoint(qRound(s.x), qRound(s.y));
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(p), QPointF(p), button, buttons, Qt::NoModifier);
        // sendEvent delivers synchronously, so the canvas has handled the event on return and the
        // event can live on the stack.
        QCoreApplication::sendEvent(canvas.get(), &e);
    }
    void hover(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void click(Point2 world)
    {
        send(QEvent::MouseButtonPress, screenOf(world), Qt::LeftButton, Qt::LeftButton);
        // The buttons of a release are those still held afterwards, hence none.
        send(QEvent::MouseButtonRelease, screenOf(world), Qt::LeftButton, Qt::NoButton);
    }

    // 10,000 rectangles and polylines at random over the bed; the first 100 polylines are
    // selected.
    void scatterShapes();

    // Declared before settings, so the layers are destroyed after the settings that were given
    // pointers to them.
    std::array<std::unique_ptr<CutLayer>, 8> records;
    std::array<CutSetting, 8> settings;
    Prefs prefs;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    std::unique_ptr<EditWindow> canvas;
};

inline PathShape *benchLine(Point2 a, Point2 b, CutSetting *s)
{
    auto *p = new PathShape;
    p->verts.edit() = {PathVertex(a), PathVertex(b)};
    p->prims.edit() = {{PathPrim::Line, 0, 1}};
    p->cutSetting = s;
    p->invalidate();
    return p;
}

// Three points, two lines.
inline PathShape *benchPolyline(Point2 a, float size, CutSetting *s)
{
    auto *p = new PathShape;
    p->verts.edit() = {PathVertex(a), PathVertex(a + Point2(size, size * 0.3f)),
                       PathVertex(a + Point2(size, size))};
    p->prims.edit() = {{PathPrim::Line, 0, 1}, {PathPrim::Line, 1, 2}};
    p->cutSetting = s;
    p->invalidate();
    return p;
}

inline RectShape *benchRect(Point2 at, float width, float height, CutSetting *s)
{
    auto *r = new RectShape(width, height);
    r->translate(at);
    r->cutSetting = s;
    return r;
}

inline void CanvasBenchScene::scatterShapes()
{
    // A fixed seed gives repeated runs the same scene.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(0, 1);
    QVector<Shape *> chosen;
    for (int i = 0; i < 10000; ++i) {
        const Point2 at(unit(rng) * BedWidth, unit(rng) * BedHeight);
        // Sizes run from 2 to 14 mm: a draw of 0.5 gives 8, and a rectangle of 8 x 4.8.
        const float size = 2 + unit(rng) * 12;
        Shape *shape = nullptr;
        // Odd steps make rectangles and even ones polylines, 5,000 of each, so the selected
        // polylines are those of steps 0 to 198.
        if (i % 2) {
            shape = benchRect(at, size, size * 0.6f, layer(i));
        } else {
            shape = benchPolyline(at, size, layer(i));
            if (chosen.size() < 100)
                chosen.append(shape);
        }
        doc.addShape(shape, false);
    }
    selection.assign(chosen);
    // The result is dropped: asking once all shapes are in keeps any work done on first use out of
    // the timed loop.
    doc.boundsIndex();
}
