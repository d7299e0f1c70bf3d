/*
 * Paints outlines, layer fills and bitmaps through one QPainter whose coordinates are screen
 * pixels. A walk over the shape list resolves groups and arrays into leaf shapes with a world
 * transform and flags, then either draws them at once (outline view) or collects them by cut
 * setting so that the filled and print views can paint layer by layer. Outlines are mapped to the
 * screen primitive by primitive, cubics are flattened there, and m_poly gathers the running
 * polyline until flush() draws it with the pen then in force. The view transform and both
 * rectangles must be set first.
 */
#include "ShapePainter.h"

#include "AddTabsTool.h"
#include "ArrayShape.h"
#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "GlobalTables.h"
#include "GroupShape.h"
#include "ModelShape.h"
#include "PathShape.h"
#include "Shape.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace {

// Rows of the canvas dash table.
enum DashRow { Dash_ArrayCopy = 0, Dash_Selected, Dash_SelectedNested, Dash_Tool, Dash_ToolNested };

const QVector<qreal> &dashPattern(bool tool, bool selected, bool nested)
{
    if (selected) {
        if (tool)
            return CanvasDashPatterns[nested ? Dash_ToolNested : Dash_Tool];
        return CanvasDashPatterns[nested ? Dash_SelectedNested : Dash_Selected];
    }
    return CanvasDashPatterns[Dash_Tool];
}

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Where the cubic's coordinate (a, b, c, d along one axis) turns, inside (0, 1): the roots of
// its derivative, a quadratic.
int cubicTurns(double a, double b, double c, double d, double out[2])
{
    // The derivative's common factor 3 is dropped, as it does not move the roots. For a, b, c, d =
    // 0, 1, 1, 0 this gives qa = 0, qb = -2, qc = 1.
    const double qa = -a + 3 * b - 3 * c + d;
    const double qb = 2 * (a - 2 * b + c);
    const double qc = b - a;
    double roots[2];
    int n = 0;
    // Without a square term the derivative is a line with one root: in the example -1 / -2 = 0.5,
    // the top of the arch. If qb vanishes too, the slope is constant and no single turn exists.
    if (std::abs(qa) < 1e-12) {
        if (std::abs(qb) > 1e-12)
            roots[n++] = -qc / qb;
    } else {
        const double disc = qb * qb - 4 * qa * qc;
        if (disc >= 0) {
            const double r = std::sqrt(disc);
            roots[n++] = (-qb + r) / (2 * qa);
            roots[n++] = (-qb - r) / (2 * qa);
        }
    }
    // The ends t = 0 and t = 1 are left out because the caller already has them as vertices. At
    // most two values are written, so out needs room for two.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (roots[i] > 0 && roots[i] < 1)
            out[kept++] = roots[i];
    return kept;
}

