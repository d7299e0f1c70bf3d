// Shape operations over arbitrary outlines, as corrupt imports can deliver them: non-finite
// and huge coordinates, degenerate and dangling primitives, duplicates and nests.
#include "BooleanOp.h"
#include "ConvexHull.h"
#include "NodeEditor.h"
#include "CutDependencyGraph.h"
#include "CutLayer.h"
#include "CutOrder.h"
#include "CutOrderRequest.h"
#include "CutSetting.h"
#include "DuplicateFinder.h"
#include "GroupShape.h"
#include "OffsetBuilder.h"
#include "PathShape.h"
#include "PathTree.h"
#include "Rect2.h"
#include "ShapeGrid.h"
#include "ShapeJoiner.h"

#include <QSet>
#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// A cursor over the input, which it borrows. Past the end each byte reads as zero, so even an
// empty input runs through all the operations below, and counts taken from it become 0.
struct Reader
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    float coordinate()
    {
        // The first byte picks the encoding. 0xFF with four bytes left takes them as a raw float,
        // which may be NaN, infinite or huge. Otherwise a signed 16-bit value is divided by 16,
        // giving -2048 to 2047.9375 in steps of 0.0625; the value 40 becomes 2.5.
        const uint8_t kind = byte();
        if (kind == 0xFF && at + 4 <= size) {
            float f;
            std::memcpy(&f, data + at, 4);
            at += 4;
            return f;
        }
        const int16_t v = int16_t(byte() | (byte() << 8));
        return float(v) / 16.0f;
    }
};

// Keeps offset runs short: repeat rings over a large outline are slow, not wrong.
bool bounded(PathShape *p, float limit)
{
    // The comparison is negated so that NaN, which compares false with everything, counts as out
    // of bounds. A path without vertices is bounded.
    for (const PathVertex &v : p->verts)
        if (!(std::fabs(v.pos.x) < limit && std::fabs(v.pos.y) < limit))
            return false;
    return true;
}

