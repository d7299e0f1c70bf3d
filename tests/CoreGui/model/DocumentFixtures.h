/*
 * Gives document tests an event catcher, a layer, shape builders and a text dump. An EventRecorder
 * built before the tested code runs collects its LaserEvents until take() hands them over. Shapes
 * from rectOn() point into the TestLayer, which must outlive them. Comparing documentState()
 * before and after an undo shows what was not restored.
 */
#pragma once

#include "CutLayer.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "LaserEvent.h"
#include "PathFixtures.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "ShapeIterator.h"

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <initializer_list>
#include <memory>

// Stands in for the main window: records the LaserEvents it receives, in order.
class EventRecorder : public QObject
{
public:
    EventRecorder() { CurrentMainWindow = this; }
    ~EventRecorder() override
    {
        // A later recorder may have taken over the pointer; only the current one clears it.
        if (CurrentMainWindow == this)
            CurrentMainWindow = nullptr;
    }

    bool event(QEvent *e) override
    {
        // Events outside the LaserEvent range go on to QObject and are not recorded.
        if (e->type() >= QEvent::Type(LE_First) && e->type() <= QEvent::Type(LE_Last)) {
            types.append(int(e->type()));
            return true;
        }
        return QObject::event(e);
    }

    QVector<int> take()
    {
        // Copied before clearing, so each call returns only what arrived since the last one.
        QVector<int> out = types;
        types.clear();
        return out;
    }

    QVector<int> types;
};

// A layer with its palette record, as the layer list holds them.
struct TestLayer
{
    explicit TestLayer(int index, int subLayerType = 0)
        : record(index, Qt::black, 1, false)
    {
        setting.setLayer(&record);
        setting.subLayers.first().type = subLayerType;
    }

    CutLayer record;
    CutSetting setting;
};

inline RectShape *rectOn(TestLayer *layer, float x, float y, float w = 10, float h = 10)
{
    auto *r = new RectShape(w, h);
    // A RectShape is centred on its own origin, so half the size is added to put its lower corner
    // at (x, y): x 20 with w 10 gives 25.
    r->translate(Point2(x + w / 2, y + h / 2));
    r->cutSetting = layer ? &layer->setting : nullptr;
    return r;
}

inline GroupShape *groupOf(std::initializer_list<Shape *> members)
{
    auto *g = new GroupShape();
    for (Shape *m : members)
        g->addChild(m, true);
    return g;
}

// Everything of the document that an undo step may change, one line per shape in walk order.
inline QStringList documentState(ProjectDocument &doc)
{
    QStringList lines;
    // Passing true to next() also descends into groups, whose parent is printed, so regrouping
    // shows up as a difference.
    for (ShapeIterator it(doc.firstShape()); it.current(); it.next(true)) {
        Shape *s = it.current();
        const Transform2 &t = s->transform;
        const Rect2 b = s->boundingBox();
        lines << QStringLiteral("%1 parent=%2 t=(%3 %4 %5 %6 %7 %8) b=(%9 %10 %11 %12) lock=%13")
                         .arg(s->typeName())
                         .arg(s->parent ? s->parent->typeName() : QStringLiteral("-"))
                         .arg(t.m11).arg(t.m12).arg(t.m21).arg(t.m22).arg(t.dx).arg(t.dy)
                         .arg(b.x).arg(b.y).arg(b.width).arg(b.height)
                         .arg(s->testUser(Shape::locked));
    }
    return lines;
}