QPointF cubicPoint(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Local bounds of what an outline draws: its vertices and, for each cubic, the points where it
// turns. Vertices alone give a level arch no height, and the arch was drawn as its chord.
QRectF localBounds(const PathShape *path)
{
    // started tells an untouched r from a real box; without it the origin would be pulled into the
    // bounds of an outline lying elsewhere. With no finite point the result stays an empty
    // rectangle.
    QRectF r;
    bool started = false;
    const auto include = [&](const QPointF &p) {
        if (!finitePoint(p))
            return;
        if (!started) {
            r = QRectF(p, QSizeF(0, 0));
            started = true;
        } else {
            r.setLeft(std::min(r.left(), p.x()));
            r.setRight(std::max(r.right(), p.x()));
            r.setTop(std::min(r.top(), p.y()));
            r.setBottom(std::max(r.bottom(), p.y()));
        }
    };
    const int nv = path->verts.size();
    for (int i = 0; i < nv; ++i)
        include(path->verts[i].pos.toQPointF());
    for (const PathPrim &prim : path->prims) {
        if (prim.kind != PathPrim::Cubic || prim.start < 0 || prim.start >= nv || prim.end < 0 || prim.end >= nv)
            continue;
        const QPointF p0 = path->verts[prim.start].pos.toQPointF();
        const QPointF p1 = path->verts[prim.start].cp1.toQPointF();
        const QPointF p2 = path->verts[prim.end].cp2.toQPointF();
        const QPointF p3 = path->verts[prim.end].pos.toQPointF();
        if (!finitePoint(p0) || !finitePoint(p1) || !finitePoint(p2) || !finitePoint(p3))
            continue;
        double turns[2];
        // x and y turn at different t, so each axis is solved alone. The point included lies on
        // the curve, so it cannot make the box too large.
        int n = cubicTurns(p0.x(), p1.x(), p2.x(), p3.x(), turns);
        for (int k = 0; k < n; ++k)
            include(cubicPoint(p0, p1, p2, p3, turns[k]));
        n = cubicTurns(p0.y(), p1.y(), p2.y(), p3.y(), turns);
        for (int k = 0; k < n; ++k)
            include(cubicPoint(p0, p1, p2, p3, turns[k]));
    }
    return r;
}

// Hands visit(prim, a, b, s, e, joined) each primitive of the outline whose vertices exist and
// whose ends map to finite screen points s and e; joined when it starts where the one handed
// before it ended.
template<typename Visit>
void forEachScreenPrim(const PathShape *outline, const QTransform &toScreen, Visit visit)
{
    const int nv = outline->verts.size();
    int lastEnd = -1;
    for (int i = 0; i < outline->prims.size(); ++i) {
        const PathPrim &prim = outline->prims[i];
        if (prim.start < 0 || prim.start >= nv || prim.end < 0 || prim.end >= nv)
            continue;
        const PathVertex &a = outline->verts[prim.start];
        const PathVertex &b = outline->verts[prim.end];
        const QPointF s = toScreen.map(a.pos.toQPointF());
        const QPointF e = toScreen.map(b.pos.toQPointF());
        if (!finitePoint(s) || !finitePoint(e))
            continue;
        // Joining compares vertex indices, not positions: 0-1, 1-2, 5-6 gives false, true, false.
        // A skipped primitive leaves lastEnd alone, so a successor that starts at the skipped
        // one's end opens a new run.
        const bool joined = prim.start == lastEnd;
        lastEnd = prim.end;
        visit(prim, a, b, s, e, joined);
    }
}

} // namespace

ShapePainter::ShapePainter(QPainter *painter) : m_painter(painter) {}

// Integer mix of one part colour and two parts grey: a channel of 0 with grey 248 becomes 496 / 3
// = 165. Alpha is not carried over, and grey must stay within 0 to 255 to give valid channels.
QColor ShapePainter::fadedColour(const QColor &c, int grey)
{
    return QColor((c.red() + 2 * grey) / 3, (c.green() + 2 * grey) / 3, (c.blue() + 2 * grey) / 3);
}

QColor ShapePainter::layerColour(const CutSetting *setting)
{
    if (setting && setting->layer && setting->layer->colour.isValid())
        return setting->layer->colour;
    return Qt::black;
}

void ShapePainter::drawOutlineView(Shape *first)
{
    walk(first, 0, false);
}

// Collects first, then paints one layer at a time: fill, outlines, contrast dashes of array
// copies, bitmaps. Later layers cover earlier ones.
void ShapePainter::drawFilledView(Shape *first)
{
    walk(first, 0, true);
    for (const CutSetting *setting : orderedLayers()) {
        const QVector<DrawItem> &items = m_lists[setting];
        const bool image = setting && setting->isImage();
        const bool fill = setting && (setting->hasScan() || setting->hasOffsetFill());
        if (fill && !image) {
            // Two paths, because copies are filled in the faded colour whatever doOutput says.
            // Each path gathers the contours of many shapes under the odd-even rule, so a closed
            // shape inside another leaves a hole.
            QPainterPath normal;
            QPainterPath copies;
            normal.setFillRule(Qt::OddEvenFill);
            copies.setFillRule(Qt::OddEvenFill);
            for (const DrawItem &item : items) {
                if (item.shape->isHidden())
                    continue;
                PathShape *outline = item.shape->toPath();
                if (!outline)
                    continue;
                if (!item.shape->isClosed() && !outline->isClosedLoop())
                    continue;
                appendFillContours(item.shape, item.world,
                                   (item.flags & ItemArrayCopy) ? copies : normal);
            }
            m_painter->setRenderHint(QPainter::Antialiasing, false);
            const QColor colour = monochrome ? QColor(Qt::black) : layerColour(setting);
            const QColor faded = monochrome ? colour : fadedColour(colour, backgroundGrey);
            m_painter->fillPath(normal, setting->doOutput ? colour : faded);
            m_painter->fillPath(copies, faded);
            for (const DrawItem &item : items)
                drawOutline(item.shape, item.world, 0, item.flags);
        }
        m_painter->setRenderHint(QPainter::Antialiasing, antialiasing);
        if (!image && (setting->hasLine() || setting->isTool() || (fill && antialiasing))) {
            for (const DrawItem &item : items)
                drawOutline(item.shape, item.world, 0, item.flags);
        }
        // Pass 1 waits until the layer's solid outlines are done, so the dashes of one copy are
        // not hidden under a neighbour's line.
        for (const DrawItem &item : items) {
            if (item.flags & ItemArrayCopy)
                drawOutline(item.shape, item.world, 1, item.flags);
        }
        if (image) {
            for (const DrawItem &item : items)
                drawBitmap(item.shape, item.world, item.flags);
        }
    }
    // The lists hold raw shape pointers for this one drawing. Left in place, they would be painted
    // again next time and could outlive their shapes.
    m_lists.clear();
    m_order.clear();
}

