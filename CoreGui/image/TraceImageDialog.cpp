/*
 * Turns changes of the trace options into fresh traces shown over the picture. The option slots
 * queue DoTrace through scheduleTrace; when it runs, it reads the options from the widgets, feeds
 * the tracer and rebuilds previewShapes from its results. The traced paths stay with the tracer
 * until the dialog is accepted, when they move to tracedShapes for the caller. While syncGuard is
 * set, the threshold and cutoff widgets cannot set one another off.
 */
#include "TraceImageDialog.h"
#include "ui_TraceImageDialog.h"

#include "BitmapShape.h"
#include "HelpPage.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"

#include <QDebug>
#include <QKeyEvent>
#include <QTimer>

TraceImageDialog::TraceImageDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TraceImageDialog>())
{
    ui->setupUi(this);
    ui->cbDeleteImageAfterTrace->setChecked(GlobalPrefs && GlobalPrefs->deleteAfterTrace);

    PreviewWidget *preview = ui->pwPreview;
    preview->dragEnabled = true;
    // The copy of the bitmap is placed over the picture's pixels, the traced paths' units.
    preview->drawBitmapsUntransformed = true;
    preview->pathColor = QColor(255, 0, 255, 255);
    preview->setShapes(&previewShapes, true);
    connect(preview, &PreviewWidget::dragRectChanged, this, &TraceImageDialog::pw_dragRectChanged);

    // The guard has been true since construction, so bound changes signalled during the set-up
    // were ignored; from here on they count.
    syncGuard = false;
    // Runs once the dialog's event loop turns, after the caller has set sourceBitmap.
    scheduleTrace();
}

TraceImageDialog::~TraceImageDialog()
{
    // The preview widget is a child that the base class destroys after this class's members, so it
    // must let go of previewShapes first.
    ui->pwPreview->setShapes(nullptr, false);
}

void TraceImageDialog::scheduleTrace()
{
    // With this as the context object, a queued trace is dropped if the dialog is destroyed before
    // the event loop gets to it.
    QTimer::singleShot(0, this, &TraceImageDialog::DoTrace);
}

void TraceImageDialog::boundChanged(bool threshold, int v)
{
    if (syncGuard)
        return;
    // The setValue calls below emit valueChanged and come back here through the slots; the guard
    // ends those calls at once, so one user change queues one trace. With the cutoff at 120, a
    // threshold of 100 pulls the cutoff down to 100.
    syncGuard = true;
    QSpinBox *box = threshold ? ui->sbThreshold : ui->sbCutoff;
    QSlider *slider = threshold ? ui->hsThreshold : ui->hsCutoff;
    QSpinBox *otherBox = threshold ? ui->sbCutoff : ui->sbThreshold;
    QSlider *otherSlider = threshold ? ui->hsCutoff : ui->hsThreshold;
    box->setValue(v);
    slider->setValue(v);
    // The cutoff never exceeds the threshold: the other pair follows when they would cross.
    if (threshold ? v < otherBox->value() : otherBox->value() < v) {
        otherBox->setValue(v);
        otherSlider->setValue(v);
    }
    syncGuard = false;
    scheduleTrace();
}

void TraceImageDialog::on_sbThreshold_valueChanged(int arg1)
{
    boundChanged(true, arg1);
}

void TraceImageDialog::on_hsThreshold_valueChanged(int value)
{
    boundChanged(true, value);
}

void TraceImageDialog::on_sbCutoff_valueChanged(int arg1)
{
    boundChanged(false, arg1);
}

void TraceImageDialog::on_hsCutoff_valueChanged(int value)
{
    boundChanged(false, value);
}

void TraceImageDialog::on_sbTurdSize_valueChanged(int)
{
    scheduleTrace();
}

void TraceImageDialog::on_sbCornerSmooth_valueChanged(double)
{
    scheduleTrace();
}

void TraceImageDialog::on_sbCurveOpt_valueChanged(double)
{
    scheduleTrace();
}

void TraceImageDialog::on_cbTraceTransparency_stateChanged(int)
{
    scheduleTrace();
}

void TraceImageDialog::on_cbSketchTrace_stateChanged(int arg1)
{
    // The sketch conversion has no lower bound.
    const bool bounds = arg1 == Qt::Unchecked;
    ui->lblCutoff->setEnabled(bounds);
    ui->sbCutoff->setEnabled(bounds);
    ui->hsCutoff->setEnabled(bounds);
    scheduleTrace();
}

