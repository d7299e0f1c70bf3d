/*
 * Spreads tabs evenly along the outlines of a job's shapes and writes them to the active tab list
 * of each shape. run() takes its numbers from the cut setting when there is one, empties the old
 * lists, turns the shapes into separate paths, passes over inner ones if asked to, and measures
 * the others through a TabOutline. The sampled points are then mapped back into the shape's own
 * coordinates. paths and sourceOf are filled and emptied together, because sourceOf is keyed by
 * pointers that paths owns.
 */
#include "TabJob.h"

#include "CutSetting.h"
#include "PathShape.h"
#include "TabOutline.h"

#include <algorithm>
#include <cmath>

TabJob::~TabJob()
{
    clear();
}

void TabJob::clear()
{
    qDeleteAll(paths);
    paths.clear();
    sourceOf.clear();
}

void TabJob::run()
{
    if (cutSetting) {
        const TabSettings &t = cutSetting->shapeTabs.active
            ? static_cast<const TabSettings &>(cutSetting->shapeTabs)
            : cutSetting->layerTabs;
        useSpacing = t.tabsUseSpacing;
        spacing = t.tabSpacing;
        count = t.tabCount;
        countMax = t.tabCountMax;
        limitMax = t.limitMaxTabs;
    }
    // The old tabs go before the test for a usable spacing or count, so a setting that yields none
    // still removes them.
    for (Shape *s : shapes)
        s->tabs[s->activeTabList()].clear();
    // Every shape of the job is up to date once its list is rebuilt, tabs or none.
    auto settle = [this]() {
        for (Shape *s : shapes)
            s->setUser(Shape::changed, false);
    };
    // Written as a negation so that a NaN spacing counts as none too.
    if (useSpacing ? !(spacing > 0.0f) : count <= 0) {
        settle();
        return;
    }
    clear();
    convertShapes();
    QVector<bool> inner(paths.size(), false);
    if (skipInnerTabs) {
        for (int i = 0; i < paths.size(); ++i) {
            for (int j = 0; j < paths.size() && !inner.at(i); ++j)
                inner[i] = i != j && paths.at(j)->containsPath(paths.at(i));
        }
    }
    for (int i = 0; i < paths.size(); ++i) {
        PathShape *path = paths.at(i);
        Shape *t = sourceOf.value(path);
        if (!t || inner.at(i))
            continue;
        const TabOutline outline(path, Transform2(), 0.0f);
        if (outline.chains().size() != 1)
            continue;
        const TabOutline::Chain &chain = outline.chains().first();
        float h = 0.0f;
        float f = 0.0f;
        if (!interval(chain.length(), h, f))
            continue;
        QVector<Point2> points;
        Shape::samplePoints(points, path, h, f, Transform2());
        // A closed outline ends where it starts: no second tab on its start point.
        if (chain.closed && points.size() > 1
            && (points.last() - chain.points.first()).length() <= 1e-4f * std::max(1.0f, chain.length()))
            points.removeLast();
        const Transform2 toLocal = t->worldTransform().inverted();
        QVector<Point2> &list = t->tabs[t->activeTabList()];
        for (Point2 p : qAsConst(points))
            list.append(toLocal.map(p));
        t->setUser(t->activeTabList() == 1 ? Shape::manualTabsEdit : Shape::manualTabs, false);
    }
    settle();
}

void TabJob::convertShapes()
{
    const float tolerance = PathShape::flatteningTolerance();
    for (Shape *s : qAsConst(shapes)) {
        QVector<Shape *> pieces;
        s->convertToPaths(pieces, tolerance);
        for (Shape *piece : qAsConst(pieces)) {
            // Conversion into separate paths gives paths only.
            auto *path = static_cast<PathShape *>(piece);
            paths.append(path);
            sourceOf.insert(path, s);
        }
    }
}

bool TabJob::interval(float length, float &h, float &f) const
{
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    if (!useSpacing) {
        // The half interval at the start centres the tabs: a length of 100 with a count of 4 gives
        // h = 25 and tabs at 12.5, 37.5, 62.5 and 87.5.
        h = length / float(count);
        f = h / 2.0f;
    } else {
        h = spacing;
        f = 0.0f;
        if (count > 1 || limitMax) {
            // Here count is a minimum and countMax a maximum, the minimum being tested first. A
            // length of 120 at a spacing of 50 gives n = 3: a count of 4 sets h = 30 and f = 15,
            // while a count of 1 with a countMax of 2 sets h = 60 and f = 30.
            const float n = std::ceil(length / spacing);
            if (n < float(count) && count > 0) {
                h = length / float(count);
                f = h / 2.0f;
            } else if (limitMax && float(countMax) < n) {
                // A maximum of none leaves no room for a tab.
                if (countMax <= 0)
                    return false;
                h = length / float(countMax);
                f = h / 2.0f;
            }
        }
    }
    // A bound on the number of tabs of one outline keeps a tiny spacing from filling memory.
    return h > 0.0f && std::isfinite(h) && length / h < 100000.0f;
}
