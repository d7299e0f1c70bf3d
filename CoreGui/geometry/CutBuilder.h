#pragma once

#include "CutDependencyGraph.h"
#include "CutSetting.h"
#include "Point2.h"
#include "Rect2.h"
#include "Shape.h"
#include "Transform2.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

class CutPlanDevice;
class CutPlanQuestions;
class PathShape;
class PathTree;
class RasterScanner;
class ProgressReporter;

// One pass of one layer within a plan section.
struct CutGroup
{
    CutSetting *passSetting = nullptr;
    QVector<Shape *> shapes;
    bool lastPass = false;
    QMap<Shape *, Shape *> passToSource;
    QMap<Shape *, Shape *> sourceToPass;
};

// The later repeats of one generated fill, owned.
struct PassVariantList
{
    ~PassVariantList() { qDeleteAll(shapes); }
    Shape *entry = nullptr;
    CutSetting *passSetting = nullptr;
    QVector<Shape *> shapes;
};

// The cut planner of one job: its options, its dependency graph and the head position that
// each plan section's ordering carries on to the next.
class CutBuilder
{
public:
    enum Option : quint32 {
        PlanOptimize = 1,
        PlanInnerToOuter = 2,
        PlanByLayer = 4,
        PlanReduceTravel = 8,
        PlanReduceDirChanges = 16,
        PlanOptimalEntryPoint = 32,
        PlanAllowReverse = 64,
        PlanRemoveOverlaps = 128,
        Preview = 1024,
    };

    CutBuilder() = default;
    CutBuilder(const CutBuilder &) = delete;
    CutBuilder &operator=(const CutBuilder &) = delete;
    ~CutBuilder();

    void setOption(quint32 bits, bool on);
    bool hasOption(quint32 bits) const { return (options & bits) == bits; }
    void clear();
    // Deletes the plan, its settings, groups, variants and extras and empties the per-build
    // containers.
    void releasePlan();

    // Stages of the plan build.
    void build(const QVector<Shape *> &shapes, Point2 start, CutPlanDevice *device,
               const Transform2 &transform);
    Rect2 bounds();
    void clipOutputToSpan(float from, float to, bool alongX, QVector<Shape *> &result);
    bool checkOpenFills();
    // Notes the pictures the layer check names; by then the plan holds their scan lines.
    void checkPictures();
    bool checkLayers(ProgressReporter *progress);
    void flattenShape(Shape *shape, const Transform2 &transform);
    void addFlatShape(Shape *flat, Shape *source);
    void splitPasses(PathTree &tree);
    void trimBitmapLayerPasses(CutPlanDevice *device);
    void adaptPlanSettings(CutPlanDevice *device);
    void settleFillPasses();
    void renumberPriorities();
    void clearCutGroups();
    void deleteExtras();
    void finishKerfAndLeads();
    void removeOverlaps(ProgressReporter *progress);
    bool cutTabsAndDots(ProgressReporter *progress);
    void expandGalvoRepeats();
    void subdivideForFastPause();
    bool fillsArea(Shape *shape);
    void groupFills(PathTree *tree, QSet<Shape *> &floodGroups);
    void rasterizeFills(CutPlanDevice *device, QSet<Shape *> &floodGroups, PathTree *tree,
                        ProgressReporter *progress, int progressBase);
    void addRepeatVariant(Shape *entry, CutSetting *passSetting, Shape *variant);
    void scanImageGroups(CutGroup *group, CutPlanDevice *device, PathTree *tree,
                         ProgressReporter *progress, int progressBase, int total, int unit,
                         int *done, QSet<Shape *> &handled, QVector<Shape *> &toDelete);
    PathShape *scanImageGroup(const QList<Shape *> &bitmaps, CutSetting *passSetting,
                              float overscan, ProgressReporter *progress, int progressBase,
                              int total, int unit, int *done, QSet<Shape *> &handled,
                              CutPlanDevice *device);
    Shape *offsetRings(Shape *shape, const SubLayer &main, bool galvo);
    Shape *sliceImage(CutGroup *group, Shape *shape, float overscan, bool bidirectional,
                      bool floodFill, float joinDistance, float interval, RasterScanner &scanner,
                      QSet<Shape *> &handled, int *insertAt, ProgressReporter *progress);

    quint32 options = 0;
    bool cancelled = false;
    bool showRequested = false;
    float fastPauseFactor = 0.0f;
    CutDependencyGraph dependencies;
    QMap<CutSetting *, CutGroup *> cutGroupOf;
    QVector<CutGroup *> cutGroups;
    QMap<Shape *, PassVariantList *> passVariants;
    QVector<Shape *> sectionQueue;
    QVector<Shape *> plan;
    QVector<Shape *> output;                    // owned; a caller may take a shape and null its slot
    QVector<CutSetting *> planSettings;         // owned
    QMap<int, QMap<int, CutSetting *>> planSettingByKey;
    QMap<const CutSetting *, bool> layerHasTabs;
    QSet<const CutSetting *> usedSettings;
    QMap<Shape *, Shape *> sourceOf;
    QStringList messages;
    // Plan settings of Grayscale pictures whose power cannot follow their shades, found while
    // the flattened input still holds the pictures (the plan holds their scan lines).
    QVector<CutSetting *> flatGreyPictures;
    QVector<Shape *> extras;                    // owned
    Point2 position;
    Point2 exitDirection;
    // Where the planner reads its device and asks the user; both may stay null in tests of
    // single stages.
    CutPlanDevice *device = nullptr;
    CutPlanQuestions *questions = nullptr;

private:
    // Asks whether to go on with the build, the progress dialog hidden meanwhile.
    bool askToGoOn(ProgressReporter *progress, const QString &title, const QString &text);

    // Declared last so that it runs first on destruction, whatever clear() does.
    struct PlanRelease
    {
        explicit PlanRelease(CutBuilder *owner) : owner(owner) {}
        ~PlanRelease() { owner->releasePlan(); }
        CutBuilder *owner;
    };
    PlanRelease planRelease{this};
};

inline void CutBuilder::releasePlan()
{
    qDeleteAll(extras);
    extras.clear();
    qDeleteAll(output);
    output.clear();
    qDeleteAll(plan);
    plan.clear();
    qDeleteAll(sectionQueue);
    sectionQueue.clear();
    qDeleteAll(passVariants);
    passVariants.clear();
    qDeleteAll(planSettings);
    planSettings.clear();
    usedSettings.clear();
    messages.clear();
    flatGreyPictures.clear();
    sourceOf.clear();
    layerHasTabs.clear();
    planSettingByKey.clear();
    cutGroupOf.clear();
    qDeleteAll(cutGroups);
    cutGroups.clear();
}
