/*
 * Computes and shows the measurements of a shape, one of its segments or a pair of points. The
 * setters store the subject and a mode, then call updateMeasurements(), which clears labels
 * without a subject, measures the shape if it differs from the last one, and then fills in the
 * segment or point values. Lengths are kept in millimetres and converted only when turned into
 * text. The unit flag and the remembered shape are shared state: changing the unit must also
 * forget the shape, or its labels keep the old unit.
 */
#include "MeasureToolDialog.h"
#include "ui_MeasureToolDialog.h"

#include "CubicBezier.h"
#include "CubicBezierLength.h"
#include "DisplayUnits.h"
#include "EllipseShape.h"
#include "KeyboardModifiers.h"
#include "PathShape.h"
#include "Prefs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr double MeasureRadToDeg = 57.29578;

// Display unit indexes 0 and 1 count as millimetres; any other index shows inches.
bool measureUnitsAreMetric()
{
    return DisplayUnitsIndex == 0 || DisplayUnitsIndex == 1;
}

} // namespace

// Without preferences the global ones are used. That pointer may be null too, so later uses test
// m_prefs.
MeasureToolDialog::MeasureToolDialog(QWidget *parent, Prefs *prefs)
    : QDialog(parent), ui(std::make_unique<Ui::MeasureToolDialog>()), m_prefs(prefs ? prefs : GlobalPrefs)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_metric = measureUnitsAreMetric();
    ui->pbUnits->setText(m_metric ? QStringLiteral("mm") : QStringLiteral("in"));
}

// Defined here because the header only declares the Ui class, and unique_ptr needs the complete
// type to delete it.
MeasureToolDialog::~MeasureToolDialog() = default;

void MeasureToolDialog::setPoints(Point2 a, Point2 b)
{
    mode = Mode_Points;
    pointA = a;
    pointB = b;
    // Dropping the shape makes the update clear the labels that only apply to shapes.
    shape = nullptr;
    updateMeasurements();
}

// Hovering along one shape calls this for each new segment; the shape totals are then reused and
// only the segment values are computed.
void MeasureToolDialog::setSegment(Shape *s, int index)
{
    mode = Mode_Segment;
    shape = s;
    segment = index;
    updateMeasurements();
}

void MeasureToolDialog::setShape(Shape *s)
{
    mode = s ? Mode_Shape : Mode_None;
    shape = s;
    updateMeasurements();
}

// Takes millimetres: 25.4 gives "25.40 mm" or "1.0000 in". The number of decimals is set by
// updateMeasurements().
QString MeasureToolDialog::length(double mm) const
{
    const double v = m_metric ? mm : mm / 25.4;
    return QStringLiteral("%1 %2").arg(v, 0, 'f', m_decimals).arg(m_metric ? QStringLiteral("mm") : QStringLiteral("in"));
}

QString MeasureToolDialog::point(Point2 p) const
{
    const double s = m_metric ? 1.0 : 1.0 / 25.4;
    return QStringLiteral("%1x, %2y").arg(p.x * s, 0, 'f', m_decimals).arg(p.y * s, 0, 'f', m_decimals);
}

// The direction as the machine sees it, with the device's mirrored axes.
QString MeasureToolDialog::angle(Point2 d) const
{
    if (m_prefs)
        d = m_prefs->applyMirror(d);
    return QStringLiteral("%1°").arg(std::atan2(double(d.y), double(d.x)) * MeasureRadToDeg, 0, 'f', 1);
}

void MeasureToolDialog::updateMeasurements()
{
    if (!shape || mode == Mode_None) {
        for (QLabel *l : {ui->lblArea, ui->lblNodes, ui->lblLines, ui->lblCurves, ui->lblPerimeter, ui->lblWidth,
                          ui->lblHeight, ui->lblClosedOpen, ui->lblArcCenter, ui->lblArcRadius})
            l->clear();
        // Point mode keeps these five labels, since they are filled in again below.
        if (mode != Mode_Points)
            for (QLabel *l : {ui->lblStartPt, ui->lblEndPt, ui->lblLength, ui->lblDifference, ui->lblAngle})
                l->clear();
        // Forgetting the shape makes the next one be measured even if it is the same, as its
        // labels have just been cleared.
        m_lastMeasured = nullptr;
    }
    // Set before any text is made, because the formatting helpers read it.
    m_decimals = m_metric ? 2 : 4;
    if (shape && shape != m_lastMeasured)
        measureShape();
    if (mode == Mode_Segment && shape)
        measureSegment();
    if (mode == Mode_Points) {
        const Point2 d = pointB - pointA;
        const float distance = d.length();
        ui->lblStartPt->setText(point(pointA));
        ui->lblEndPt->setText(point(pointB));
        ui->lblLength->setText(length(distance));
        ui->lblDifference->setText(point(d));
        // Points closer than 0.001 mm give no meaningful direction, so the angle stays empty.
        if (distance > 0.001f)
            ui->lblAngle->setText(angle(d));
        else
            ui->lblAngle->clear();
    }
}

