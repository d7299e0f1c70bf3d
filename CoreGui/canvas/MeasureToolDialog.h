#pragma once

#include "Point2.h"

#include <QDialog>

#include <memory>

class Prefs;
class Shape;

namespace Ui {
class MeasureToolDialog;
}

// The modeless measurement results dialog that the measure tool feeds: a shape, a segment of
// a shape, or two points. Values show in millimetres or inches, switched in the dialog.
class MeasureToolDialog : public QDialog
{
    Q_OBJECT
public:
    enum Mode {
        Mode_None = 0,
        Mode_Shape = 1,
        Mode_Segment = 2,
        Mode_Points = 3,
    };

    // The preferences hold the window position and the device's mirroring; the global ones
    // when none are given.
    explicit MeasureToolDialog(QWidget *parent = nullptr, Prefs *prefs = nullptr);
    ~MeasureToolDialog() override;

    void setPoints(Point2 a, Point2 b);
    void setSegment(Shape *shape, int index);
    // None clears the measurement.
    void setShape(Shape *shape);
    // Recomputes and shows the measurements for the mode.
    virtual void updateMeasurements();

    bool isMetric() const { return m_metric; }

    int mode = Mode_None;
    Point2 pointA;
    Point2 pointB;
    Shape *shape = nullptr;
    int segment = -1;

protected slots:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_MeasureToolDialog_finished(int result);
    void on_pbUnits_clicked();

private:
    QString length(double mm) const;
    QString point(Point2 p) const;
    QString angle(Point2 direction) const;
    void measureShape();
    void measureSegment();

    std::unique_ptr<Ui::MeasureToolDialog> ui;
    Prefs *m_prefs;
    bool m_metric = true;
    int m_decimals = 2;
    Shape *m_lastMeasured = nullptr;
    bool m_firstShow = true;
};
