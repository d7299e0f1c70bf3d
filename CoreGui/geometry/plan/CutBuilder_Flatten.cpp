// Flattening of the planner's input and its plan settings.
#include "CutBuilder.h"
#include "DebugLog.h"

#include "ArrayShape.h"
#include "BitmapShape.h"
#include "CubicBezier.h"
#include "CutLayer.h"
#include "CutPlanDevice.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "PathTree.h"
#include "PlanFlags.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "WholeTurnFactor.h"

#include <QDebug>

#include <algorithm>

namespace {

// The outline of a shape as lines in world coordinates with transform on top; the shape's
// power scale rides on every vertex, where the scans and the job writers read it.
PathShape *flatWorldOutline(Shape *shape, const Transform2 &transform, float tolerance)
{
    shape->tabPositions(true, false); // automatic tabs brought up to date before they are copied
    return shape->makePath(tolerance, transform);
}

} // namespace

void CutBuilder::deleteExtras()
{
    qDeleteAll(extras);
    extras.clear();
}

void CutBuilder::clearCutGroups()
{
    qDeleteAll(cutGroupOf);
    cutGroupOf.clear();
    cutGroups.clear();
}

void CutBuilder::flattenShape(Shape *shape, const Transform2 &transform)
{
    if (!shape)
        return;
    switch (shape->type()) {
    case Shape::Kind_Bitmap: {
        auto *copy = static_cast<BitmapShape *>(shape->clone());
        copy->sourceGroup = shape->parent;
        Transform2 t = shape->transform;
        if (shape->parent)
            t = t * shape->parent->worldTransform();
        copy->setTransform(t * transform);
        // The mask must move with the picture it crops.
        if (copy->mask && !transform.isIdentity()) {
            Shape *mask = copy->mask->clone();
            mask->setTransform(copy->mask->worldTransform() * transform);
            mask->parent = nullptr;
            extras.append(mask);
            copy->mask = mask;
        }
        addFlatShape(copy, shape);
        return;
    }
    case Shape::Kind_Group: {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *m = group->firstChild(); m; m = m->nextShape()) {
            m->sourceGroup = group;
            flattenShape(m, transform);
        }
        return;
    }
    case Shape::Kind_VirtualArray: {
        // The builder owns the copies; they live as long as the plan's flat shapes.
        const QVector<Shape *> copies = static_cast<ArrayShape *>(shape)->instances();
        for (Shape *copy : copies) {
            copy->invalidate();
            flattenShape(copy, transform);
            extras.append(copy);
        }
        return;
    }
    default:
        break;
    }

    PathShape *path = flatWorldOutline(shape, transform, PathShape::flatteningTolerance());
    if (!path)
        return;
    path->sourceGroup = shape->sourceGroup;
    if (!path->hasSeparateSubpaths()) {
        path->closeGaps(0.0001f, false);
        addFlatShape(path, shape);
        return;
    }
    Shape *owner = shape->sourceGroup;
    if (shape->type() == Shape::Kind_Text && shape->cutSetting) {
        const SubLayer main = shape->cutSetting->mainSubLayer();
        if (main.type != 0 && main.scanOpt == 1)
            owner = shape;
    }
    // The tabs came up to date on the shape before its conversion; as placed tabs each piece
    // keeps those that lie on it.
    path->setTabsEnabled(false);
    QVector<Shape *> pieces;
    path->breakApart(pieces);
    for (Shape *s : pieces) {
        auto *piece = static_cast<PathShape *>(s); // the pieces of a path are paths
        piece->closeGaps(0.0001f, false);
        piece->sourceGroup = owner;
        addFlatShape(piece, shape);
    }
    delete path;
}

