#pragma once

#include "Point2.h"
#include "Rect2.h"

#include <QImage>
#include <QLineF>
#include <QPen>
#include <QTransform>
#include <QVector>
#include <QWidget>

#include <memory>

class CutBuilder;
class CutTimeEstimator;
class QPainter;

// The drawing area of the job preview: replays a cut plan through the time estimator and draws
// every move finished by the chosen moment into a cached picture, a slice of about 100 ms per
// repaint, with the move in progress and a cross-hair on top. Time is in ticks of 5 ms.
class SimulationWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TicksPerSecond = 200;

    explicit SimulationWidget(QWidget *parent = nullptr);
    ~SimulationWidget() override;

    void setCutPlan(CutBuilder *plan, Point2 start, bool refit);
    void resetPlayback();
    void setProgress(int ticks);
    void setShowTraversals(bool on);
    void setShadeByPower(bool on);
    void setInverted(bool on);
    void zoomBy(float factor);
    void updateViewTransform();
    // False when the picture could not be written.
    bool saveImage(const QString &path, bool transparent);

    CutTimeEstimator &estimator() { return *m_estimator; }
    int jobTicks() const { return m_jobTicks; }
    int progress() const { return m_progress; }
    bool caughtUp() const { return m_caughtUp; }
    bool fitted() const { return m_fitted; }
    bool inverted() const { return m_inverted; }
    float zoom() const { return m_zoom; }
    Point2 centre() const { return m_centre; }
    Point2 fitExtent() const { return m_fitExtent; }
    const QTransform &viewTransform() const { return m_view; }

    float cutDistance = 0.0f;
    float cutTime = 0.0f;
    float rapidDistance = 0.0f;
    float rapidTime = 0.0f;
    float totalTime = 0.0f;

    static constexpr float MinimumZoom = 0.001f;
    static constexpr float MaximumZoom = 5000.0f;
    static constexpr float DefaultZoom = 0.92f;
    // One paint checks its time budget after this many moves.
    static constexpr int MovesPerBudgetCheck = 1024;
    static constexpr int BudgetMs = 100;
    // A cut burns at floor + span x its power fraction of its layer's Max Power.
    struct BurnScale
    {
        float floor = 0.0f;
        float span = 1.0f;
    };

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Pens
    {
        QPen cut;
        QPen rapid;
        // None yet: an inverted cut at power 0 must still get its black pen.
        int lastGrey = -1;
    };
    // Draws the whole moves up to the target time; false when the budget ran out first.
    bool drawWholeMoves(QPainter &painter, Pens &pens, bool budgeted);
    void drawPartialMove(QPainter &painter, Pens &pens, bool crossHair);
    // The share of its layer's Max Power a cut of the move the estimator reported last burns at.
    float burntShare(float fraction) const;
    int greyOf(float power) const;
    void selectCutPen(Pens &pens, float power) const;
    void clampZoom();

    bool m_inverted = false;
    bool m_fitted = false;
    Rect2 m_planBounds;
    Point2 m_fitExtent{100.0f, 100.0f};
    Point2 m_centre{50.0f, 50.0f};
    float m_zoom = DefaultZoom;
    float m_unitsPerPixel = 1.0f;
    int m_wheelAccumulator = 0;
    bool m_dragging = false;
    QPoint m_lastMouse;
    QTransform m_view;
    QTransform m_inverse;
    CutBuilder *m_plan = nullptr;
    int m_jobTicks = 0;
    int m_progress = 0;
    bool m_showTraversals = true;
    bool m_shadeByPower = false;
    bool m_caughtUp = false;
    bool m_fullRedraw = true;
    std::unique_ptr<CutTimeEstimator> m_estimator;
    QImage m_picture;
    QPen m_headPen;
    // The lines of one pen waiting for drawLines, kept to reuse its memory.
    QVector<QLineF> m_run;
    QVector<BurnScale> m_burnScales;  // one per estimator item
    // The move in progress as the last whole-move walk left it, in world millimetres.
    Point2 m_partialStart;
    Point2 m_partialEnd;
    float m_partialPower = -1.0f;
    float m_partialFraction = 0.0f;
    int m_timerId = 0;
};
