/*
 * Replays a planned job on screen up to a chosen tick. setCutPlan hands the plan's paths to the
 * time estimator, which then serves as the playback position: a paint steps it forward, adds the
 * finished moves to the cached m_picture and draws the unfinished one straight on the widget. A
 * paint that runs out of time leaves m_caughtUp false, and the timer asks for another until the
 * replay reaches m_progress. Picture, estimator and view must agree, so a change of view, colours
 * or plan goes through resetPlayback, which rewinds the estimator and has the picture cleared at
 * the next paint.
 */
#include "SimulationWidget.h"

#include "CutBuilder.h"
#include "CutSetting.h"
#include "CutTimeEstimator.h"
#include "DebugLog.h"
#include "DitherEngine.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Shape.h"
#include "WorkArea.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

#include <climits>
#include <cmath>

namespace {

bool simPrefAntialiasing()
{
    // Without loaded preferences the lines are antialiased.
    return !GlobalPrefs || GlobalPrefs->antialiasing;
}

// Ticks of a job of this many seconds; a time that is not finite (damaged coordinates) shows
// as an empty job instead of an undefined conversion.
int simJobTicks(float seconds)
{
    const double t = double(seconds) * SimulationWidget::TicksPerSecond + 0.5;
    if (!std::isfinite(t) || t < 0.0)
        return 1;
    // A finite but huge time is capped before the cast too, leaving room for the 1 added below.
    if (t >= double(INT_MAX - 1))
        return INT_MAX - 1;
    // Rounds to the nearest tick and adds one, so the last tick never falls before the job's end:
    // 2 s gives 400.5, cut to 400, plus 1 = 401. A job of 0 s still has 1 tick.
    return int(t) + 1;
}

// How a cut's power fraction becomes the share of its layer's Max Power it burns at: a
// Grayscale picture's shades run from Min to Max Power, every other fraction from none to Max,
// as the job writers turn them into power words.
SimulationWidget::BurnScale burnScaleOf(const CutSetting *setting)
{
    if (!setting)
        return {};
    const SubLayer main = setting->mainSubLayer();
    // Laser 1's powers count unless laser 2 alone is enabled; with neither enabled, laser 1 still
    // decides.
    const bool first = main.enableLaser1 || !main.enableLaser2;
    const float maxPower = first ? main.maxPower : main.maxPower2;
    const bool grey = setting->isImage() && setting->ditherMode == DitherEngine::Mode_Grayscale;
    const float floor = grey ? (first ? main.minPower : main.minPower2) : 0.0f;
    const float top = std::max(floor, maxPower);
    // Keeps the division below from a zero divisor; the default scale, floor 0 and span 1, passes
    // fractions through unchanged.
    if (!(top > 0.0f))
        return {};
    // Grayscale with Min 10 and Max 40 gives floor 0.25 and span 0.75, so a fraction of 0.5 burns
    // at 0.625 of Max Power. Other modes get floor 0 and span 1.
    return {floor / top, (maxPower - floor) / top};
}

} // namespace

SimulationWidget::SimulationWidget(QWidget *parent)
    : QWidget(parent), m_estimator(std::make_unique<CutTimeEstimator>()),
      m_headPen(QColor(255, 64, 64, 255), 2)
{
    // Every rewind replays the plan: keep the estimate's moves rather than plan them again.
    m_estimator->recordMoves = true;
    m_run.reserve(1024);
    setObjectName(QStringLiteral("widget"));
    resetPlayback();
    // Ten times a second timerEvent looks whether moves are still waiting to be drawn.
    m_timerId = startTimer(100);
}

// Defined here, where CutTimeEstimator is a complete type; unique_ptr could not delete it through
// the header's forward declaration.
SimulationWidget::~SimulationWidget() = default;