void CutBuilder::addFlatShape(Shape *flat, Shape *source)
{
    if (!flat)
        return;
    if (flat->type() != Shape::Kind_Path && flat->type() != Shape::Kind_Bitmap) {
        if (DebugLogging())
            qDebug() << "Can't add this shape type to flattened paths:" << flat->typeName();
        delete flat;
        return;
    }
    CutSetting *own = flat->cutSetting;
    if (!own || !own->doOutput || own->mainSubLayer().type == 5) {
        delete flat;
        return;
    }
    const int g = own->priority;
    sourceOf.insert(flat, source);
    flat->cutSequence = output.size();
    output.append(flat);

    CutSetting *e = own;
    usedSettings.insert(e);
    const int l = e->subLayerIndex;
    if (CutSetting *existing = planSettingByKey.value(g).value(l)) {
        flat->cutSetting = existing;
        return;
    }
    auto *plan = new CutSetting(*e);
    // Always a record of its own: writing the layer's identity into a shared palette or
    // library record would change that record for the whole program.
    auto *record = own->layer ? own->layer->cloneRecord() : new CutLayer;
    record->owned = true;
    record->refCount = 1;
    record->scratchCount = 1;
    plan->setLayer(record);
    plan->priority = g;
    plan->subLayerIndex = own->subLayerIndex;
    plan->name = own->name;
    plan->sourceSetting = e;
    planSettingByKey[g][l] = plan;
    planSettings.append(plan);
    flat->cutSetting = plan;
}

void CutBuilder::splitPasses(PathTree &tree)
{
    for (int i = 0; i < output.size(); ++i) {
        Shape *shape = output.at(i);
        if (!shape || !shape->cutSetting)
            continue;
        if (shape->type() != Shape::Kind_Path && shape->type() != Shape::Kind_Bitmap)
            continue;
        PathShape *outline = shape->toPath();
        const bool closed = outline && outline->isClosedLoop();
        CutSetting *s = shape->cutSetting;
        const int last = s->subLayers.size() - 1;
        Shape *pass = shape;
        bool any = false;
        for (int e = 0; e <= last; ++e) {
            const SubLayer &sub = s->subLayers.at(e);
            if (!sub.suboutput || sub.isCleanup)
                continue;
            if (!closed && (sub.type == 1 || sub.type == 2))
                continue;
            auto passSetting = [&]() {
                CutSetting *setting = planSettingByKey.value(s->priority).value(e);
                if (!setting) {
                    setting = s->splitSubLayer(e);
                    planSettings.append(setting);
                    planSettingByKey[s->priority][e] = setting;
                }
                return setting;
            };
            if (any) {
                Shape *copy = pass->clone();
                copy->cutSetting = passSetting();
                pass = copy;
            } else if (e > 0) {
                // The first pass that runs is a later one (an open path skips the layer's
                // fill): the shape runs as that pass, not as the layer's first.
                shape->cutSetting = passSetting();
            }
            any = true;
            if (pass->type() == Shape::Kind_Path) {
                auto *p = static_cast<PathShape *>(pass);
                const int t = pass->cutSetting->mainSubLayer().type;
                p->planFlags = (t == 1 || t == 2) ? (p->planFlags | PlanFlag_Filled)
                                                  : (p->planFlags & ~PlanFlag_Filled);
            }
            CutGroup *group = cutGroupOf.value(pass->cutSetting);
            if (!group) {
                group = new CutGroup;
                group->passSetting = pass->cutSetting;
                group->lastPass = e == last;
                cutGroupOf.insert(pass->cutSetting, group);
                cutGroups.append(group);
            }
            group->shapes.append(pass);
            group->passToSource.insert(pass, shape);
            group->sourceToPass.insert(shape, pass);
        }
        if (!any) {
            tree.removeShape(shape);
            sourceOf.remove(shape);
            delete shape;
            output[i] = nullptr;
        }
    }
}

void CutBuilder::trimBitmapLayerPasses(CutPlanDevice *dev)
{
    const bool galvo = dev && dev->IsGalvo();
    for (CutSetting *s : planSettings) {
        if (!s || s->subLayers.isEmpty() || s->subLayers.first().type != 4 || s->subLayers.size() < 2)
            continue;
        if (galvo && s->ditherMode == 10)
            continue;
        s->subLayers.resize(1);
    }
}

