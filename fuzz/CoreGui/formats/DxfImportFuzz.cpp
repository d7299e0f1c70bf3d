// Bytes as a DXF drawing, read under lowered limits; every shape of the result must be finite
// and every primitive must name vertices of its path.
#include "DXFTranslator.h"

#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "TextShape.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// A NaN or an infinity in either coordinate fails the test.
bool finite(Point2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Walks the tree depth first. The matrix is tested on groups as well as leaves, each level by its
// own values and not as a product with its parents.
void check(Shape *s)
{
    const Transform2 &m = s->transform;
    if (!finite(Point2(m.m11, m.m12)) || !finite(Point2(m.m21, m.m22)) || !finite(Point2(m.dx, m.dy)))
        std::abort();
    if (s->type() == Shape::Kind_Group) {
        for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = c->nextShape())
            check(c);
        return;
    }
    // Groups have returned by now, so this holds for leaves only: an import must leave no colour
    // mark behind.
    if (s->importColorMark != 0)
        std::abort();
    if (s->type() == Shape::Kind_Path) {
        auto *p = static_cast<PathShape *>(s);
        // Both handles are tested along with the position, whether or not a cubic primitive uses
        // them.
        for (const PathVertex &v : p->verts)
            if (!finite(v.pos) || !finite(v.cp1) || !finite(v.cp2))
                std::abort();
        for (const PathPrim &q : p->prims)
            if (!p->primIsValid(q))
                std::abort();
    } else if (s->type() == Shape::Kind_Text && !std::isfinite(static_cast<TextShape *>(s)->height)) {
        std::abort();
    }
}

} // namespace

// Texts measure their fonts.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The platform plugin is chosen when the application object is constructed, so the variable
    // has to be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application keeps a reference to argc and must outlive the inputs, hence a static
    // object.
    static QGuiApplication app(*argc, *argv);
    static Prefs prefs;
    GlobalPrefs = &prefs;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Joining runs on every other input.
    GlobalPrefs->dxfAutoClose = size % 2 ? 0.01f : 0.0f;
    DXFTranslator t;
    t.setPrefs(GlobalPrefs);
    // An input can yield up to 5000 shapes and is read up to 1 MiB, which keeps single runs short.
    t.maxShapes = 5000;
    t.maxBytes = 1 << 20;
    std::unique_ptr<Shape> tree(t.importShapes(reinterpret_cast<const char *>(data), qint64(size)));
    if (!tree)
        return 0;
    // A successful import hands back a group even when the drawing holds a single shape; a refused
    // one hands back null.
    if (tree->type() != Shape::Kind_Group)
        std::abort();
    check(tree.get());
    return 0;
}