// The plan is held as a plain pointer and read again by later paints, so it must stay alive until
// another plan or null is set. Null empties the job.
void SimulationWidget::setCutPlan(CutBuilder *plan, Point2 start, bool refit)
{
    m_plan = plan;
    m_jobTicks = 0;
    m_progress = 0;
    m_estimator->items.clear();
    if (plan) {
        for (Shape *s : qAsConst(plan->output))
            if (s && s->type() == Shape::Kind_Path)
                m_estimator->items.append(qMakePair(s, s->cutSetting));
    }
    // Built in the order of the estimator's items, because burntShare looks a scale up by the item
    // index the estimator reports.
    m_burnScales.clear();
    for (const auto &item : qAsConst(m_estimator->items))
        m_burnScales.append(burnScaleOf(item.second));
    m_estimator->loadSettings(CurrentDevice);
    m_estimator->startPoint = start;
    QElapsedTimer clock;
    clock.start();
    m_estimator->estimate();
    if (DebugLogging())
        qDebug() << "Simulation took" << clock.elapsed() << "ms";
    cutDistance = m_estimator->cutDistance;
    cutTime = m_estimator->cutTime;
    rapidDistance = m_estimator->travelDistance;
    rapidTime = m_estimator->travelTime;
    totalTime = m_estimator->elapsed;
    m_jobTicks = simJobTicks(totalTime);
    m_estimator->restart(false);
    m_fullRedraw = true;
    m_caughtUp = false;

    m_planBounds = plan ? plan->bounds() : Rect2();
    const bool nonEmpty = m_planBounds.width != 0.0f || m_planBounds.height != 0.0f;
    if (m_jobTicks < m_progress || m_progress == 0)
        resetPlayback();
    // A new plan is shown finished: the progress goes to the last tick, and the coming paints draw
    // towards it.
    m_progress = m_jobTicks;
    m_caughtUp = false;
    update();

    if (refit || !m_fitted) {
        const Rect2 r = nonEmpty ? m_planBounds : Rect2(0.0f, 0.0f, 100.0f, 100.0f);
        m_fitExtent = Point2(r.width, r.height);
        m_centre = Point2(r.x + r.width / 2.0f, r.y + r.height / 2.0f);
        if (!m_fitted)
            m_fitted = nonEmpty;
    }
}

// Paints nothing itself; a caller outside a paint follows with update() to make the change
// visible.
void SimulationWidget::resetPlayback()
{
    m_estimator->restart(false);
    m_caughtUp = false;
    m_fullRedraw = true;
}

// Moving forward just adds moves to the picture. Lines already drawn there are not erased, so
// going back to an earlier tick also takes a resetPlayback call.
void SimulationWidget::setProgress(int ticks)
{
    m_progress = ticks;
    m_caughtUp = false;
    update();
}

void SimulationWidget::setShowTraversals(bool on)
{
    m_showTraversals = on;
    resetPlayback();
    update();
}

void SimulationWidget::setShadeByPower(bool on)
{
    m_shadeByPower = on;
    resetPlayback();
    update();
}

void SimulationWidget::setInverted(bool on)
{
    if (on == m_inverted)
        return;
    m_inverted = on;
    resetPlayback();
    update();
}

void SimulationWidget::clampZoom()
{
    // Written as a negated comparison so that a NaN zoom also ends up at the minimum.
    if (!(m_zoom >= MinimumZoom))
        m_zoom = MinimumZoom;
    if (m_zoom > MaximumZoom)
        m_zoom = MaximumZoom;
}

void SimulationWidget::zoomBy(float factor)
{
    m_zoom *= factor;
    clampZoom();
    resetPlayback();
    updateViewTransform();
    update();
}

// QTransform applies the last call first: a world point is taken relative to m_centre, scaled,
// then moved to the middle of the widget. Y is negated because widget rows count downwards. An 800
// x 600 widget with a 400 x 200 extent and zoom 0.92 gets min(1.84, 2.76) = 1.84 pixels per mm,
// and m_unitsPerPixel about 0.543.
void SimulationWidget::updateViewTransform()
{
    QTransform t;
    t.translate(width() / 2.0, height() / 2.0);
    const double fitW = m_fitExtent.x > 0.0f ? m_fitExtent.x : 1.0;
    const double fitH = m_fitExtent.y > 0.0f ? m_fitExtent.y : 1.0;
    const double s = std::min(width() / fitW * m_zoom, height() / fitH * m_zoom);
    double sx = s, sy = -s;
    if (GlobalPrefs && GlobalPrefs->mirrorX)
        sx = -sx;
    if (GlobalPrefs && GlobalPrefs->mirrorY)
        sy = -sy;
    t.scale(sx, sy);
    t.translate(-m_centre.x, -m_centre.y);
    m_view = t;
    m_inverse = t.inverted();
    m_unitsPerPixel = float(std::abs(m_inverse.m11()));
}

// Uses the item reported by the latest stepTo, so it must be called before the estimator steps on.
// An item without a scale passes its fraction through.
float SimulationWidget::burntShare(float fraction) const
{
    const int item = m_estimator->reportedItem;
    if (item < 0 || item >= m_burnScales.size())
        return fraction;
    const BurnScale &k = m_burnScales.at(item);
    return qBound(0.0f, k.floor + k.span * fraction, 1.0f);
}

// Full power is black on the white background and white on the inverted one: power 0.625 gives
// level 159, drawn as grey 96, or as 159 when inverted.
int SimulationWidget::greyOf(float power) const
{
    const int g = int(quint8(int(power * 255.0f)));
    return m_inverted ? g : 255 - g;
}

void SimulationWidget::selectCutPen(Pens &pens, float power) const
{
    if (!m_shadeByPower)
        return;
    const int g = greyOf(power);
    if (g != pens.lastGrey) {
        pens.cut = QPen(QColor(g, g, g), 1);
        pens.lastGrey = g;
    }
}

