// Bytes as an SVG drawing, read quietly under lowered limits; every vertex of the result must
// be finite.
#include "SVGTranslator.h"

#include "GroupShape.h"
#include "PathShape.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Also used on pairs of matrix entries, packed into a point just to test two numbers at once.
bool finite(Point2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

// Texts are measured and laid out with system fonts.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Must precede the application object, which reads the variable while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SVGTranslator t;
    // Nesting, shape count and input size are each capped, so deep or repetitive drawings end
    // early instead of using up the run.
    t.maxDepth = 64;
    t.maxShapes = 5000;
    t.maxBytes = 1 << 20;
    std::unique_ptr<Shape> tree(t.importShapes(reinterpret_cast<const char *>(data), qint64(size)));
    if (!tree)
        return 0;
    if (tree->type() != Shape::Kind_Group)
        std::abort();
    // Only leaves are visited, so the matrices of the groups between them and the root are not
    // tested here.
    for (Shape *s : static_cast<GroupShape *>(tree.get())->leafShapes()) {
        if (s->importColorMark != 0)
            std::abort();
        const Transform2 &m = s->transform;
        if (!finite(Point2(m.m11, m.m12)) || !finite(Point2(m.m21, m.m22)) || !finite(Point2(m.dx, m.dy)))
            std::abort();
        // Two opposite corners are tested, since a finite origin alone would not reveal an
        // infinite extent.
        const Rect2 &b = s->bounds;
        if (!finite(Point2(b.x, b.y)) || !finite(Point2(b.right(), b.top())))
            std::abort();
        if (s->type() == Shape::Kind_Path) {
            auto *p = static_cast<PathShape *>(s);
            for (const PathVertex &v : p->verts)
                if (!finite(v.pos) || !finite(v.cp1) || !finite(v.cp2))
                    std::abort();
            // Finite vertices are not enough: a primitive with a bad index would send later path
            // code outside the vertex array.
            for (const PathPrim &q : p->prims)
                if (!p->primIsValid(q))
                    std::abort();
        }
    }
    return 0;
}
