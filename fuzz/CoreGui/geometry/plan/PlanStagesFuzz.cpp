// Drives the planner's path stages with arbitrary geometry (as damaged or hostile files would
// give it): none may hang, crash or read outside a path.
#include "FuzzInput.h"
#include "ClipShapesToSpan.h"
#include "CutSetting.h"
#include "CutTimeEstimator.h"
#include "CylinderWarp.h"
#include "PathShape.h"
#include "PathWalker.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr double kMaxPathLength = 20000.0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    const uint8_t kinds = data[1];
    data += 2;
    size -= 2;

    auto path = std::make_unique<PathShape>();
    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
    while (size >= 8 && verts.size() < 256) {
        const float x = readFloat(data, size);
        const float y = readFloat(data, size);
        verts.append(PathVertex(Point2(x, y)));
        if (verts.size() > 1) {
            const int kind = (kinds >> (verts.size() % 8)) & 1;
            prims.append(PathPrim{kind, verts.size() - 2, verts.size() - 1});
        }
    }
    // Paths beyond what a design can hold (longer than 20 m) are left out: dashing, splitting
    // and walking them at fractions of a millimetre takes seconds by their length alone, which
    // is no fault. Non-finite coordinates, as a damaged file gives them, still go through.
    double length = 0.0;
    for (int i = 1; i < verts.size(); ++i) {
        const double dx = double(verts.at(i).pos.x) - double(verts.at(i - 1).pos.x);
        const double dy = double(verts.at(i).pos.y) - double(verts.at(i - 1).pos.y);
        const double d = std::sqrt(dx * dx + dy * dy);
        if (std::isfinite(d))
            length += d;
    }
    if (length > kMaxPathLength)
        return 0;
    if ((flags & 1) && verts.size() > 2)
        prims.append(PathPrim{PathPrim::Line, verts.size() - 1, 0});
    // Out-of-range indices, as a corrupt file could hold them.
    if (flags & 2)
        prims.append(PathPrim{PathPrim::Line, 7, int(verts.size()) + 3});
    path->verts = verts;
    path->prims = prims;
    path->invalidate();

    CutSetting setting;
    path->cutSetting = &setting;

    PathWalker walker;
    walker.start(path.get());
    walker.wrap = flags & 4;
    for (int i = 0; i < 300 && walker.advance(0.37f); ++i)
        walker.point();
    walker.start(path.get());
    for (int i = 0; i < 300 && walker.advanceBy(0.53f); ++i) {
        Point2 p, d;
        walker.tangent(p, d);
    }

    QVector<Shape *> clipped;
    clipShapesToSpan({path.get()}, -5.0f, 5.0f, flags & 8, clipped);
    qDeleteAll(clipped);

    {
        std::unique_ptr<PathShape> copy(static_cast<PathShape *>(path->clone()));
        copy->prims = prims;
        copy->verts = verts;
        CylinderWarp warp(flags & 16, flags & 32 ? 1 : 0, 50.0f, flags & 64, 100.0f, 300.0f);
        warp.build({copy.get()});
    }
    {
        PathShape copy;
        copy.verts = verts;
        copy.prims = prims;
        copy.subdivideLongSegments(0.5f);
        std::unique_ptr<PathShape> dashes(copy.dash(0.05f, 0.03f, 0.0f));
        copy.addLeadInOut(true, true, 1.5f, float(flags) * 3.0f, flags & 1);
        copy.nearestStartPrimitive(Point2(1.0f, 2.0f));
        copy.closeGaps(flags & 128 ? 0.5f : 0.0001f, flags & 64);
        QVector<Shape *> pieces;
        copy.breakApart(pieces);
        for (Shape *piece : qAsConst(pieces))
            static_cast<PathShape *>(piece)->closeGaps(0.0001f, false);
        qDeleteAll(pieces);
    }

    CutTimeEstimator estimator;
    estimator.items.append({path.get(), &setting});
    estimator.estimate();
    return 0;
}
