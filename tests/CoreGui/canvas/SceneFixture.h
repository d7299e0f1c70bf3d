#pragma once

#include "CanvasViewState.h"
#include "DocumentFixtures.h"
#include "KeyboardModifiers.h"
#include "PathFixtures.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <initializer_list>

// A document without a canvas, picked and snapped at 0.1 mm per pixel: the default object snap
// of 10 px reaches 1 mm, the grid of 1 mm pulls within 12 px = 1.2 mm.
class SceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GlobalPrefs = &prefs;
        CurrentDocument = &doc;
        CurrentSelection = &selection;
        view.viewMmPerPixel = 0.1f;
        view.viewPixelsPerMm = 10.0f;
        view.nodePickRadius = 6.0f;
    }

    void TearDown() override
    {
        KeyboardModifiers::release();
        GlobalUndoManager.clear();
        selection.shapes.clear();
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
    }

    // A path of lines through the points, added to the document on the layer.
    PathShape *addPolyline(std::initializer_list<Point2> points, bool closed = false,
                           TestLayer *onLayer = nullptr)
    {
        auto path = std::make_unique<PathShape>();
        QVector<PathVertex> &v = path->verts.edit();
        for (Point2 p : points)
            v.append(PathVertex(p));
        QVector<PathPrim> &prims = path->prims.edit();
        for (int i = 1; i < v.size(); ++i)
            prims.append(line(i - 1, i));
        if (closed)
            prims.append(line(v.size() - 1, 0));
        path->cutSetting = &(onLayer ? *onLayer : layer).setting;
        path->invalidate();
        PathShape *raw = path.release();
        doc.addShape(raw, false);
        return raw;
    }

    PathShape *addLine(Point2 a, Point2 b) { return addPolyline({a, b}); }

    Prefs prefs;
    // The scale the pickers and snapping run at, as a canvas would hand it over.
    CanvasViewState view;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    TestLayer layer{0};
};
