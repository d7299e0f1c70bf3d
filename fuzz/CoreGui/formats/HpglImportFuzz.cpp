// Bytes as an HPGL plot, read under lowered limits; every stroke must be finite and every
// primitive must name vertices of its path.
#include "HPGLTranslator.h"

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
    GlobalPrefs->hpgl1000 = size % 2;
    HPGLTranslator t;
    t.setPrefs(GlobalPrefs);
    t.maxVertices = 20000;
    t.maxBytes = 1 << 20;
    std::unique_ptr<Shape> tree(t.importShapes(reinterpret_cast<const char *>(data), qint64(size)));
    if (!tree)
        return 0;
    if (tree->type() != Shape::Kind_Group)
        std::abort();
    for (Shape *s : static_cast<GroupShape *>(tree.get())->leafShapes()) {
        if (s->type() != Shape::Kind_Path)
            continue;
        auto *p = static_cast<PathShape *>(s);
        checkImportedPath(p);
    }
    return 0;
}
