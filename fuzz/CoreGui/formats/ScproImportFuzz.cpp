// Bytes as a SignCut Pro drawing, read under lowered limits; every node must be finite and
// every primitive must name vertices of its path.
#include "SCProTranslator.h"

#include "GroupShape.h"

#include "ImportFuzz.h"

#include <cmath>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setUpImportFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    GlobalPrefs->mirrorX = size % 2;
    GlobalPrefs->mirrorY = size % 3 == 0;
    SCProTranslator t;
    t.setPrefs(GlobalPrefs);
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
        checkImportedPath(p);
    }
    return 0;
}
