#pragma once

#include "ImageTracer.h"
#include "Rect2.h"

#include <QDialog>
#include <QList>

#include <memory>

class BitmapShape;
class QKeyEvent;
class Shape;

namespace Ui {
class TraceImageDialog;
}

// Traces one bitmap into paths, again after every change of the options, over a preview of
// the picture where a dragged rectangle limits the trace. The caller sets sourceBitmap before
// running it and, once accepted, takes tracedShapes (in the picture's pixels) and
// deleteImageAfterTrace.
class TraceImageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TraceImageDialog(QWidget *parent = nullptr);
    ~TraceImageDialog() override;

    BitmapShape *sourceBitmap = nullptr;   // borrowed
    QList<Shape *> tracedShapes;           // filled on OK; the caller owns them
    bool deleteImageAfterTrace = false;

    const ImageTracer &currentTracer() const { return tracer; }
    bool hasBoundary() const { return boundaryValid; }
    int tracesRun() const { return traceCount; }
    Rect2 currentBoundary() const { return boundary; }

public slots:
    void on_sbThreshold_valueChanged(int arg1);
    void on_sbCutoff_valueChanged(int arg1);
    void on_sbTurdSize_valueChanged(int arg1);
    void on_sbCornerSmooth_valueChanged(double arg1);
    void on_sbCurveOpt_valueChanged(double arg1);
    void on_pbFade_clicked(bool checked);
    void on_pbShowPoints_clicked(bool checked);
    void on_TraceImageDialog_accepted();
    void on_pbClearBoundary_clicked();
    void pw_dragRectChanged();
    void on_hsThreshold_valueChanged(int value);
    void on_hsCutoff_valueChanged(int value);
    void on_cbSketchTrace_stateChanged(int arg1);
    void on_cbTraceTransparency_stateChanged(int arg1);
    void DoTrace();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void thresholdChanged(int v);
    void cutoffChanged(int v);
    void scheduleTrace();
    void makePreviewBitmap();

    std::unique_ptr<Ui::TraceImageDialog> ui;
    ImageTracer tracer;
    bool imageChanged = true;
    bool boundaryValid = false;
    Rect2 boundary;
    std::unique_ptr<Shape> previewBitmap;
    QList<Shape *> previewShapes;
    bool syncGuard = true;
    int traceCount = 0;
};
