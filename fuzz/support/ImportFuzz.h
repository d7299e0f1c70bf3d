#pragma once

#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"

#include <cmath>
#include <cstdlib>

// What the import fuzzers share: the program's preferences, palette and layer lists, and the
// checks every imported path must pass.

inline void setUpImportFuzzing()
{
    static Prefs prefs;
    GlobalPrefs = &prefs;
    for (int i = 0; i < 32; ++i)
        paletteColours.append(defaultPaletteColour(i));
    buildLayerLists();
    // Freed before the lists themselves go, so the leak check sees no lost settings.
    std::atexit([] { freeLayerLists(); });
}

inline bool finitePoint(Point2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Aborts unless every vertex and handle is finite and every primitive names vertices of its path.
inline void checkImportedPath(const PathShape *p)
{
    for (const PathVertex &v : p->verts)
        if (!finitePoint(v.pos) || !finitePoint(v.cp1) || !finitePoint(v.cp2))
            std::abort();
    for (const PathPrim &q : p->prims)
        if (!p->primIsValid(q))
            std::abort();
}
