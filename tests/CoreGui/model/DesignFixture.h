#pragma once

#include "ArrayStepFixture.h"
#include "BitmapShape.h"
#include "GroupShape.h"
#include "LinkedShapeFixtures.h"
#include "RectShape.h"
#include "UndoNode.h"

#include <QStringList>

#include <cmath>
#include <functional>
#include <string>

// A small design with one of everything the shape steps must keep as it was: plain rectangles,
// a locked one, a group of two, a bitmap cropped by a mask, a text laid on a path, an array of
// one source, and a selection. state() writes all of it down, so a step's undo can be compared
// with the design before it in full.
class DesignFixture : public ArrayStepFixture
{
public:
    DesignFixture()
    {
        r1 = place(QStringLiteral("r1"), 0);
        r2 = place(QStringLiteral("r2"), 20);
        locked = place(QStringLiteral("lk"), 40);
        locked->setUser(Shape::locked, true);
        g1 = make(QStringLiteral("g1"), 60);
        g2 = make(QStringLiteral("g2"), 80);
        group = groupOf({g1, g2});
        names.insert(group, QStringLiteral("g"));
        doc.addShape(group, true);
        mask = place(QStringLiteral("m"), 100);
        bitmap = new BitmapShape();
        bitmap->cutSetting = &layer.setting;
        names.insert(bitmap, QStringLiteral("b"));
        doc.addShape(bitmap, true);
        bitmap->setMask(mask);
        doc.linkShapes(bitmap, mask);
        path = place(QStringLiteral("p"), 120);
        text = new LinkedText();
        text->cutSetting = &layer.setting;
        names.insert(text, QStringLiteral("t"));
        doc.addShape(text, true);
        linkPair(doc, text, path);
        source = place(QStringLiteral("s"), 140);
        array = placeArray(QStringLiteral("a"), {source}, 3);
        array->params.rowShift = 2;
        array->params.colShift = 3;
        selection.assign({r1, group, bitmap});
    }

    using ArrayStepFixture::doc;
    using ArrayStepFixture::layer;
    using ArrayStepFixture::nameOf;
    using ArrayStepFixture::order;
    using ArrayStepFixture::selected;
    using ArrayStepFixture::selection;
    using ArrayStepFixture::window;

    static QString num(float v)
    {
        // Rounded so that a value put back by arithmetic compares with the one it replaced;
        // -0 and 0 read alike.
        const float r = std::round(v * 1000.0f) / 1000.0f;
        return QString::number(r == 0.0f ? 0.0f : r);
    }

    QString describe(Shape *s) const
    {
        const Transform2 &t = s->transform;
        QString line = QStringLiteral("%1 in=%2 t=(%3 %4 %5 %6 %7 %8)")
                               .arg(nameOf(s), s->parent ? nameOf(s->parent) : QStringLiteral("-"))
                               .arg(num(t.m11), num(t.m12), num(t.m21), num(t.m22), num(t.dx),
                                    num(t.dy));
        if (s->type() == Shape::Kind_Rect) {
            auto *r = static_cast<RectShape *>(s);
            line += QStringLiteral(" r=(%1 %2)").arg(num(r->halfWidth), num(r->halfHeight));
        }
        line += QStringLiteral(" sel=%1 lock=%2 uses=%3 used=%4 by=%5 arr=%6")
                        .arg(s->testUser(Shape::selected))
                        .arg(s->testUser(Shape::locked))
                        .arg(s->testUser(Shape::hasPartner))
                        .arg(s->testUser(Shape::linkedPartner))
                        .arg(s->usedBy ? nameOf(s->usedBy) : QStringLiteral("-"))
                        .arg(s->ownerArray ? nameOf(s->ownerArray) : QStringLiteral("-"));
        if (s->type() == Shape::Kind_Bitmap) {
            Shape *m = static_cast<BitmapShape *>(s)->mask;
            line += QStringLiteral(" mask=%1").arg(m ? nameOf(m) : QStringLiteral("-"));
        }
        return line;
    }

    // The whole design: every shape in walk order, the link map, the array's layout and
    // sources, the selection (as a set: restored shapes may rejoin it at the end) and the
    // layer's use counts.
    std::string designState()
    {
        QStringList lines;
        for (ShapeIterator it(doc.firstShape()); it.current(); it.next(true))
            lines << describe(it.current());
        QStringList links;
        for (auto it = doc.linkMap.cbegin(); it != doc.linkMap.cend(); ++it)
            links << nameOf(it.key()) + QLatin1Char('>') + nameOf(it.value());
        links.sort();
        lines << QStringLiteral("links ") + links.join(QLatin1Char(' '));
        lines << QStringLiteral("array rev=%1/%2 shift=%3/%4 %5")
                         .arg(array->params.colReverseDir)
                         .arg(array->params.rowReverseDir)
                         .arg(num(array->params.colShift), num(array->params.rowShift),
                              membership(array));
        QStringList sel;
        for (Shape *s : selection.shapes)
            sel << nameOf(s);
        sel.sort();
        lines << QStringLiteral("selection ") + sel.join(QLatin1Char(' '));
        lines << QStringLiteral("refs %1 %2").arg(layer.setting.refCount)
                         .arg(layer.record.refCount);
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // Runs a step through do, undo, redo, undo, redo: every undo gives the state before, every
    // redo the state after. Answers the state after, for the row's own checks.
    std::string exercise(const std::function<UndoNode *()> &make, bool changes = true)
    {
        const std::string before = designState();
        std::unique_ptr<UndoNode> step(make());
        const std::string after = designState();
        if (changes)
            EXPECT_NE(after, before);
        for (int round = 0; round < 2; ++round) {
            step->undo();
            EXPECT_EQ(designState(), before) << "undo " << round;
            step->redo();
            EXPECT_EQ(designState(), after) << "redo " << round;
        }
        return after;
    }

    Shape *r1 = nullptr;
    Shape *r2 = nullptr;
    Shape *locked = nullptr;
    Shape *g1 = nullptr;
    Shape *g2 = nullptr;
    GroupShape *group = nullptr;
    Shape *mask = nullptr;
    BitmapShape *bitmap = nullptr;
    Shape *path = nullptr;
    Shape *text = nullptr;
    Shape *source = nullptr;
    ArrayShape *array = nullptr;
};