// Does not set printing itself: drawOutline() and drawBitmap() read that flag, so the caller has
// to set it to get print pens and full opacity. Unlike in the filled view, doOutput does not
// change a fill's colour here.
void ShapePainter::drawPrintView(Shape *first)
{
    walk(first, 0, true);
    for (const CutSetting *setting : orderedLayers()) {
        const QVector<DrawItem> &items = m_lists[setting];
        const QColor colour = monochrome ? QColor(Qt::black) : layerColour(setting);
        if (setting->hasScan() || setting->hasOffsetFill()) {
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (const DrawItem &item : items) {
                PathShape *outline = item.shape->isHidden() ? nullptr : item.shape->toPath();
                if (outline && (item.shape->isClosed() || outline->isClosedLoop()))
                    appendFillContours(item.shape, item.world, path);
            }
            m_painter->fillPath(path, colour);
        }
        if (setting->hasLine()) {
            m_painter->setBrush(Qt::NoBrush);
            // Flags go in as 0 so that selection and array-copy marks stay out of the print.
            for (const DrawItem &item : items)
                drawOutline(item.shape, item.world, 0, 0);
        }
        if (setting->isImage()) {
            for (const DrawItem &item : items)
                drawBitmap(item.shape, item.world, 0);
        }
    }
    m_lists.clear();
    m_order.clear();
}

// m_order is a QMap keyed by priority, so lower numbers come first and equal ones keep the order
// in which they were met. Layers A, B, C with priorities 2, 0, 2 come out as B, A, C.
QVector<const CutSetting *> ShapePainter::orderedLayers() const
{
    QVector<const CutSetting *> out;
    for (const QVector<const CutSetting *> &same : m_order)
        out += same;
    return out;
}

void ShapePainter::walk(Shape *first, int flags, bool collect)
{
    for (Shape *s = first; s; s = s->nextShape())
        visit(s, nullptr, flags, collect, true);
}

// Recursive step of the walk. extra is an array cell's transform and null outside arrays; flags
// carry what the parents passed down; checkBounds is off for array sources, whose own box says
// nothing about where a copy lands.
void ShapePainter::visit(Shape *shape, const Transform2 *extra, int flags, bool collect,
                         bool checkBounds)
{
    // A group or array outside the visible world is dropped together with its content.
    if (checkBounds && !extra && !shape->boundingBox().intersects(visibleWorld))
        return;
    // Flags are inherited, so the children of a selected group count as selected. An array copy
    // does not pick up the mark from its source.
    int own = flags;
    if (!(flags & ItemArrayCopy) && shape->testUser(Shape::selected))
        own |= ItemSelected;
    switch (shape->type()) {
    case Shape::Kind_Group: {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = c->nextShape())
            visit(c, extra, own | ItemNested, collect, checkBounds);
        return;
    }
    case Shape::Kind_VirtualArray: {
        auto *array = static_cast<ArrayShape *>(shape);
        array->regenerate(false);
        const QVector<QVector<Transform2>> cells = array->instanceTransforms();
        bool firstCell = true;
        for (const QVector<Transform2> &row : cells) {
            for (const Transform2 &cell : row) {
                // One cell is skipped for the whole grid, not one per row: 2 rows of 3 give five
                // copies of each source.
                if (firstCell) {
                    firstCell = false;
                    continue;
                }
                for (Shape *source : array->sources()) {
                    // The mask keeps nesting and drops the selected bit, so a selected array's
                    // copies are drawn as plain copies.
                    if (source)
                        visit(source, &cell, (own & ItemNested) | ItemArrayCopy, collect, false);
                }
            }
        }
        return;
    }
    default:
        break;
    }
    Transform2 world = shape->worldTransform();
    if (extra)
        world = world * *extra;
    emitItem(shape, world, own, collect);
}