// Builds up to 23 paths of up to 15 vertices each. The paths point into settings, which must hold
// at least three entries and outlive them.
std::vector<std::unique_ptr<PathShape>> readPaths(Reader &r, CutSetting *settings)
{
    std::vector<std::unique_ptr<PathShape>> out;
    const int count = r.byte() % 24;
    for (int i = 0; i < count; ++i) {
        auto path = std::make_unique<PathShape>();
        const uint8_t shape = r.byte();
        // One byte describes the outline: the low four bits give the vertex count, 0x10 closes it
        // and 0x20 asks for a start vertex. 0x14 makes four vertices with four primitives, the
        // last running from 3 back to 0; 0x04 makes the same vertices with three.
        const int n = shape % 16;
        QVector<PathVertex> &v = path->verts.edit();
        for (int k = 0; k < n; ++k) {
            Point2 pos(r.coordinate(), r.coordinate());
            v.append(PathVertex(pos, pos + Point2(r.coordinate(), 0), pos + Point2(0, r.coordinate())));
        }
        QVector<PathPrim> &prims = path->prims.edit();
        const int primCount = (shape & 0x10) ? n : qMax(0, n - 1);
        for (int k = 0; k < primCount; ++k) {
            // Bit 0x40 picks a cubic. Bit 0x80 replaces the ordinary end with one from -2 to 29,
            // so 0x80 gives -2 and 0x9F gives 29, beyond the 15 vertices a path can have.
            const uint8_t b = r.byte();
            int end = (k + 1) % qMax(1, n);
            if (b & 0x80)
                end = int(b & 0x1F) - 2;    // dangling or out-of-range indices
            prims.append({(b & 0x40) ? PathPrim::Cubic : PathPrim::Line, k, end});
        }
        // The start ranges from -2 to 17 and may therefore name no vertex; without the bit it is
        // -1.
        path->startV = (shape & 0x20) ? int(r.byte() % 20) - 2 : -1;
        path->cutSetting = &settings[r.byte() % 3];
        // Comes after the direct writes to the vertices and primitives, so nothing worked out
        // earlier from the path is kept.
        path->invalidate();
        out.push_back(std::move(path));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The message handler is global to the process, so one installation serves all inputs.
    static bool installed = false;
    if (!installed) {
        qInstallMessageHandler(quiet);
        installed = true;
    }
    Reader r{data, size};
    // Declared before the paths so that it is destroyed after them, as they hold pointers into
    // this array.
    CutSetting settings[3];
    for (int i = 0; i < 3; ++i)
        settings[i].setLayer(new CutLayer(i, QColor(Qt::black), 1, true));
    std::vector<std::unique_ptr<PathShape>> paths = readPaths(r, settings);
    // Borrowed pointers in reading order; the unique pointers in paths keep ownership throughout.
    QVector<Shape *> list;
    for (auto &p : paths)
        list.append(p.get());

    // Each mode gets a fresh grid over the same shapes. The query results are not examined; the
    // calls only have to finish cleanly on such outlines. Removal comes last so that the queries
    // see the full grid.
    for (int mode = 0; mode < 3; ++mode) {
        ShapeGrid grid;
        grid.logFloaters = false;
        grid.build(list, mode);
        QSet<Shape *> found;
        grid.queryNear(Point2(r.coordinate(), r.coordinate()), 5, found);
        grid.queryOverlapping(Rect2(r.coordinate(), r.coordinate(), 50, 50), found);
        grid.queryContaining(Rect2(r.coordinate(), r.coordinate(), 1, 1), found);
        if (!list.isEmpty())
            grid.remove(list.first());
    }

    {
        PathTree tree;
        tree.logTiming = false;
        tree.build(list, r.byte() & 1, r.byte() & 1, r.byte() & 1);
        CutDependencyGraph graph;
        // Each nested shape gets an edge from its parent, which puts both into the graph.
        for (PathTreeNode *n : tree.nodes)
            if (n->parent)
                graph.addEdge(n->parent->shape, 0, n->shape, 0);
        // Shapes without a parent or children got no edge, so they are added here to give the
        // ordering a node for each shape.
        for (Shape *s : list)
            if (!graph.findNode(s))
                graph.createNode(s, 0);
        graph.collectReady();
        CutOrderRequest order;
        order.shapes = list;
        order.criteria = {0, 1, 2, 3};
        // Covers the values 0 to 511: one byte shifted up by one, with a separate bit below it.
        order.flags = int(r.byte()) << 1 | (r.byte() & 1);
        order.graph = &graph;
        order.tree = &tree;
        orderShapes(order);
    }

    {
        DuplicateFinder finder;
        finder.shapes = list;
        QVector<Shape *> sources;
        finder.compareShapes(0.025f, &sources);
        finder.markOverlaps(0.025f);
        finder.removeOverlaps(0.025f);
    }

    {
        // The joiner gets its own paths because shapes may be consumed by joining, while those in
        // list are still needed further down.
        std::vector<std::unique_ptr<PathShape>> copies = readPaths(r, settings);
        QVector<Shape *> joinList;
        // Ownership leaves the unique pointers here; from now on the shapes are freed through the
        // joiner's result.
        for (auto &p : copies)
            joinList.append(p.release());
        ShapeJoiner joiner;
        joiner.undoable = false;
        joiner.showProgress = false;
        // Ranges from 0 to just under 4 units.
        joiner.tolerance = float(r.byte()) / 64.0f;
        joiner.setShapes(joinList);
        joiner.join();
        for (Shape *s : joiner.result)
            delete s;
    }

    {
        OffsetBuilder offset;
        // One byte sets several options at once. 0x50 gives corner style 2 (80 % 3), repeat on,
        // outerOnly off, inputs limited to 64 units and a distance of -8, from (1 + 1) * 4.
        const uint8_t how = r.byte();
        for (Shape *s : list)
            if (bounded(static_cast<PathShape *>(s), (how & 0x10) ? 64.0f : 4096.0f))
                offset.inputs.append(s);
        offset.cornerStyle = how % 3;
        offset.repeat = how & 0x10;
        offset.outerOnly = how & 0x20;
        // Reads repeat, so it must follow that assignment. Repeated offsets always go inwards by 4
        // to 16 units; single ones take another input byte and range from -8 to 7.9375.
        offset.distance = offset.repeat ? -float((how >> 6) + 1) * 4.0f : float(int8_t(r.byte())) / 16.0f;
        offset.run(how & 0x08, 0);
        delete offset.result;
    }

    // Pairs of small outlines: combined by area, cut, tested for containment.
    for (int i = 0; i + 1 < list.size() && i < 6; i += 2) {
        auto *a = static_cast<PathShape *>(list.at(i));
        auto *b = static_cast<PathShape *>(list.at(i + 1));
        // A pair is skipped only when both outlines are out of bounds and the next bit is set, so
        // huge and non-finite shapes still reach the operations part of the time. The bit is read
        // only for such pairs.
        if (!bounded(a, 4096.0f) && !bounded(b, 4096.0f) && (r.byte() & 1))
            continue;
        BooleanOp op;
        op.first = a;
        op.second = b;
        op.run(r.byte() % 5, r.byte() & 1, false);
        delete op.result;
        // The two pieces belong to the caller once cutWith reports success, and are deleted there.
        PathShape *in = nullptr;
        Shape *out = nullptr;
        if (a->cutWith(b, in, out)) {
            delete in;
            delete out;
        }
        a->containsPath(b);
        b->enclosesShape(a, r.byte() & 1);
        a->matchesPath(b, 0.01f);
    }

    // The trim search around any position of any path (no document: the path cuts itself).
    for (Shape *s : list) {
        auto *p = static_cast<PathShape *>(s);
        NodeEditor editor;
        // A path without primitives is passed with index 0, which also avoids a remainder by zero.
        // The position along the primitive runs from 0 to 1.
        const int prims = p->prims.size();
        editor.cutPathAt(p, prims > 0 ? int(r.byte()) % prims : 0, float(r.byte()) / 255.0f);
    }

    {
        // The hull holds every finite point it was given.
        ConvexHull hull;
        for (Shape *s : list)
            hull.collectShape(s);
        hull.compute();
        // One point that is non-finite or reaches 4096 turns the check off for the whole hull,
        // because the rounding allowance below is scaled to coordinates under that size.
        bool finite = true;
        for (Point2 p : qAsConst(hull.points))
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y)
                    && std::fabs(p.x) < 4096.0f && std::fabs(p.y) < 4096.0f;
        if (finite && hull.hull.size() >= 4) {
            for (Point2 p : qAsConst(hull.points)) {
                for (int k = 0; k + 1 < hull.hull.size(); ++k) {
                    const Point2 a = hull.hull.at(k), b = hull.hull.at(k + 1);
                    // Negative when p lies to the right of the edge from a to b, so the hull must
                    // run counter-clockwise. For a = (0, 0) and b = (10, 0) the allowance is
                    // 0.8192 * 11, about 9: p = (5, -0.5) gives -5 and passes, p = (5, -1) gives
                    // -10 and traps.
                    const double cross = (double(b.x) - a.x) * (double(p.y) - a.y)
                            - (double(b.y) - a.y) * (double(p.x) - a.x);
                    // the hull's turns are found in float, so allow its rounding
                    if (cross < -1e-4 * 8192.0 * (1.0 + double((b - a).length())))
                        __builtin_trap();
                }
            }
        }
    }
    return 0;
}
