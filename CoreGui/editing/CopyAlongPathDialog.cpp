/*
 * Finds the point of a path nearest to the shape's centre, then walks the path from there and
 * clones the shape at measured distances. setShapes fixes that start and has to run before the
 * first preview, which is built when the dialog is shown. After that a changed setting leads to
 * updatePreview, which throws away the old clones and builds new ones. m_copies owns the clones
 * until takeCopies empties it; whatever it still holds when the dialog is destroyed is deleted.
 */
#include "CopyAlongPathDialog.h"
#include "ui_CopyAlongPathDialog.h"

#include "CubicBezier.h"
#include "CubicBezierLength.h"
#include "GlobalTables.h"
#include "LaserEvent.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "PathWalker.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeCloneMap.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

// The primitive's end points and, for a cubic, its control points, mapped by m.
CubicBezier copyPathPrimitive(const PathShape *path, const PathPrim &p, const Transform2 &m)
{
    const PathVertex &a = path->verts.at(p.start);
    const PathVertex &b = path->verts.at(p.end);
    return CubicBezier(m.map(a.pos), m.map(a.cp1), m.map(b.cp2), m.map(b.pos));
}

Point2 turnedBy(float a, Point2 v)
{
    const float c = std::cos(a), s = std::sin(a);
    return Point2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// The transform t followed by a counter-clockwise turn by a and a scale by b, both about p.
Transform2 turnedAndScaledAbout(const Transform2 &t, Point2 p, float a, float b)
{
    const float c = std::cos(a) * b, s = std::sin(a) * b;
    // The last two terms are p minus its own turned and scaled image, so p maps onto itself.
    const Transform2 about(c, s, -s, c, p.x - (c * p.x - s * p.y), p.y - (s * p.x + c * p.y));
    return t * about;
}

} // namespace

CopyAlongPathDialog::CopyAlongPathDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CopyAlongPathDialog>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    for (QWidget *box : {static_cast<QWidget *>(ui->cbRotateCopies), static_cast<QWidget *>(ui->cbScaleCopies),
                         static_cast<QWidget *>(ui->cbIncVariableText)})
        box->setStyleSheet(SwitchStyleSheet);
}

CopyAlongPathDialog::~CopyAlongPathDialog()
{
    clearPreview();
    if (m_ownsPath)
        delete m_path;
}

void CopyAlongPathDialog::setShapes(Shape *shape, PathShape *path)
{
    m_shape = shape;
    m_path = path;
    m_startPrim = 0;
    m_startT = 0.0f;
    m_startOffset = 0.0f;
    if (!shape || !path || path->prims.isEmpty())
        return;
    const Point2 centre = shape->boundingBox().center();
    const Transform2 w = path->transform;
    float best = 1e26f;
    for (int i = 0; i < path->prims.size(); ++i) {
        const PathPrim &p = path->prims.at(i);
        if (!path->primIsValid(p))
            continue;
        const CubicBezier c = copyPathPrimitive(path, p, w);
        const bool line = p.kind != PathPrim::Cubic;
        float x0 = std::min(c.p0.x, c.p3.x), x1 = std::max(c.p0.x, c.p3.x);
        float y0 = std::min(c.p0.y, c.p3.y), y1 = std::max(c.p0.y, c.p3.y);
        // A cubic stays inside the hull of its four control points, so a box around them bounds
        // the curve without evaluating it.
        if (!line) {
            x0 = std::min({x0, c.p1.x, c.p2.x});
            x1 = std::max({x1, c.p1.x, c.p2.x});
            y0 = std::min({y0, c.p1.y, c.p2.y});
            y1 = std::max({y1, c.p1.y, c.p2.y});
        }
        // Skips the costlier distance search when even the box is farther away than the best hit
        // so far.
        if (centre.x < x0 - best || centre.x > x1 + best || centre.y < y0 - best || centre.y > y1 + best)
            continue;
        float t = 0.0f;
        const float d = line ? ProjectPointOnLine(centre, c.p0, c.p3, t)
                             : centre.distanceToBezier(c.p0, c.p1, c.p2, c.p3, t);
        // A nearest point outside 0..1 lies beyond the primitive's ends and is ignored. If no
        // primitive qualifies, the start stays at the beginning of primitive 0.
        if (t >= 0.0f && t <= 1.0f && d < best) {
            best = d;
            m_startPrim = i;
            m_startT = t;
        }
    }
    // A shape at the far end of an open path sends its copies back along it.
    if (!path->isClosedLoop() && m_startPrim == path->prims.size() - 1 && m_startT > 0.9f) {
        // The clone runs the other way, so the last primitive becomes the first and t is mirrored:
        // 0.95 turns into 0.05. The caller's path is left alone, and m_ownsPath makes the
        // destructor delete the clone.
        auto *reversed = static_cast<PathShape *>(path->clone());
        reversed->reverse();
        m_path = reversed;
        m_ownsPath = true;
        m_startPrim = 0;
        m_startT = 1.0f - m_startT;
    }
    const PathPrim &p = m_path->prims.at(m_startPrim);
    if (!m_path->primIsValid(p))
        return;
    const CubicBezier c = copyPathPrimitive(m_path, p, m_path->transform);
    if (p.kind != PathPrim::Cubic) {
        m_startOffset = (c.p3 - c.p0).length() * m_startT;
    } else {
        // A cubic's parameter is not proportional to its length, so the part before t is split off
        // and measured.
        const std::array<Point2, 7> halves = SplitCubicBezier(c, m_startT);
        m_startOffset = float(CubicBezierLength(CubicBezier(halves[0], halves[1], halves[2], halves[3])));
    }
}

