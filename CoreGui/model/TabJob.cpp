#include "TabJob.h"

#include "CutSetting.h"
#include "PathShape.h"
#include "TabOutline.h"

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
    for (Shape *s : shapes)
        s->tabs[s->activeTabList()].clear();
    // Every shape of the job is up to date once its list is rebuilt, tabs or none.
    auto settle = [this]() {
        for (Shape *s : shapes)
            s->setUser(Shape::changed, false);
    };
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
                inner[i] = i != j && paths.at(j)->outlineContains(paths.at(i));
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
        const Transform2 toLocal = t->worldTransform().inverted();
        QVector<Point2> &list = t->tabs[t->activeTabList()];
        // A closed outline ends where it starts: no second tab on its start point.
        const float end = chain.closed ? chain.length() - 1e-4f : chain.length() + 1e-4f;
        for (int k = 0;; ++k) {
            const float s = f + float(k) * h;
            if (s > end || (chain.closed && s >= end))
                break;
            list.append(toLocal.map(outline.pointAt(0, s)));
        }
        t->setUser(t->activeTabList() == 1 ? Shape::manualTabsEdit : Shape::manualTabs, false);
    }
    settle();
}

void TabJob::convertShapes()
{
    for (Shape *s : shapes) {
        const TabOutline outline(s, s->worldTransform(), PathShape::flatteningTolerance());
        for (const TabOutline::Chain &chain : outline.chains()) {
            auto *path = new PathShape;
            QVector<PathVertex> verts;
            QVector<PathPrim> prims;
            for (Point2 p : chain.points)
                verts.append(PathVertex(p));
            for (int i = 1; i < verts.size(); ++i)
                prims.append(PathPrim{PathPrim::Line, i - 1, i});
            if (chain.closed && verts.size() > 2) {
                verts.removeLast();
                prims.last().end = 0;
            }
            path->verts = verts;
            path->prims = prims;
            path->invalidate();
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
        h = length / float(count);
        f = h / 2.0f;
    } else {
        h = spacing;
        f = 0.0f;
        if (count > 1 || limitMax) {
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
