#pragma once

#include <QMap>
#include <QVector>

class CutSetting;
class PathShape;
class Shape;

// One automatic tab generation over every shape of a layer: the shapes are converted into
// separate flat paths, so that inner outlines can be told apart and tabs spread evenly.
class TabJob
{
public:
    TabJob() = default;
    TabJob(const TabJob &) = delete;
    TabJob &operator=(const TabJob &) = delete;
    ~TabJob();

    // Deletes the paths and empties the map.
    void clear();
    void run();

    CutSetting *cutSetting = nullptr;
    QVector<Shape *> shapes;
    QVector<PathShape *> paths;             // owned
    QMap<PathShape *, Shape *> sourceOf;
    bool skipInnerTabs = false;
    bool useSpacing = true;
    float spacing = 50.0f;
    int count = -1;
    int countMax = -1;
    bool limitMax = false;

private:
    void convertShapes();
    // Interval and first offset of the tabs on an outline of the given length; false when the
    // outline gets none.
    bool interval(float length, float &h, float &f) const;
};
