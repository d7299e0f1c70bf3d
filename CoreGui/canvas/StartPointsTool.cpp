/*
 * Lets the user choose where a selected path starts and in which direction it runs, and draws that
 * choice over the canvas. A press looks for a nearby vertex and either edits the path at once or
 * marks the click as a selection, which the release then carries out. The mode set by the press is
 * what links the two. Painting reads startV and direction back from the paths, so it shows the
 * stored state rather than a copy held by the tool.
 */
#include "StartPointsTool.h"

#include "CanvasViewState.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "SelectionTool.h"
#include "ShapeList.h"
#include "UndoManager.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace {

// The arrow pointing east, from the resources or drawn when they do not hold it.
QImage arrowImage(const char *resource, QColor colour)
{
    QImage image(QString::fromLatin1(resource));
    if (!image.isNull())
        return image;
    // The drawn arrow must point east like the resource, because paintArrow turns it by the angle
    // measured from the x axis.
    image = QImage(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(2, 11, 15, 3));
    p.drawPolygon(QPolygonF({QPointF(15, 7), QPointF(23, 12.5), QPointF(15, 18)}));
    return image;
}

} // namespace

StartPointsTool::StartPointsTool(EditWindow *canvas)
    : UITool(canvas),
      m_arrowSet(arrowImage(":/res/icons/direction-e-blue.png", QColor(0, 96, 255))),
      m_arrowAuto(arrowImage(":/res/icons/direction-e-grey.png", QColor(128, 128, 128)))
{
}

// Compares squared distances and takes one root at the end. Starting at the squared reach rejects
// vertices 10 px away or farther, and the strict test keeps the first of equally near ones. Both
// outputs are reset first, so a miss leaves null and -1.
float StartPointsTool::findVertex(Point2 world, Shape *&shape, int &vertex) const
{
    shape = nullptr;
    vertex = -1;
    const float reach = 10.0f * viewState().mmPerPixel();
    float best = reach * reach;
    for (Shape *s : CurrentSelectionShapes()) {
        PathShape *path = s ? s->toPath() : nullptr;
        if (!path)
            continue;
        const Transform2 w = s->worldTransform();
        for (int i = 0; i < path->verts.size(); ++i) {
            const Point2 d = w.map(path->verts.at(i).pos) - world;
            const float sq = d.x * d.x + d.y * d.y;
            if (sq < best) {
                best = sq;
                shape = s;
                vertex = i;
            }
        }
    }
    return shape ? std::sqrt(best) : NoDistance;
}

void StartPointsTool::mouseDown(Point2 p)
{
    m_press = m_pointer = p;
    m_pressed = true;
    Shape *shape = nullptr;
    int vertex = -1;
    findVertex(p, shape, vertex);
    PathShape *path = shape ? shape->toPath() : nullptr;
    if (!path) {
        // Nothing is selected yet; mouseUp does that once it knows the press was not a drag.
        m_mode = Mode_Select;
        return;
    }
    const Qt::KeyboardModifiers mods = KeyboardModifiers::current();
    const int oldStart = path->startV, oldDirection = path->direction;
    if (mods.testFlag(Qt::ControlModifier)) {
        // A negative start means automatic; direction keeps its value.
        path->startV = -1;
    } else if (shape->isClosed() || path->hasSeparateSubpaths()) {
        // A closed path can begin at any vertex, and so may one with separate subpaths.
        path->startV = vertex;
        path->direction = mods.testFlag(Qt::ShiftModifier) ? 1 : 0;
    } else if (vertex == 0 || vertex == path->verts.size() - 1) {
        // An open path can start only at an end: with 5 vertices, 0 and 4 are accepted and a click
        // on 1 to 3 changes nothing. Its direction follows from the chosen end.
        path->startV = vertex;
        path->direction = 0;
    }
    // Set even if nothing changes below, so that releasing over a vertex does not alter the
    // selection.
    m_mode = Mode_StartSet;
    // Clicking the current start again must not mark the project as modified.
    if (path->startV == oldStart && path->direction == oldDirection)
        return;
    // No undo step records this, so the project at least knows it has changed.
    shape->markChanged();
    if (ProjectDocument *doc = CurrentDocument)
        doc->modified = true;
    SendLaserEvent(LE_DocumentModified);
    repaintRequested = true;
    // The canvas is updated directly when sending the repaint event returns false.
    if (!SendLaserEvent(LE_Repaint) && canvas)
        canvas->update();
}

void StartPointsTool::mouseMove(Point2 p)
{
    if (m_pressed)
        m_pointer = p;
}

void StartPointsTool::mouseUp(Point2 p)
{
    m_release = p;
    m_pressed = false;
    // The press already did its work on a vertex, so just the mode is cleared.
    if (m_mode != Mode_Select) {
        m_mode = Mode_None;
        return;
    }
    ProjectDocument *doc = CurrentDocument;
    QVector<Shape *> hits;
    // Dividing by the scale turns the world distance into pixels for the threshold. A longer drag
    // leaves hits empty, and the selection helper still runs with that empty list.
    if (doc && (p - m_press).length() / viewState().mmPerPixel() < canvasPrefs().dragSelThreshold)
        doc->shapesNear(m_press, 10.0f * viewState().mmPerPixel(), hits, false, true);
    if (SelectionTool::SelectHitsByModifiers(hits, [](const Shape *s) {
            return s->type() != Shape::Kind_Bitmap && s->type() != Shape::Kind_Group;
        }))
        m_mode = Mode_None;
}