QVector<Shape *> CopyAlongPathDialog::takeCopies()
{
    QVector<Shape *> out;
    out.swap(m_copies);
    return out;
}

void CopyAlongPathDialog::clearPreview()
{
    // Each copy leaves the document before it is deleted, so the document is not left with a
    // dangling pointer.
    for (Shape *copy : qAsConst(m_copies)) {
        if (CurrentDocument) {
            CurrentDocument->removeLinkedShape(copy);
            CurrentDocument->removeShape(copy, true);
        }
        delete copy;
    }
    m_copies.clear();
    m_scales.clear();
}

void CopyAlongPathDialog::updatePreview()
{
    clearPreview();
    ui->lblLimit->setVisible(false);
    if (!m_shape || !m_path || m_path->prims.isEmpty()) {
        SendLaserEvent(LE_Repaint);
        return;
    }
    const Transform2 w = m_path->transform;
    const float length = float(m_path->length(&w));
    const bool closed = m_path->isClosedLoop();
    const bool rotate = ui->cbRotateCopies->isChecked();
    const bool increment = ui->cbIncVariableText->isChecked();
    const bool copiesMode = ui->rbCopies->isChecked();
    const bool scale = copiesMode && ui->cbScaleCopies->isChecked();
    const float factor = float(ui->sbScale->value()) / 100.0f;

    int count = 0;
    int gaps = 0;
    float h = 0.0f;
    if (copiesMode) {
        count = ui->sbCopies->value();
        gaps = closed ? count : count - 1;
        if (gaps > 0) {
            h = length / float(gaps);
            // Without the blocker the new value would reach on_sbSpacing_valueChanged, which
            // switches the dialog to spacing mode. The count box below is blocked for the mirrored
            // reason.
            const QSignalBlocker block(ui->sbSpacing);
            ui->sbSpacing->setValue(double(h));
        }
    } else {
        h = float(ui->sbSpacing->value());
        if (h >= 0.001f) {
            const QSignalBlocker block(ui->sbCopies);
            // The limit is applied before the cast, so a tiny spacing cannot overflow int. The
            // added 1 stands for the original: an open path of 100 at spacing 30 shows 4.
            ui->sbCopies->setValue(int(std::min(length / h, float(MaxCopies))) + 1);
        }
    }
    // A count of 1 on an open path leaves no gap to fill. The repaint still has to happen, because
    // the old copies are already gone.
    if ((copiesMode && gaps == 0) || h < 0.001f) {
        SendLaserEvent(LE_Repaint);
        return;
    }
    // Growing copies need growing gaps; k shrinks them so that the last copy still ends the path.
    float k = 1.0f;
    if (scale && factor != 1.0f) {
        // The sum is the path length in units of h when every gap after the first is as many times
        // larger as the copy before it. With length 100, 3 copies on an open path and factor 2, h
        // is 50, the sum 2.333 and k 0.857, so the gaps are 42.9 and 57.1.
        double sum = 1.0;
        for (int j = 1; j < gaps; ++j)
            sum += 1.0 + double(factor - 1.0f) * std::min(1.0, double(j) / count);
        k = float(double(length) / (double(h) * sum));
    }

    PathWalker walker;
    walker.start(m_path);
    while (walker.primIndex < m_startPrim && walker.skipToNextPrim()) {
    }
    walker.advance(m_startOffset);
    walker.wrap = true;
    Point2 p0, d0;
    walker.tangent(p0, d0);
    walker.advance(h * k);
    float m = h * k;
    // The original fills one place, so a closed path stops half a gap early to keep the last copy
    // off it: with length 100 and h 25, copies land at 25, 50 and 75, and 100 is past 87.5. On an
    // open path the small allowance lets the copy at the very end through despite rounding.
    const float limit = closed ? length - h / 2 : length + 0.001f;
    const Point2 centre = m_shape->boundingBox().center();
    const Point2 d = p0 - centre;
    const float startAngle = std::atan2(d0.y, d0.x);
    float step = 1.0f;
    for (int i = 1; m < limit; ++i) {
        if (i > MaxCopies) {
            ui->lblLimit->setText(tr("Only the first %1 copies are made.").arg(MaxCopies));
            ui->lblLimit->setVisible(true);
            break;
        }
        Point2 p, dir;
        // A walk that ends exactly on the end of an open path has wrapped to its beginning.
        const bool atEnd = !closed && std::fabs(m + m_startOffset - length) <= 0.001f;
        // The last copy is picked by its index, so rounding in the summed steps cannot move it off
        // the end.
        if ((copiesMode && i == gaps && !closed) || atEnd)
            walker.endPointAndTangent(p, dir);
        else
            walker.tangent(p, dir);
        ShapeCloneMap map;
        map.cloneShape(m_shape, increment ? i : 0);
        map.relinkReferences();
        if (map.copies.isEmpty())
            break;
        Shape *copy = map.copies.first();
        const bool linked = ShapeCloneMap::isLinkedOwner(copy);
        const float a = std::atan2(dir.y, dir.x) - startAngle;
        Point2 move = p - p0;
        float turn = 0.0f;
        // Either way an unscaled copy's centre lands at p minus d turned by a. The turn about p0
        // does this for a rotated copy; an upright one gets the same shift added to its move, so
        // it stays on the same side of the path.
        if (rotate && !linked)
            turn = a;
        else
            move = move + d - turnedBy(a, d);
        float b = 1.0f;
        if (scale && factor != 1.0f && !linked) {
            // The size grows in equal steps and stops short of the full factor: with count 4 and
            // factor 2 the copies get 1.25, 1.5 and 1.75. The gap after a copy is stretched by the
            // same amount, matching the sum behind k.
            b = 1.0f + (factor - 1.0f) * std::min(1.0f, float(i) / float(count));
            step = b * k;
        }
        if (turn != 0.0f || b != 1.0f)
            copy->setTransform(turnedAndScaledAbout(copy->transform, p0, turn, b));
        // The partner of a linked copy (a text's path) goes along with it.
        for (Shape *s : qAsConst(map.copies)) {
            s->translate(move);
            m_copies.append(s);
            if (CurrentDocument)
                CurrentDocument->addShape(s, true);
        }
        // One entry per place on the path, so m_copies can be longer when linked partners were
        // cloned too.
        m_scales.append(b);
        m += step * h;
        walker.advance(step * h);
    }
    SendLaserEvent(LE_Repaint);
}