// Fills in the totals of the whole shape. A shape that yields no path shows zeros.
void MeasureToolDialog::measureShape()
{
    const bool closed = shape->isClosed();
    PathShape *path = shape->toPath();
    double area = 0.0, perimeter = 0.0, width = 0.0, height = 0.0;
    int nodes = 0, lines = 0, curves = 0;
    if (path) {
        const Transform2 w = shape->worldTransform();
        // The sign of the area depends on the drawing direction, so it is dropped; an open outline
        // reports 0.
        area = closed ? std::fabs(double(path->signedArea(&w))) : 0.0;
        perimeter = path->length(&w);
        const Rect2 box = shape->boundingBox();
        width = box.width;
        height = box.height;
        nodes = path->verts.size();
        for (const PathPrim &p : path->prims) {
            if (p.kind == PathPrim::Cubic)
                ++curves;
            else
                ++lines;
        }
    }
    const QString unit = m_metric ? QStringLiteral("mm") : QStringLiteral("in");
    const double s = m_metric ? 1.0 : 1.0 / 25.4;
    // Areas divide by 25.4 squared, 645.16: 1290.32 mm^2 shows as 2.0000 in^2.
    ui->lblArea->setText(QStringLiteral("%1 %2^2").arg(m_metric ? area : area / 645.16, 0, 'f', m_decimals).arg(unit));
    ui->lblPerimeter->setText(QStringLiteral("%1 %2").arg(perimeter * s, 0, 'f', m_decimals).arg(unit));
    ui->lblWidth->setText(QStringLiteral("%1 %2").arg(width * s, 0, 'f', m_decimals).arg(unit));
    ui->lblHeight->setText(QStringLiteral("%1 %2").arg(height * s, 0, 'f', m_decimals).arg(unit));
    ui->lblNodes->setNum(nodes);
    ui->lblLines->setNum(lines);
    ui->lblCurves->setNum(curves);
    ui->lblClosedOpen->setText(closed ? tr("Closed") : tr("Open"));
    m_lastMeasured = shape;
}

// Reads the end points in world coordinates, so the shape's scale and rotation count in each
// value. An invalid index or primitive leaves the labels unchanged.
void MeasureToolDialog::measureSegment()
{
    PathShape *path = shape->toPath();
    if (!path || segment < 0 || segment >= path->prims.size())
        return;
    const PathPrim &prim = path->prims.at(segment);
    if (!path->primIsValid(prim))
        return;
    const Transform2 w = shape->worldTransform();
    const PathVertex &a = path->verts.at(prim.start);
    const PathVertex &b = path->verts.at(prim.end);
    const Point2 s = w.map(a.pos);
    const Point2 e = w.map(b.pos);
    const Point2 d = e - s;
    ui->lblStartPt->setText(point(s));
    ui->lblEndPt->setText(point(e));
    ui->lblDifference->setText(point(d));
    if (prim.kind != PathPrim::Cubic) {
        const float len = d.length();
        ui->lblLength->setText(length(len));
        if (len > 0.001f)
            ui->lblAngle->setText(angle(d));
        else
            ui->lblAngle->clear();
        ui->lblArcCenter->clear();
        ui->lblArcRadius->clear();
        return;
    }
    const CubicBezier c(s, w.map(a.cp1), w.map(b.cp2), e);
    Point2 centre;
    float radius = 0.0f;
    bool arc = false;
    float turn = 0.0f, skew = 0.0f;
    Point2 translation, scale;
    w.decompose(turn, translation, scale, skew);
    auto *ellipse = shape->type() == Shape::Kind_Ellipse ? static_cast<EllipseShape *>(shape) : nullptr;
    // A circle stays a circle only under equal scales and no skew. Its centre and radius can then
    // be read off directly: radius 5 at scale 2 gives 10. Everything else goes through the arc
    // fit.
    if (ellipse && std::fabs(ellipse->radiusX - ellipse->radiusY) < 0.0001f && std::fabs(scale.x - scale.y) < 0.0001f
        && std::fabs(skew) < 0.0001f) {
        centre = translation;
        radius = scale.x * ellipse->radiusX;
        arc = true;
    } else {
        arc = FitArcToCubicFloat(c.p0, c.p1, c.p2, c.p3, centre, radius);
    }
    if (arc) {
        const Point2 u = (s - centre).normalized();
        const Point2 v = (e - centre).normalized();
        // Rounding can push the dot product just past 1, where acos returns NaN. The result covers
        // 0 to 180 degrees; a quarter arc has dot 0 and shows 90.0.
        const double dot = std::clamp(double(u.dot(v)), -1.0, 1.0);
        ui->lblArcCenter->setText(point(centre));
        ui->lblArcRadius->setText(length(radius));
        ui->lblAngle->setText(QStringLiteral("%1°").arg(std::acos(dot) * MeasureRadToDeg, 0, 'f', 1));
    } else {
        ui->lblArcCenter->clear();
        ui->lblArcRadius->clear();
        ui->lblAngle->clear();
    }
    // The length comes from the curve itself, whether or not an arc was found.
    ui->lblLength->setText(length(CubicBezierLength(c)));
}

void MeasureToolDialog::on_pbUnits_clicked()
{
    m_metric = !m_metric;
    // Makes the shape totals be written again in the new unit.
    m_lastMeasured = nullptr;
    ui->pbUnits->setText(m_metric ? QStringLiteral("mm") : QStringLiteral("in"));
    updateMeasurements();
}

void MeasureToolDialog::on_MeasureToolDialog_finished(int)
{
    if (!m_prefs)
        return;
    m_prefs->measurePosX = float(pos().x());
    m_prefs->measurePosY = float(pos().y());
}

void MeasureToolDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Position and unit are restored on the first show only; later shows keep what the user has
    // set.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // A negative x counts as no stored position, and holding Shift skips the restore.
    if (m_prefs && !KeyboardModifiers::shiftHeld() && m_prefs->measurePosX >= 0) {
        qDebug() << "restoring measure window";
        const QPoint stored(int(m_prefs->measurePosX), int(m_prefs->measurePosY));
        for (QScreen *screen : QGuiApplication::screens()) {
            // The position is used only if a present screen contains it; otherwise the window
            // could open out of view, for instance after a monitor was unplugged.
            if (screen->geometry().contains(stored)) {
                move(stored);
                break;
            }
        }
    }
    m_metric = measureUnitsAreMetric();
    ui->pbUnits->setText(m_metric ? QStringLiteral("mm") : QStringLiteral("in"));
}
