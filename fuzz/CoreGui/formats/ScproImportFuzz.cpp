// Bytes as a SignCut Pro drawing, read under lowered limits; every node must be finite and
// every primitive must name vertices of its path.
#include "SCProTranslator.h"

#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"

#include <cmath>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static Prefs prefs;
    GlobalPrefs = &prefs;
    for (int i = 0; i < 32; ++i)
        paletteColours.append(defaultPaletteColour(i));
    buildLayerLists();
    std::atexit([] { freeLayerLists(); });
    return 0;
}

namespace {

bool finite(Point2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    GlobalPrefs->mirrorX = size % 2;
    GlobalPrefs->mirrorY = size % 3 == 0;
    SCProTranslator t;
    t.maxVertices = 20000;
    t.maxBytes = 1 << 20;
    std::unique_ptr<Shape> tree(t.importShapes(reinterpret_cast<const char *>(data), qint64(size)));
    if (!tree)
        return 0;
    if (tree->type() != Shape::Kind_Group || tree->transform.m11 == 0 || tree->transform.m22 == 0)
        std::abort();
    for (Shape *s : static_cast<GroupShape *>(tree.get())->leafShapes()) {
        auto *p = static_cast<PathShape *>(s);
        if (s->type() != Shape::Kind_Path || p->prims.size() == 0)
            std::abort();
        for (const PathVertex &v : p->verts)
            if (!finite(v.pos) || !finite(v.cp1) || !finite(v.cp2))
                std::abort();
        for (const PathPrim &q : p->prims)
            if (!p->primIsValid(q))
                std::abort();
    }
    return 0;
}