void ShapePainter::emitItem(Shape *shape, const Transform2 &world, int flags, bool collect)
{
    // Counted before the tests below, so a shape without a setting, or a model that is not drawn,
    // still counts. drawDebugBox() uses the number as its label.
    ++shapesDrawn;
    if (collect) {
        const CutSetting *setting = shape->cutSetting;
        if (!setting)
            return;
        // Layers sharing a priority are drawn in the order met, none left out.
        auto list = m_lists.find(setting);
        // First shape of this layer: the setting enters m_order once, together with its list, so
        // the two maps agree. m_lists alone would order layers by pointer value.
        if (list == m_lists.end()) {
            m_order[setting->priority].append(setting);
            list = m_lists.insert(setting, {});
        }
        list->append({shape, flags, world});
        return;
    }
    if (shape->type() == Shape::Kind_Bitmap) {
        drawBitmap(shape, world, flags);
        return;
    }
    // The outline view shows a model only as its wireframe; otherwise it is only counted.
    if (shape->type() == Shape::Kind_Model && !static_cast<ModelShape *>(shape)->wireframe)
        return;
    drawOutline(shape, world, 0, flags);
    if (flags & ItemArrayCopy)
        drawOutline(shape, world, 1, flags);
    if (debugBoundingBoxes && !(flags & ItemArrayCopy))
        drawDebugBox(shape, flags);
}

void ShapePainter::drawDebugBox(Shape *shape, int flags)
{
    const Rect2 b = shape->boundingBox();
    const QRectF box = view.mapRect(QRectF(b.x, b.y, b.width, b.height));
    QPen pen(QColor(192, 0, 192, 128), 0);
    pen.setCosmetic(true);
    m_painter->setPen(pen);
    m_painter->drawRect(box);
    // Shapes carry no id of their own: the drawing order numbers them.
    const int id = shapesDrawn;
    const QString label = flags ? QStringLiteral("%1 (%2)").arg(id).arg(flags, 0, 16) : QString::number(id);
    m_painter->drawText(box, Qt::AlignCenter, label);
}

// A run of one point is drawn as a dot, since a polyline needs two. The run is then emptied so
// that the next one starts afresh.
void ShapePainter::flush()
{
    if (m_poly.size() == 1)
        m_painter->drawPoint(m_poly.first());
    else if (m_poly.size() > 1)
        m_painter->drawPolyline(m_poly.constData(), m_poly.size());
    pointsDrawn += m_poly.size();
    m_poly.clear();
}

// Halves the curve until it is flat enough and appends its inner points in order from p0 to p3.
// The two ends are left to the caller.
void ShapePainter::flatten(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                           const QPointF &p3, int depth, QVector<QPointF> &out) const
{
    const QPointF m = (p0 + 3 * p1 + 3 * p2 + p3) / 8.0;
    const QPointF c = (p0 + p3) / 2.0;
    const QPointF d = m - c;
    const double err = d.x() * d.x() + d.y() * d.y();
    const QPointF chord = p3 - p0;
    const double chordSq = chord.x() * chord.x() + chord.y() * chord.y();
    // The middle of a symmetrical S lies on its chord, so err alone is not enough at the first
    // level: (0,0), (30,60), (60,-60), (90,0) gives m = c = (45,0) and err = 0, yet chordSq = 8100
    // forces a split at the default tolerance.
    const bool fine = err <= toleranceSq && (depth > 0 || chordSq <= 2.0 * toleranceSq);
    if (fine) {
        out.append(m);
        return;
    }
    // Ends the recursion at depth 10. This also stops it for NaN control points, for which the
    // test on err cannot succeed.
    if (depth > 9)
        return;
    // De Casteljau split: p0, p01, a, m and m, b, p23, p3 are the two halves. They share m, which
    // is appended between them to keep the points in order.
    const QPointF p01 = (p0 + p1) / 2, p12 = (p1 + p2) / 2, p23 = (p2 + p3) / 2;
    const QPointF a = (p01 + p12) / 2, b = (p12 + p23) / 2;
    flatten(p0, p01, a, m, depth + 1, out);
    out.append(m);
    flatten(m, b, p23, p3, depth + 1, out);
}

