// Drives conversion, fitting, leads and sampling with arbitrary paths (as damaged or hostile
// files give them): none may hang, crash or leave a primitive pointing outside the path.
#include "FuzzInput.h"
#include "GroupShape.h"
#include "PathShape.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void checkIndices(const PathShape &p)
{
    for (const PathPrim &prim : p.prims)
        if (!p.primIsValid(prim))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t flags = data[0];
    const uint8_t kinds = data[1];
    const float tolerance = float(data[2]) / 64.0f;
    data += 3;
    size -= 3;

    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
    while (size >= 8 && verts.size() < 200) {
        const float x = readFloat(data, size);
        const float y = readFloat(data, size);
        // Handles near the vertex, so that curves stay curves of the path's size.
        verts.append(PathVertex(Point2(x, y), Point2(x + 1, y), Point2(x, y + 1)));
        if (verts.size() > 1) {
            const int kind = (kinds >> (verts.size() % 8)) & 1;
            // Bit 8 starts a new chain now and then: separate pieces.
            if (!((flags & 8) && verts.size() % 5 == 0))
                prims.append(PathPrim{kind, verts.size() - 2, verts.size() - 1});
        }
    }
    if ((flags & 1) && verts.size() > 2)
        prims.append(PathPrim{PathPrim::Line, verts.size() - 1, 0});

    GroupShape group;
    auto *path = new PathShape;
    path->verts = verts;
    path->prims = prims;
    path->startV = verts.isEmpty() ? -1 : int(flags) % verts.size();
    path->tabs[0] = verts.isEmpty() ? QVector<Point2>() : QVector<Point2>{verts.first().pos};
    path->invalidate();
    group.addChild(path, true);
    if (flags & 2) {
        Transform2 t;
        t.setRotation(float(flags));
        group.setTransform(t);
    }

    QVector<Shape *> pieces;
    group.convertToPaths(pieces, tolerance > 0.0f ? tolerance : 0.01f);
    for (Shape *s : pieces) {
        auto *p = static_cast<PathShape *>(s);
        checkIndices(*p);
        QVector<Point2> samples;
        Shape::samplePoints(samples, p, 0.5f + tolerance, float(flags & 3), Transform2());
        p->addLeadInOut(true, true, 1.0f + tolerance, float(kinds) * 2.0f, flags & 4 ? 1 : 0);
        checkIndices(*p);
    }
    qDeleteAll(pieces);
    std::unique_ptr<Shape> converted(group.convertToPath(0.05f));

    PathShape fitted;
    fitted.verts = verts;
    fitted.prims = prims;
    fitted.invalidate();
    fitted.fitCurves(tolerance);
    checkIndices(fitted);
    LineFit(&fitted, tolerance);
    checkIndices(fitted);
    return 0;
}