// Continues from where the estimator stands, so successive paints extend the same picture. True
// means the target time was reached and the m_partial fields hold the move in progress. With
// budgeted false, or with reduceMotion on, it runs to the target in one go.
bool SimulationWidget::drawWholeMoves(QPainter &painter, Pens &pens, bool budgeted)
{
    QElapsedTimer budget;
    budget.start();
    m_estimator->targetTime = float(m_progress) / TicksPerSecond;
    int drawn = 0;
    const bool checkBudget = budgeted && !(GlobalPrefs && GlobalPrefs->reduceMotion);
    // The view only scales and moves: map inline rather than through QTransform's general case.
    const double sx = m_view.m11(), sy = m_view.m22(), dx = m_view.dx(), dy = m_view.dy();
    const bool simpleView = m_view.type() <= QTransform::TxScale;
    auto map = [&](Point2 p) {
        return simpleView ? QPointF(sx * p.x + dx, sy * p.y + dy) : m_view.map(QPointF(p.x, p.y));
    };
    // Runs of moves with one pen go out in one drawLines call, in the order they were made.
    QVector<QLineF> &run = m_run;
    run.clear();
    enum { None, Rapid, Cut } runKind = None;
    auto flush = [&] {
        if (run.isEmpty())
            return;
        painter.setPen(runKind == Rapid ? pens.rapid : pens.cut);
        painter.drawLines(run);
        run.clear();
    };
    for (;;) {
        Point2 a, b;
        float power = 0.0f, fraction = 0.0f;
        const bool whole = m_estimator->stepTo(a, b, power, fraction);
        // A negative power marks a travel move and must stay negative, so cuts alone are scaled.
        if (power >= 0.0f && m_shadeByPower)
            power = burntShare(power);
        m_partialStart = a;
        m_partialEnd = b;
        m_partialPower = power;
        m_partialFraction = fraction;
        if (!whole) {
            m_caughtUp = true;
            flush();
            return true;
        }
        if (power < 0.0f) {
            if (m_showTraversals) {
                // Hidden travel moves never get here, so they do not split a run of cuts.
                if (runKind != Rapid) {
                    flush();
                    runKind = Rapid;
                }
                run.append(QLineF(map(a), map(b)));
            }
        } else {
            if (runKind != Cut) {
                flush();
                runKind = Cut;
            }
            // The grey pen changes only when the level does; the lines before keep theirs.
            if (m_shadeByPower && greyOf(power) != pens.lastGrey) {
                // flush draws with pens.cut as it is at that moment, so the waiting lines must go
                // out before the pen changes.
                flush();
                selectCutPen(pens, power);
            }
            run.append(QLineF(map(a), map(b)));
        }
        // Hidden travel moves count as well. The estimator keeps its position on return, so the
        // next paint goes on with the following move.
        if (checkBudget && ++drawn % MovesPerBudgetCheck == 0 && budget.elapsed() > BudgetMs) {
            flush();
            return false;
        }
    }
}

// On screen this goes on the widget over the cached picture, so the tip and cross-hair can move on
// without leaving traces. The tip lies m_partialFraction of the way along the mapped move.
void SimulationWidget::drawPartialMove(QPainter &painter, Pens &pens, bool crossHair)
{
    const QPointF pa = m_view.map(QPointF(m_partialStart.x, m_partialStart.y));
    const QPointF pb = m_view.map(QPointF(m_partialEnd.x, m_partialEnd.y));
    const QPointF tip = pa + (pb - pa) * double(m_partialFraction);
    if (m_partialPower < 0.0f) {
        if (m_showTraversals) {
            painter.setPen(pens.rapid);
            painter.drawLine(pa, tip);
        }
    } else {
        selectCutPen(pens, m_partialPower);
        painter.setPen(pens.cut);
        painter.drawLine(pa, tip);
    }
    if (crossHair) {
        painter.setPen(m_headPen);
        painter.drawLine(QPointF(tip.x() - 8, tip.y()), QPointF(tip.x() + 8, tip.y()));
        painter.drawLine(QPointF(tip.x(), tip.y() - 8), QPointF(tip.x(), tip.y() + 8));
    }
}