void ShapePainter::drawOutline(Shape *shape, const Transform2 &world, int pass, int flags)
{
    if (!shape || shape->isHidden())
        return;
    PathShape *outline = shape->toPath();
    if (!outline || outline->prims.size() == 0)
        return;
    const CutSetting *setting = shape->cutSetting;
    const bool tool = setting && setting->isTool();
    const bool selected = (flags & ItemSelected) && !(flags & ItemArrayCopy);
    const bool flashing = !printing && flashLayer && setting == flashLayer;
    const QColor colour = flashing ? QColor(flashCount % 2 ? Qt::black : Qt::white) : layerColour(setting);
    QPen pen(colour, 0);
    pen.setCosmetic(true);
    bool aa = antialiasing;
    if (printing) {
        pen = monochrome ? QPen(Qt::black, 1) : QPen(colour, 0);
    } else if (pass == 1) {
        // value() is the largest of red, green and blue: black has 0 and gets white dashes, pure
        // red has 255 and gets black ones.
        pen.setColor(colour.value() <= 80 ? Qt::white : Qt::black);
        pen.setDashPattern(CanvasDashPatterns[Dash_ArrayCopy]);
    } else {
        if (tool) {
            pen.setDashPattern(CanvasDashPatterns[Dash_Tool]);
            aa = false;
        } else if (setting && !setting->doOutput) {
            pen.setColor(fadedColour(colour, backgroundGrey));
        }
        if (selected) {
            pen.setStyle(Qt::CustomDashLine);
            pen.setDashPattern(dashPattern(tool, true, flags & ItemNested));
            // The sign follows the outline's direction, so as animation grows the dashes of
            // direction 1 shift the opposite way to the others.
            pen.setDashOffset(outline->direction == 1 ? animation : -animation);
        }
    }
    m_painter->setPen(pen);
    m_painter->setRenderHint(QPainter::Antialiasing, aa);

    const QTransform toScreen = world * view;
    const QRectF local = localBounds(outline);
    const QRectF screenBox = toScreen.mapRect(local);
    const double w = screenBox.width();
    const double h = screenBox.height();
    if (!(std::isfinite(w) && std::isfinite(h)))
        return;
    if (w <= 1 && h <= 1 && !printing) {
        m_painter->drawPoint(screenBox.center());
        ++pointsDrawn;
        m_painter->setRenderHint(QPainter::Antialiasing, antialiasing);
        return;
    }
    // Cubics are flattened only when both sides exceed 2 pixels; in a box of 40 by 1.5 they are
    // drawn as their chords. Printing flattens them at any size.
    const bool curves = printing || (w > 2 && h > 2);
    const QRectF screen(screenRect.x, screenRect.y, screenRect.width, screenRect.height);
    QVector<QPointF> pieces;
    QVector<QPointF> debugPoints;
    QVector<QLineF> debugLines;
    m_poly.clear();
    forEachScreenPrim(outline, toScreen, [&](const PathPrim &prim, const PathVertex &a,
                                             const PathVertex &b, QPointF s, QPointF e,
                                             bool joined) {
        if (!joined || m_poly.isEmpty()) {
            flush();
            m_poly.append(s);
        }
        if (debugClosingPrims && prim.end != prim.start + 1)
            debugLines.append(QLineF(s, e));
        if (prim.kind == PathPrim::Cubic && curves) {
            const QPointF c1 = toScreen.map(a.cp1.toQPointF());
            const QPointF c2 = toScreen.map(b.cp2.toQPointF());
            // A cubic stays within the box of its four control points, so a box that is off screen
            // proves the curve is too.
            QRectF box(s, QSizeF(0, 0));
            for (const QPointF &p : {e, c1, c2}) {
                box.setLeft(std::min(box.left(), p.x()));
                box.setRight(std::max(box.right(), p.x()));
                box.setTop(std::min(box.top(), p.y()));
                box.setBottom(std::max(box.bottom(), p.y()));
            }
            // intersects() is false for a rectangle without width or height, so the corner test
            // keeps level and upright curves whose top left corner is on screen.
            if (!printing && !box.intersects(screen) && !screen.contains(box.topLeft())) {
                // The run is broken off and restarted at e: no chord is drawn across the gap, and
                // a joined successor still starts in the right place.
                flush();
                m_poly.append(e);
                return;
            }
            pieces.clear();
            flatten(s, c1, c2, e, 0, pieces);
            if (debugBezierPoints)
                debugPoints << s << e;
            m_poly += pieces;
            m_poly.append(e);
            return;
        }
        // Distance is taken from the last kept point, so tiny steps add up: with steps of 0.2
        // pixels along x the third, at 0.6, is kept.
        const QPointF last = m_poly.last();
        if (printing || std::abs(e.x() - last.x()) + std::abs(e.y() - last.y()) >= 0.5)
            m_poly.append(e);
    });
    flush();
    if (!debugPoints.isEmpty() || !debugLines.isEmpty()) {
        m_painter->setPen(QPen(QColor(255, 0, 255, 128), 3));
        m_painter->drawPoints(debugPoints.constData(), debugPoints.size());
        m_painter->drawLines(debugLines);
    }
    m_painter->setRenderHint(QPainter::Antialiasing, antialiasing);
    // Tab markers over the outline; prints and array copies show none.
    if (!printing && pass == 0 && !(flags & ItemArrayCopy) && (w > 3 || h > 3) && setting
        && setting->anyTabsEnabled())
        PaintShapeTabs(m_painter, view, visibleWorld, shape);
}