void CutBuilder::adaptPlanSettings(CutPlanDevice *dev)
{
    const bool simple = GlobalPrefs && GlobalPrefs->simpleMode;
    if (GlobalPrefs && !simple && CurrentDocument) {
        for (const CutSetting *used : usedSettings) {
            bool tabs = false;
            for (Shape *shape : CurrentDocument->shapesOnLayer(used->layer)) {
                if (!shape->tabs[shape->activeTabList()].isEmpty()) {
                    tabs = true;
                    break;
                }
            }
            layerHasTabs.insert(used, tabs);
        }
    }
    for (int i = planSettings.size() - 1; i >= 0; --i) {
        CutSetting *s = planSettings.at(i);
        if (!s) {
            planSettings.removeAt(i);
            continue;
        }
        for (int j = s->subLayers.size() - 1; j >= 0; --j) {
            if (!s->subLayers.at(j).suboutput)
                s->subLayers.removeAt(j);
        }
        // A setting whose passes are all off keeps one switched-off pass, so readers of its
        // main pass still find one; it makes no output shapes.
        if (s->subLayers.isEmpty()) {
            SubLayer none;
            none.suboutput = false;
            s->subLayers.append(none);
        }
    }
    const bool galvo = dev && dev->IsGalvo();
    for (CutSetting *s : planSettings) {
        SubLayer &m = s->subLayers[0];
        const bool image = m.type == 4;
        const bool grey = image && s->ditherMode == 9;
        const bool dots = image && s->ditherMode == 11;
        const bool line = s->hasLine();
        if (dev) {
            if (galvo && (grey || dots))
                m.useDotCorrection = false;
            if (galvo && line && m.dotMode)
                m.dotMode = false;
            if (!galvo && !image)
                m.useDotCorrection = false;
            if (!galvo && grey)
                m.useDotCorrection = false;
        }
        if (grey || dots)
            m.scanOpt = 0;
        if (simple) {
            s->resetMachineDefaults();
        } else if (layerHasTabs.value(s->sourceSetting)) {
            m.overcut = 0.0f;
        }
        if (dev) {
            if (!image && !dev->SupportsMinPower()) {
                m.minPower = 0.0f;
                m.minPower2 = 0.0f;
            }
            if (!galvo)
                m.anglePerPass = 0.0f;
        }
        if (line)
            s->layerTabs.manualTabs = true;
        else {
            m.perforate = false;
            m.dotMode = false;
            s->layerTabs.manualTabs = true;
            s->shapeTabs.manualTabs = true;
            m.leadIn = m.leadOut = false;
            m.enableCutThroughStart = m.enableCutThroughEnd = false;
            m.throughPower = m.throughPower2 = 0.0f;
            if (!dots) {
                m.startDelay = 0.0f;
                m.endDelay = 0.0f;
            }
            if (m.type == 2)
                m.scanOpt = 0;
        }
        if (dev && (m.type == 1 || m.type == 3) && m.floodFill && !dev->SupportsFloodFill())
            m.floodFill = false;
        if (!line && m.type != 1 && m.type != 2)
            m.enablePPI = false;
    }
}

void CutBuilder::settleFillPasses()
{
    for (CutSetting *s : planSettings) {
        if (!s || s->subLayers.isEmpty())
            continue;
        SubLayer &m = s->subLayers[0];
        if (m.type == 4 && s->ditherMode == 10) {
            m.numPasses = 1;
            continue;
        }
        if (m.type == 1 && m.numPasses > 1 && m.anglePerPass != 0.0f)
            m.numPasses = m.numPasses / distinctAnglePasses(m.numPasses, m.anglePerPass);
    }
}

void CutBuilder::renumberPriorities()
{
    QVector<int> values;
    for (CutSetting *s : planSettings) {
        if (s && !values.contains(s->priority))
            values.append(s->priority);
    }
    std::sort(values.begin(), values.end());
    for (CutSetting *s : planSettings) {
        if (s)
            s->priority = int(std::lower_bound(values.begin(), values.end(), s->priority) - values.begin());
    }
}