void SimulationWidget::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull() || m_picture.size() != size()) {
        m_picture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels and none of the earlier lines, so it has to be filled
        // and replayed from the start.
        resetPlayback();
    }
    const QColor background = m_inverted ? QColor(0, 0, 0, 255) : QColor(255, 255, 255, 255);
    Pens pens{QPen(m_inverted ? QColor(255, 255, 255) : QColor(0, 0, 0), 1), QPen(QColor(255, 0, 0, 64), 1), -1};
    const bool aa = simPrefAntialiasing();
    if (m_fullRedraw || !m_plan || m_plan->output.isEmpty()) {
        m_picture.fill(background);
        // The view must be current before any line is mapped, as lines in the picture cannot be
        // moved afterwards.
        updateViewTransform();
        m_fullRedraw = false;
        const WorkArea &area = WorkArea::instance();
        QPainter frame(&m_picture);
        QPen areaPen(QColor(0, 255, 0, 48), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        frame.setPen(areaPen);
        frame.setBrush(Qt::NoBrush);
        const QPointF p0 = m_view.map(QPointF(0.0, 0.0));
        const QPointF p1 = m_view.map(QPointF(area.bedWidth, area.bedHeight));
        // The flipped Y axis, or a mirrored X, can put the second corner above or left of the
        // first; normalized() restores a positive size.
        frame.drawRect(QRectF(p0, p1).normalized());
    }
    {
        // The block ends this painter before the picture is copied to the widget.
        QPainter painter(&m_picture);
        painter.setRenderHint(QPainter::Antialiasing, aa);
        drawWholeMoves(painter, pens, true);
    }
    QPainter widget(this);
    widget.setRenderHint(QPainter::Antialiasing, aa);
    widget.drawImage(0, 0, m_picture);
    drawPartialMove(widget, pens, true);
}

void SimulationWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    if (!m_caughtUp)
        update();
}

void SimulationWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
        m_dragging = true;
        m_lastMouse = event->pos();
    }
}

void SimulationWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        m_dragging = false;
}

void SimulationWidget::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dragging)
        return;
    updateViewTransform();
    Point2 delta(float(event->pos().x() - m_lastMouse.x()), float(event->pos().y() - m_lastMouse.y()));
    if (GlobalPrefs)
        delta = GlobalPrefs->applyMirror(delta);
    // Without mirroring, the centre moves against the drag in X and with it in Y, as widget Y runs
    // down. At 1.84 pixels per mm, dragging 46 pixels right takes the centre 25 mm left, and the
    // drawing follows the pointer.
    const float dx = delta.x * m_unitsPerPixel;
    const float dy = delta.y * m_unitsPerPixel;
    m_centre.x -= dx;
    m_centre.y += dy;
    updateViewTransform();
    m_lastMouse = event->pos();
    resetPlayback();
    update();
}

void SimulationWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton)
        return;
    m_zoom = DefaultZoom;
    m_centre = m_planBounds.center();
    updateViewTransform();
    resetPlayback();
    update();
}

void SimulationWidget::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (GlobalPrefs && GlobalPrefs->invertMouseZoom)
        m_wheelAccumulator -= delta;
    else
        m_wheelAccumulator += delta;
    // A usual wheel notch of 120 makes 3 steps, a factor of about 1.18. Finer devices add up in
    // the accumulator: a delta of 50 gives 1 step and carries 10 over.
    const int steps = m_wheelAccumulator / 40;
    m_wheelAccumulator %= 40;
    if (steps == 0)
        return;
    const double p = steps / 3.0;
    const double factor = p >= 0.0 ? std::pow(1.1764705, p) : std::pow(0.85, -p);
    const QPointF world = m_inverse.map(QPointF(event->position()));
    // Keeps the world point under the pointer in place: with the pointer at 80, the centre at 50
    // and a factor of 1.1764705, the centre moves to 80 - 30 / 1.1764705 = 54.5.
    m_centre.x = float(world.x() - (world.x() - m_centre.x) / factor);
    m_centre.y = float(world.y() - (world.y() - m_centre.y) / factor);
    m_zoom = float(m_zoom * factor);
    clampZoom();
    resetPlayback();
    updateViewTransform();
    update();
}

// Replays the job from the start to the current progress into a separate image of the cached
// picture's size, without time budget, bed frame or cross-hair. The file format follows the path's
// suffix, and a transparent background needs one with an alpha channel.
bool SimulationWidget::saveImage(const QString &path, bool transparent)
{
    const QSize picSize = m_picture.isNull() ? size() : m_picture.size();
    QImage picture(picSize, QImage::Format_ARGB32_Premultiplied);
    QColor background = m_inverted ? QColor(0, 0, 0) : QColor(255, 255, 255);
    background.setAlpha(transparent ? 0 : 255);
    picture.fill(background);
    // Before the first paint no view has been computed for this size.
    if (m_picture.isNull())
        updateViewTransform();
    Pens pens{QPen(m_inverted ? QColor(255, 255, 255) : QColor(0, 0, 0), 1), QPen(QColor(255, 0, 0, 64), 1), -1};
    m_estimator->restart(false);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, simPrefAntialiasing());
        drawWholeMoves(painter, pens, false);
        drawPartialMove(painter, pens, false);
    }
    // The replay now stands at the progress while the cached picture is behind it: redraw.
    resetPlayback();
    update();
    return picture.save(path);
}