// The callers have checked that toPath() is not null. Curves off screen are not skipped as in
// drawOutline(), since leaving out points would change the filled area. Contours left open are
// closed by fillPath().
void ShapePainter::appendFillContours(Shape *shape, const Transform2 &world, QPainterPath &path)
{
    PathShape *outline = shape->toPath();
    const QTransform toScreen = world * view;
    const QRectF box = toScreen.mapRect(localBounds(outline));
    // Negated so that NaN sizes are refused too. A sliver of 100 by 1 still passes, with its
    // curves taken as chords.
    if (!(box.width() > 2 || box.height() > 2))
        return;
    const bool curves = box.width() > 2 && box.height() > 2;
    QVector<QPointF> pieces;
    forEachScreenPrim(outline, toScreen, [&](const PathPrim &prim, const PathVertex &a,
                                             const PathVertex &b, QPointF s, QPointF e,
                                             bool joined) {
        if (!joined)
            path.moveTo(s);
        if (prim.kind == PathPrim::Cubic && curves) {
            pieces.clear();
            flatten(s, toScreen.map(a.cp1.toQPointF()), toScreen.map(b.cp2.toQPointF()), e, 0,
                    pieces);
            for (const QPointF &p : pieces)
                path.lineTo(p);
        }
        path.lineTo(e);
    });
}

void ShapePainter::drawBitmap(Shape *shape, const Transform2 &world, int flags)
{
    if (!shape || shape->isHidden() || !shape->cutSetting)
        return;
    if (!printing && flashLayer && shape->cutSetting == flashLayer && flashCount % 2 == 0)
        return;
    auto *bitmap = static_cast<BitmapShape *>(shape);
    PathShape *outline = shape->toPath();
    if (!outline)
        return;
    const QRectF local = localBounds(outline);
    const QTransform toScreen = world * view;
    const double sx = std::hypot(toScreen.m11(), toScreen.m12());
    const double sy = std::hypot(toScreen.m21(), toScreen.m22());
    // Screen pixels per image pixel.
    const double factor = std::min(sx, sy) * local.width()
                          / std::max(1.0, double(bitmap->sourceImage ? bitmap->sourceImage->width() : 1));
    // With 4 pixels per unit, a width of 100 units and an image 1000 pixels wide, factor is 400 /
    // 1000 = 0.4. A missing source image counts as one pixel wide.
    const QPixmap pixmap = bitmap->previewPixmap(factor);
    m_painter->save();
    m_painter->setTransform(toScreen);
    // The full picture shown smaller than its pixels is smoothed, not sampled into a moire.
    if (factor >= 0.25 && factor < 1.0)
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (printing)
        m_painter->rotate(0.00001);
    if (!pixmap.isNull()) {
        // Output off wins over the copy flag: such a copy is shown at 0.2, not 0.5.
        if (!printing)
            m_painter->setOpacity(!shape->cutSetting->doOutput ? 0.2
                                  : (flags & ItemArrayCopy) ? 0.5 : 1.0);
        // The stored rows are already the world's way round (first row lowest, as the scan
        // burns them): a second flip here showed every picture upside down.
        m_painter->drawPixmap(local, pixmap, QRectF(pixmap.rect()));
    }
    m_painter->restore();
    // Drawn after restore() from points mapped by hand, so the dashes are measured in pixels and
    // not stretched by the picture's transform.
    if ((flags & ItemSelected) && !(flags & ItemArrayCopy)) {
        QPen pen(layerColour(shape->cutSetting), 0);
        pen.setCosmetic(true);
        pen.setStyle((flags & ItemNested) ? Qt::DashDotLine : Qt::DashLine);
        pen.setDashOffset(animation);
        m_painter->setPen(pen);
        m_painter->drawPolygon(toScreen.map(QPolygonF(local)));
    }
}
