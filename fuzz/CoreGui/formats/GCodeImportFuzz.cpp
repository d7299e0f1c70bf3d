// Bytes as a G-code file, read under lowered limits; the path must be finite and every
// primitive must name vertices of it.
#include "GCodeTranslator.h"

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
    // Freed before the lists themselves go, so the leak check sees no lost settings.
    std::atexit([] { freeLayerLists(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    GCodeTranslator t;
    t.maxVertices = 20000;
    t.maxBytes = 1 << 20;
    std::unique_ptr<Shape> s(t.importShapes(reinterpret_cast<const char *>(data), qint64(size)));
    if (!s)
        return 0;
    if (s->type() != Shape::Kind_Path)
        std::abort();
    auto *p = static_cast<PathShape *>(s.get());
    if (p->verts.size() > t.maxVertices)
        std::abort();
    for (const PathVertex &v : p->verts)
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y))
            std::abort();
    for (const PathPrim &q : p->prims)
        if (!p->primIsValid(q))
            std::abort();
    return 0;
}
