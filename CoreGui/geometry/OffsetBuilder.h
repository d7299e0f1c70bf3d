#pragma once

#include <QVector>

#include <memory>

class CutSetting;
class PathShape;
class PathTree;
class ProgressReporter;
class Shape;
namespace ClipperLib {
class ClipperOffset;
}

// Grows or shrinks shapes by a distance into new paths through the polygon offsetter; in
// repeat mode the nested rings of an offset fill, innermost first.
class OffsetBuilder
{
public:
    enum CornerStyle { Corner_Round = 0, Corner_Square = 1, Corner_Miter = 2 };

    OffsetBuilder();
    OffsetBuilder(const OffsetBuilder &) = delete;
    OffsetBuilder &operator=(const OffsetBuilder &) = delete;
    ~OffsetBuilder();

    // Fills result; fixedTolerance flattens coarsely for previews and never fits curves.
    void run(bool fixedTolerance, int fitCurves);
    void computeInnerOuter();
    void clearPrepared();

    float distance = 0.0f;
    int cornerStyle = Corner_Round;
    QVector<Shape *> inputs;
    bool repeat = false;
    float preparedTolerance = -1.0f;
    QVector<PathShape *> prepared;
    Shape *result = nullptr;            // the caller's after each run
    ProgressReporter *progress = nullptr;
    int progressBase = 0;
    bool fixedTolerance = false;
    int fitCurves = 0;
    bool noTree = false;
    bool outerOnly = false;
    bool reverseRings = false;
    std::unique_ptr<ClipperLib::ClipperOffset> clipper;
    int endType = 0;
    double scale = 2048.0;
    double arcTolerance = 0.0;
    int joinType = 0;
    int cachedJoinType = -1;
    bool cachedOuterOnly = false;
    QVector<int> layerCounts;
    QVector<CutSetting *> layerSettings;
    PathTree *tree = nullptr;

    // Largest number of rings one repeat run makes: a guard against distances that never
    // consume the outline.
    static constexpr int MaxRings = 100000;

private:
    void addToOffsetter(Shape *shape);
    Shape *buildOutput(const void *solution);
    void postSort(Shape *group);
    CutSetting *outputSetting() const;
    // Upper bound on the rings a shrinking repeat run can make before nothing is left.
    int ringLimit() const;
};
