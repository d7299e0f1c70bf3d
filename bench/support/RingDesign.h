#pragma once
// The large design of the project file benchmarks: closed wavy rings of 100 vertices, each with
// its own vertices so that nothing is shared, on 30 vector layers of a 32-entry palette.
#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerLists.h"
#include "PathShape.h"
#include "ProjectDocument.h"

#include <cmath>

namespace RingDesign {

constexpr int vertsPerPath = 100;

inline void buildPalette()
{
    if (!paletteLayers.isEmpty())
        return;
    for (int n = 0; n < 32; ++n) {
        paletteLayers.append(new CutLayer(n, QColor(Qt::blue), n < 30 ? 1 : 2, false));
        auto *s = new CutSetting;
        s->setLayer(paletteLayers.last());
        vectorLayers.append(s);
    }
}

inline void fillDocument(ProjectDocument &doc, int paths)
{
    for (int p = 0; p < paths; ++p) {
        auto *path = new PathShape;
        QVector<PathVertex> &v = path->verts.edit();
        v.reserve(vertsPerPath);
        for (int i = 0; i < vertsPerPath; ++i) {
            const double a = 2.0 * M_PI * i / vertsPerPath;
            const double r = 10.0 + std::sin(a * 7 + p) * 0.37;
            v.append(PathVertex(Point2(float((p % 100) * 25 + r * std::cos(a)),
                                       float((p / 100) * 25 + r * std::sin(a)))));
        }
        QVector<PathPrim> &prims = path->prims.edit();
        for (int i = 0; i < vertsPerPath; ++i)
            prims.append(PathPrim{i % 10 == 0 ? PathPrim::Cubic : PathPrim::Line, i, (i + 1) % vertsPerPath});
        path->cutSetting = vectorLayers[p % 30];
        doc.addShape(path, true);
    }
}

} // namespace RingDesign