void TraceImageDialog::on_pbFade_clicked(bool checked)
{
    ui->pwPreview->setBitmapAlpha(checked ? 96 : 255);
}

void TraceImageDialog::on_pbShowPoints_clicked(bool checked)
{
    ui->pwPreview->setShowPoints(checked);
}

void TraceImageDialog::on_pbClearBoundary_clicked()
{
    boundaryValid = false;
    ui->pwPreview->clearDragRect();
    scheduleTrace();
}

void TraceImageDialog::pw_dragRectChanged()
{
    // A plain click leaves no rectangle and so drops the boundary.
    boundaryValid = ui->pwPreview->hasDragRect;
    if (boundaryValid)
        boundary = ui->pwPreview->dragRect;
    scheduleTrace();
}

void TraceImageDialog::DoTrace()
{
    // Returning here leaves imageChanged true, so a later call still hands the picture to the
    // tracer.
    if (!sourceBitmap || !sourceBitmap->sourceImage)
        return;
    if (imageChanged) {
        tracer.setImage(*sourceBitmap->sourceImage);
        tracer.cutSetting = currentLayerCutSetting(false);
    }
    tracer.threshold = ui->sbThreshold->value();
    tracer.cutoff = ui->sbCutoff->value();
    tracer.turdSize = ui->sbTurdSize->value();
    tracer.cornerSmooth = float(ui->sbCornerSmooth->value());
    tracer.curveOpt = float(ui->sbCurveOpt->value());
    tracer.sketchTrace = ui->cbSketchTrace->isChecked();
    tracer.traceTransparency = ui->cbTraceTransparency->isChecked();
    tracer.cropEnabled = boundaryValid;
    if (boundaryValid)
        tracer.cropRect = boundary;
    ++traceCount;
    // An exception must not escape into Qt's event loop. After a failure the preview is still
    // rebuilt, from whatever results the tracer holds.
    try {
        if (!tracer.trace())
            qDebug() << "Trace failed";
    } catch (...) {
        qDebug() << "Trace threw exception";
    }
    if (!previewBitmap)
        makePreviewBitmap();
    // The old list may point at paths of the previous trace, so it is rebuilt whole, the picture
    // first.
    previewShapes.clear();
    if (previewBitmap)
        previewShapes.append(previewBitmap.get());
    for (PathShape *p : qAsConst(tracer.results))
        previewShapes.append(p);
    ui->pwPreview->setShapes(&previewShapes, imageChanged);
    imageChanged = false;
}

void TraceImageDialog::makePreviewBitmap()
{
    // DoTrace has already checked sourceBitmap and its image. The clone is changed freely, since
    // the source is borrowed.
    auto *copy = static_cast<BitmapShape *>(sourceBitmap->clone());
    if (copy->mask)
        copy->removeMask();
    const QImage &image = *sourceBitmap->sourceImage;
    const float iw = float(image.width()), ih = float(image.height());
    // Stretches the shape to one unit a pixel: a 400 by 200 picture in a 100 by 50 shape gets
    // scales of 4 and 4 and its centre at (200, 100). A size of zero takes scale 1 and avoids the
    // division.
    const float sx = copy->width > 0 ? iw / copy->width : 1.0f;
    const float sy = copy->height > 0 ? ih / copy->height : 1.0f;
    // The picture's pixel area, where the traced paths lie.
    copy->setTransform(Transform2(sx, 0, 0, sy, iw / 2, ih / 2));
    copy->invalidate();
    previewBitmap.reset(copy);
}

void TraceImageDialog::on_TraceImageDialog_accepted()
{
    // This list holds the same pointers as the tracer's results, so it is emptied before they pass
    // to the caller.
    previewShapes.clear();
    for (PathShape *p : qAsConst(tracer.results))
        if (p)
            tracedShapes.append(p);
    // Handed over: the tracer no longer deletes them.
    tracer.results.clear();
    deleteImageAfterTrace = ui->cbDeleteImageAfterTrace->isChecked();
    if (GlobalPrefs)
        GlobalPrefs->deleteAfterTrace = deleteImageAfterTrace;
}

void TraceImageDialog::keyPressEvent(QKeyEvent *event)
{
    // Keys other than F1 go to QDialog, which keeps Escape and Enter working.
    if (event->key() != Qt::Key_F1) {
        QDialog::keyPressEvent(event);
        return;
    }
    openHelpPage(GlobalPrefs, QStringLiteral("/Tools/TracingImages.html"));
}