void StartPointsTool::paint(QPainter *painter)
{
    if (!painter || !canvas)
        return;
    const Rect2 visible(canvas->screenToWorld(QPoint(0, 0)),
                        canvas->screenToWorld(QPoint(canvas->width(), canvas->height())));
    const QTransform &view = canvas->worldToScreenTransform();
    painter->save();
    for (Shape *s : CurrentSelectionShapes()) {
        if (!s || !s->boundingBox().intersects(visible))
            continue;
        PathShape *path = s->toPath();
        if (!path || path->verts.isEmpty())
            continue;
        // QTransform products apply the left factor first: local to world, then world to screen.
        // Squares are sized after this mapping and so do not grow with the zoom.
        const QTransform m = s->worldTransform().toQTransform() * view;
        auto square = [&](int vertex, int size, const QColor &fill) {
            const QPointF c = m.map(path->verts.at(vertex).pos.toQPointF());
            painter->setBrush(fill);
            painter->drawRect(QRectF(c.x() - size / 2.0, c.y() - size / 2.0, size, size));
        };
        const int n = path->prims.size();
        if (path->hasSeparateSubpaths()) {
            painter->setPen(QColor(0, 0, 0, 128));
            // The guard keeps an empty path from reading index -1.
            int previousEnd = n > 0 ? path->prims.at(n - 1).end : -1;
            for (int k = 0; k < n; ++k) {
                const PathPrim &pr = path->prims.at(k);
                if (!path->primIsValid(pr))
                    continue;
                // A start that differs from the previous end opens a new subpath. Primitives 0-1,
                // 1-2 and 3-4 give squares at 0 and 3 here, and at 2 and 4 from the end test
                // below.
                if (k == 0 || pr.start != previousEnd)
                    square(pr.start, 8, k == 0 ? QColor(0, 128, 0, 128) : QColor(128, 0, 0, 128));
                // The modulo compares the last primitive with the first, so a joined loop gets no
                // end mark.
                if (path->prims.at((k + 1) % n).start != pr.end)
                    square(pr.end, 8, QColor(128, 0, 0, 128));
                previousEnd = pr.end;
            }
            continue;
        }
        const int count = path->verts.size();
        // Automatic (-1) and out-of-range starts fall back to vertex 0.
        const int start = path->startV >= 0 && path->startV < count ? path->startV : 0;
        const bool closed = s->isClosed();
        painter->setPen(Qt::NoPen);
        for (int i = 0; i < count; ++i) {
            if (i == start)
                continue;
            // Inner vertices of an open path cannot be chosen, so they get no square.
            if (closed || i == 0 || i == count - 1)
                square(i, 6, QColor(64, 0, 0, 128));
        }
        paintArrow(painter, path, m, start);
    }
    painter->restore();
}

// Aims the arrow from the start vertex along the path: at the control point when the adjoining
// primitive is a cubic, otherwise at the neighbouring vertex. It relies on primitive i leaving
// vertex i.
void StartPointsTool::paintArrow(QPainter *painter, PathShape *path, const QTransform &m,
                                 int s)
{
    const int count = path->verts.size();
    const int n = path->prims.size();
    if (count < 1)
        return;
    const bool closed = path->isClosed();
    // An open path runs backward exactly when it starts at its last vertex; s != 0 keeps a single
    // vertex forward.
    const bool backward = closed ? path->direction == 1 : (s != 0 && s == count - 1);
    const PathVertex &v = path->verts.at(s);
    Point2 target = v.pos;
    auto isCubic = [&](int prim) {
        return prim >= 0 && prim < n && path->prims.at(prim).kind == PathPrim::Cubic;
    };
    if (!backward) {
        const int leaving = (closed && s == count - 1) ? n - 1 : s;
        target = isCubic(leaving) ? v.cp1 : path->verts.at((s + 1) % count).pos;
    } else {
        int arriving = s - 1;
        if (closed && s == 0)
            arriving = n - 1;
        else if (!closed && count == 2)
            arriving = 0;
        // Adding count keeps the index from going negative: with 4 vertices, s = 0 gives 3.
        target = isCubic(arriving) ? v.cp2 : path->verts.at((s - 1 + count) % count).pos;
    }
    const QPointF p = m.map(v.pos.toQPointF());
    const QPointF t = m.map(target.toQPointF());
    // Screen y grows downward and rotate turns the same way, so no sign change is needed. A lone
    // vertex targets itself and gives 0, an arrow pointing east.
    const double degrees = std::atan2(t.y() - p.y(), t.x() - p.x()) * 180.0 / M_PI;
    const QImage &source = path->startV < 0 ? m_arrowAuto : m_arrowSet;
    const QImage turned = source.transformed(QTransform().rotate(degrees, Qt::ZAxis),
                                             Qt::SmoothTransformation);
    // Rotation enlarges the image, 24 px to about 34 at 45 degrees, so centring must use the
    // turned size.
    painter->drawImage(QPointF(int(p.x()) - turned.width() / 2, int(p.y()) - turned.height() / 2),
                       turned);
}
