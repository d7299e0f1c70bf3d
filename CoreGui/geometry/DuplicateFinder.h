#pragma once

#include <QVector>

class ProgressReporter;
class Shape;

// Finds geometry drawn more than once: whole duplicate shapes, primitives lying on another
// shape's primitives, and the planner's in-place removal of such overlaps.
class DuplicateFinder
{
public:
    struct OverlapEntry
    {
        Shape *shape = nullptr;
        QVector<int> primIndices;   // ascending
    };
    struct BoxRecord
    {
        float x, y, width, height;
        Shape *shape;
    };

    void compareShapes(float tolerance, QVector<Shape *> *sources = nullptr);
    void findDuplicates(QVector<Shape *> &out, QVector<Shape *> *sources = nullptr);
    void markOverlaps(float tolerance, ProgressReporter *progress = nullptr, int progressFrom = 0,
                      int progressTo = 0);
    void findOverlappingLines(QVector<OverlapEntry> &out, float tolerance,
                              ProgressReporter *progress = nullptr, int progressFrom = 0,
                              int progressTo = 0);
    void removeOverlaps(float tolerance, ProgressReporter *progress = nullptr, int progressFrom = 0,
                        int progressTo = 0);
    static void removePrims(const OverlapEntry &entry);

    QVector<Shape *> shapes;
    QVector<Shape *> duplicates;
    QVector<OverlapEntry> overlaps;
};
