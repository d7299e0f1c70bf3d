#pragma once

#include "CutBuilder.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "Prefs.h"
#include "WorkArea.h"
#include "../model/PolylineFixtures.h"

#include <memory>

// A cut plan built by hand: paths straight into the planner's output, each on a line layer of
// its own speed and power (the planner keeps a vertex's power fraction in cp1.x).
struct HandPlan
{
    HandPlan()
    {
        GlobalPrefs = &prefs;
        prefs.antialiasing = false;
        WorkArea::instance().bedWidth = 100.0f;
        WorkArea::instance().bedHeight = 100.0f;
    }
    ~HandPlan() { GlobalPrefs = nullptr; }

    CutSetting *layer(float speed)
    {
        layers.emplace_back(std::make_unique<CutSetting>());
        CutSetting *s = layers.back().get();
        s->setLayer(new CutLayer(int(layers.size()) - 1, QColor(Qt::black), 1, true));
        s->subLayers[0].type = 0;
        s->subLayers[0].speed = speed;
        return s;
    }
    PathShape *add(PathShape *path, CutSetting *setting, float power = 1.0f)
    {
        path->cutSetting = setting;
        for (PathVertex &v : path->verts.edit())
            v.cp1 = Point2(power, 0.0f);
        path->invalidate();
        plan.output.append(path);
        return path;
    }
    // A planner entry of the given cut type (4 image), negative or not; the plan owns it.
    void addPlanLayer(int type, bool negative)
    {
        auto *s = new CutSetting;
        s->subLayers[0].type = type;
        s->negative = negative;
        plan.planSettings.append(s);
    }

    Prefs prefs;
    std::vector<std::unique_ptr<CutSetting>> layers;
    CutBuilder plan;
};
