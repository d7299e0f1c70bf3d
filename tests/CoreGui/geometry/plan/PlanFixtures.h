#pragma once

#include "CutLayer.h"
#include "CutSetting.h"
#include "PathShape.h"
#include "../../model/PolylineFixtures.h"

#include <initializer_list>
#include <memory>
#include <vector>

// A cut layer of a given palette index; owns its record.
struct PlanLayer
{
    explicit PlanLayer(int index, int priority = 0)
    {
        setting.setLayer(new CutLayer(index, QColor(Qt::black), 1, true));
        setting.priority = priority;
        setting.name = QStringLiteral("L%1").arg(index);
    }
    CutSetting setting;
};

// Owns the shapes a test makes and hands out raw pointers as the operations take them.
struct OwnedShapes
{
    template<typename T>
    T *add(T *shape)
    {
        owned.emplace_back(shape);
        list.append(shape);
        return shape;
    }
    void adopt(const QVector<Shape *> &shapes)
    {
        for (Shape *s : shapes)
            owned.emplace_back(s);
    }
    std::vector<std::unique_ptr<Shape>> owned;
    QVector<Shape *> list;
};
