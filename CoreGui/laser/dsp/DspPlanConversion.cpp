#include "DspPlanConversion.h"

#include "CutBuilder.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "PathShape.h"
#include "PlanFlags.h"

#include <QtCore/QHash>
#include <QtGui/QColor>

DspCutLayer dspCutLayerFrom(const CutSetting& setting)
{
    DspCutLayer layer;
    layer.priority = setting.priority;
    layer.subLayerIndex = setting.subLayerIndex;
    // Settings split from one document setting share its identity.
    const CutSetting* source = setting.sourceSetting ? setting.sourceSetting : &setting;
    layer.sourceId = reinterpret_cast<quintptr>(source);
    if (setting.layer && setting.layer->colour.isValid())
        layer.colorRgb = setting.layer->colour.rgb() & 0xFFFFFF;
    layer.hasCutSubLayer = setting.hasLine();
    layer.ditherMode = setting.ditherMode;
    const SubLayer s = setting.mainSubLayer();
    DspSubLayer& d = layer.main;
    d.type = s.type;
    d.speedMmS = s.speed;
    d.defaultSpeed = s.defaultSpeed;
    d.minPower = s.minPower;
    d.maxPower = s.maxPower;
    d.minPower2 = s.minPower2;
    d.maxPower2 = s.maxPower2;
    d.defaultPower1 = s.defaultPower1;
    d.defaultPower2 = s.defaultPower2;
    d.enableLaser1 = s.enableLaser1;
    d.enableLaser2 = s.enableLaser2;
    d.frequencyHz = s.frequency;
    d.overrideFrequency = s.overrideFrequency;
    d.angleDeg = s.angle;
    d.bidir = s.bidir;
    d.runBlower = s.runBlower;
    d.autoBlower = s.autoBlower;
    d.PPI = s.PPI;
    d.enablePPI = s.enablePPI;
    d.zOffset = s.zOffset;
    d.uOffset = s.uOffset;
    d.numPasses = s.numPasses;
    d.zPerPass = s.zPerPass;
    d.startDelayMs = s.startDelay;
    d.endDelayMs = s.endDelay;
    d.throughPower = s.throughPower;
    d.enableCutThroughStart = s.enableCutThroughStart;
    d.enableCutThroughEnd = s.enableCutThroughEnd;
    d.dotMode = s.dotMode;
    d.dotTimeMs = s.dotTime;
    d.overcutMm = s.overcut;
    return layer;
}

DspCutPath dspCutPathFrom(Shape& shape, int layerIndex, bool imageScan)
{
    DspCutPath path;
    path.shapeType = shape.type();
    path.layer = layerIndex;
    path.imageScan = imageScan;
    const Rect2 box = shape.boundingBox();
    path.bounds = QRectF(box.x, box.y, box.width, box.height);
    if (shape.type() != Shape::Kind_Path)
        return path;
    PathShape* source = shape.toPath();
    // The angle the scan ran at: per-pass steps, crosshatch and a mirrored Y axis all turn it
    // away from the pass setting's own angle.
    path.scanAngleDeg = source->scanAngle;
    path.closed = source->isClosed();
    path.vertices.reserve(source->verts.size());
    for (const PathVertex& v : source->verts)
        path.vertices.append({v.pos.x, v.pos.y, v.cp1.x});
    path.prims.reserve(source->prims.size());
    for (const PathPrim& p : source->prims)
        path.prims.append({p.start, p.end});
    return path;
}

DspCutPlan dspCutPlanFrom(const CutBuilder& plan)
{
    DspCutPlan out;
    QHash<const CutSetting*, int> layerOf;
    auto layerIndex = [&](const CutSetting* setting) {
        if (!setting)
            return -1;
        auto it = layerOf.constFind(setting);
        if (it != layerOf.constEnd())
            return it.value();
        out.layers.append(dspCutLayerFrom(*setting));
        layerOf.insert(setting, out.layers.size() - 1);
        return out.layers.size() - 1;
    };
    for (int i = 0; i < plan.planSettings.size(); ++i) {
        const int at = layerIndex(plan.planSettings[i]);
        if (at >= 0 && out.layers[at].planIndex < 0)
            out.layers[at].planIndex = i;
    }
    out.paths.reserve(plan.output.size());
    for (Shape* shape : plan.output) {
        if (!shape)
            continue;
        const int layer = layerIndex(shape->cutSetting);
        // Raster output carries the filled bit. The outline of a filled shape cut by a line pass
        // may keep the bit but is no scan.
        PathShape* path = shape->type() == Shape::Kind_Path ? shape->toPath() : nullptr;
        const bool imageScan = path && (path->planFlags & PlanFlag_Filled) && shape->cutSetting
                               && !shape->cutSetting->hasLine();
        out.paths.append(dspCutPathFrom(*shape, layer, imageScan));
    }
    return out;
}
