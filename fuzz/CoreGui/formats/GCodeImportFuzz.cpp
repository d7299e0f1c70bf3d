// Bytes as a G-code file, read under lowered limits; the path must be finite and every
// primitive must name vertices of it.
#include "GCodeTranslator.h"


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
    checkImportedPath(p);
    return 0;
}
