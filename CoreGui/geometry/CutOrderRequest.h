#pragma once

#include "Point2.h"

#include <QVector>

class CutDependencyGraph;
class PathTree;
class ProgressReporter;
class Shape;

// One ordering's input and output: the shapes, the criteria and scoring flags, and the head
// position carried from one plan section to the next.
struct CutOrderRequest
{
    enum Criterion { Criterion_Group = 0, Criterion_Layer = 1, Criterion_Priority = 2,
                     Criterion_Score = 3 };
    enum Flag {
        InnerToOuter = 0x1,
        ByDirection = 0x4,
        ReduceTravel = 0x8,
        HideBacklash = 0x10,
        ReduceDirChanges = 0x20,
        OptimalEntryPoint = 0x40,
        ChooseCorners = 0x80,
        AllowReverse = 0x100,
    };

    CutOrderRequest();

    QVector<Shape *> shapes;
    QVector<int> criteria;
    CutDependencyGraph *graph = nullptr;
    int flags = 0;
    Point2 direction{1.0f, 0.0f};
    float bandSize = 25.0f;
    float travelWeightX = 1.0f;
    float travelWeightY = 1.5f;
    Point2 position;
    Point2 exitDirection;
    Point2 mirroredDirection;
    Point2 farPoint;
    PathTree *tree = nullptr;
    ProgressReporter *progress = nullptr;
    int progressFrom = 0;
    int progressSpan = 0;
    // How often a long score order reports progress and looks for a cancel.
    int progressIntervalMs = 200;
};