void CopyAlongPathDialog::enableScaleControls()
{
    const bool copiesMode = ui->rbCopies->isChecked();
    ui->cbScaleCopies->setEnabled(copiesMode);
    ui->sbScale->setEnabled(copiesMode && ui->cbScaleCopies->isChecked());
}

void CopyAlongPathDialog::showEvent(QShowEvent *ev)
{
    QWidget::showEvent(ev);
    enableScaleControls();
    updatePreview();
}

void CopyAlongPathDialog::on_CopyAlongPathDialog_accepted()
{
    // The caller's undo step adds them again.
    if (CurrentDocument)
        for (Shape *copy : qAsConst(m_copies))
            CurrentDocument->removeShape(copy, true);
}

void CopyAlongPathDialog::on_rbCopies_clicked()
{
    enableScaleControls();
    updatePreview();
}

void CopyAlongPathDialog::on_rbSpacing_clicked()
{
    enableScaleControls();
    updatePreview();
}

void CopyAlongPathDialog::on_sbCopies_valueChanged(int)
{
    // Typing a count selects the count mode. setChecked emits no clicked signal, so the preview is
    // rebuilt just once here.
    ui->rbCopies->setChecked(true);
    enableScaleControls();
    updatePreview();
}

void CopyAlongPathDialog::on_sbSpacing_valueChanged(double)
{
    ui->rbSpacing->setChecked(true);
    enableScaleControls();
    updatePreview();
}

void CopyAlongPathDialog::on_cbRotateCopies_stateChanged(int) { updatePreview(); }

void CopyAlongPathDialog::on_cbScaleCopies_stateChanged(int arg1)
{
    ui->sbScale->setEnabled(arg1 != 0);
    updatePreview();
}

void CopyAlongPathDialog::on_sbScale_valueChanged(double)
{
    if (ui->cbScaleCopies->isChecked())
        updatePreview();
}

void CopyAlongPathDialog::on_cbIncVariableText_clicked() { updatePreview(); }
