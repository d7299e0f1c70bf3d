/*
 * Runs the dialog in which a resolution and a fill mode are tried out against a live preview.
 * setSource fills the controls from the borrowed rasterizer and derives the allowed DPI range from
 * the shapes' bounds. From then on the slider, the number box and the mode buttons write straight
 * into that rasterizer and call ConvertToBitmap, which redraws the preview or shows a failure
 * picture. The picture is kept unscaled in previewPixmap, and fitPreview scales it to the view, so
 * resizing needs no new render.
 */
#include "ConvertToBitmapDialog.h"
#include "ui_ConvertToBitmapDialog.h"

#include "Shape.h"
#include "ShapeRasterizer.h"

#include <QDebug>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr int minimumDpi = 10;

} // namespace

ConvertToBitmapDialog::ConvertToBitmapDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ConvertToBitmapDialog>())
{
    // setupUi also connects the on_widget_signal slots by name, so those slot names must keep
    // matching the widget names in the form.
    ui->setupUi(this);
    setWindowFlags((windowFlags() | Qt::Window) & ~Qt::WindowContextHelpButtonHint);
}

// Defined here because the unique_ptr members need the complete Ui and scene classes to delete
// them.
ConvertToBitmapDialog::~ConvertToBitmapDialog() = default;

int ConvertToBitmapDialog::maximumDpi(float widthMm, float heightMm)
{
    const double w = widthMm, h = heightMm;
    // Written as a negated test so that NaN sizes also end up here.
    if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0))
        return 0;
    // 2^30 pixels at most, in steps of ten and never above 2000.
    const double memory = std::sqrt(double(ShapeRasterizer::maxPixels) / (w * h)) * 25.4;
    const int memoryLimit = memory >= 2000 ? 2000 : int(memory) / 10 * 10;
    // The longer side decides this limit. For 1000 by 500 mm the pixel count allows 1177, rounded
    // down to 1170, but the side limit is 832, so 832 is returned.
    const double side = std::min(ShapeRasterizer::maxSide / w, ShapeRasterizer::maxSide / h) * 25.4;
    const int sideLimit = side >= 2000 ? 2000 : int(side);
    return std::min(memoryLimit, sideLimit);
}

void ConvertToBitmapDialog::setSource(ShapeRasterizer *rasterizer, const QList<Shape *> &shapes)
{
    this->rasterizer = rasterizer;
    this->shapes = shapes;
    // setChecked does not emit clicked, so choosing the button here does not run modeChanged.
    switch (rasterizer->renderMode) {
    case ShapeRasterizer::UseCuts: ui->rbRender_UseCuts->setChecked(true); break;
    case ShapeRasterizer::FillAll: ui->rbRender_FillAll->setChecked(true); break;
    default: ui->rbRender_NoFill->setChecked(true); break;
    }
    m_scene = std::make_unique<QGraphicsScene>();
    m_item = m_scene->addPixmap(QPixmap());
    ui->graphicsView->setScene(m_scene.get());

    const Rect2 box = Shape::unionOfBounds(shapes.toVector());
    m_bounds = box;
    // Shapes without area cannot be rendered at any resolution: the range is the minimum
    // alone and the first render shows the failure.
    int maximum = maximumDpi(box.width, box.height);
    if (maximum <= 0)
        maximum = minimumDpi;
    {
        const QSignalBlocker sliderBlock(ui->sliderDPI);
        const QSignalBlocker boxBlock(ui->sbDPI);
        // A very long, thin strip can have a side limit below ten, say 8; the minimum then follows
        // it down and the range is 8 to 8.
        const int minimum = std::min(minimumDpi, maximum);
        ui->sliderDPI->setMinimum(minimum);
        ui->sbDPI->setMinimum(minimum);
        ui->lblDPI_Min->setText(QString::number(minimum));
    }
    setMaximum(maximum);
    setDpi(std::min(maximum, rasterizer->dpi));
    ConvertToBitmap();
}

// The signals are blocked because lowering a maximum can pull the current value down with it,
// which would start a render from inside the range change.
void ConvertToBitmapDialog::setMaximum(int maximum)
{
    const QSignalBlocker sliderBlock(ui->sliderDPI);
    const QSignalBlocker boxBlock(ui->sbDPI);
    ui->sliderDPI->setMaximum(maximum);
    ui->sbDPI->setMaximum(maximum);
    ui->lblDPI_Max->setText(QString::number(maximum));
}

void ConvertToBitmapDialog::setDpi(int dpi)
{
    {
        // Without the blockers each widget's valueChanged would call back into this method and
        // render again.
        const QSignalBlocker sliderBlock(ui->sliderDPI);
        const QSignalBlocker boxBlock(ui->sbDPI);
        ui->sliderDPI->setValue(dpi);
        ui->sbDPI->setValue(dpi);
    }
    // Read back from the box rather than taken from the argument, so the stored value is inside
    // the range: asking for 1000 with a maximum of 832 stores 832.
    if (rasterizer)
        rasterizer->dpi = ui->sbDPI->value();
}

int ConvertToBitmapDialog::previewDpi(float widthMm, float heightMm, int dpi, QSize area)
{
    if (!(std::isfinite(widthMm) && std::isfinite(heightMm) && widthMm > 0 && heightMm > 0) || area.isEmpty())
        return dpi;
    // For 100 by 50 mm in an area of 400 by 300 pixels the width decides: 4 pixels per mm, or
    // 101.6 DPI. A chosen 300 is then previewed at 101, a chosen 80 stays 80.
    const double fit = 25.4 * std::min(area.width() / double(widthMm), area.height() / double(heightMm));
    const int most = fit >= dpi ? dpi : std::max(1, int(std::floor(fit)));
    return std::min(dpi, most);
}

QSize ConvertToBitmapDialog::previewArea() const
{
    // The view's own pixels; a dialog not yet laid out still gets a useful picture.
    const QSize view = ui->graphicsView->size() * ui->graphicsView->devicePixelRatioF();
    // The larger value is taken for each side separately, so a view of 200 by 500 pixels counts as
    // 400 by 500.
    return view.expandedTo(QSize(400, 300));
}

void ConvertToBitmapDialog::ConvertToBitmap()
{
    if (!rasterizer)
        return;
    // Only whether the chosen resolution can be rendered is checked here; the picture is drawn
    // at the view's resolution, so a slider step costs a screenful of pixels, not the bitmap.
    // The bitmap itself is rendered once, after OK.
    QImage image;
    QString why;
    if (!ShapeRasterizer::imageSize(m_bounds, rasterizer->dpi, nullptr, nullptr, &why)) {
        rasterizer->failureReason = why;
        qDebug().noquote() << QStringLiteral("Unable to create bitmap buffer: %1").arg(why);
    } else {
        // The lower preview resolution is set on a copy; writing it to the shared rasterizer would
        // overwrite the user's choice.
        ShapeRasterizer preview = *rasterizer;
        preview.dpi = previewDpi(m_bounds.width, m_bounds.height, rasterizer->dpi, previewArea());
        lastPreviewDpi = preview.dpi;
        try {
            image = RenderShapesToImage(&preview, shapes);
        } catch (...) {
            qDebug() << "ConvertToBitmap: RenderBitmap threw an exception";
            image = QImage();
        }
    }
    // Qt does not support exceptions leaving a slot, so they end here.
    try {
        QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok);
        if (!image.isNull()) {
            previewPixmap = QPixmap::fromImage(image);
            ok->setEnabled(true);
        } else {
            // From a resolution that failed the user can only go down.
            setMaximum(rasterizer->dpi);
            // A later change that renders successfully enables the button again.
            ok->setEnabled(false);
            previewPixmap = failurePicture();
        }
        fitPreview();
    } catch (...) {
        qDebug() << "ConvertToBitmap: PixmapFromImage or Resize threw an exception";
    }
}

QPixmap ConvertToBitmapDialog::failurePicture()
{
    QImage picture(1024, 1024, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Measured against the picture itself, so that the widths match the resolution the painter
    // draws at.
    const QFontMetrics metrics(font, &picture);
    const int h = metrics.height();
    const QString first = tr("Unable to render at this size.");
    const QString second = tr("Please decrease DPI.");
    // Each line is centred by its own width, and the baselines lie 1.2 text heights above and
    // below the middle: a height of 70 puts them at 428 and 596.
    painter.drawText((1024 - metrics.horizontalAdvance(first)) / 2, int(512 - 1.2 * h), first);
    painter.drawText((1024 - metrics.horizontalAdvance(second)) / 2, int(512 + 1.2 * h), second);
    painter.end();
    return QPixmap::fromImage(picture);
}

void ConvertToBitmapDialog::fitPreview()
{
    if (!m_item || previewPixmap.isNull())
        return;
    // Scaling starts from the unscaled picture each time, so repeated resizing does not add up
    // blur. The 98% leaves a small margin: a view of 500 by 300 holds at most 490 by 294.
    const QSize view = ui->graphicsView->size();
    const QPixmap scaled = previewPixmap.scaled(int(view.width() * 0.98), int(view.height() * 0.98),
                                                Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_item->setPixmap(scaled);
    m_scene->setSceneRect(m_item->boundingRect());
}

void ConvertToBitmapDialog::on_sliderDPI_valueChanged(int arg1)
{
    setDpi(arg1);
    ConvertToBitmap();
}

void ConvertToBitmapDialog::on_sbDPI_valueChanged(int arg1)
{
    setDpi(arg1);
    ConvertToBitmap();
}

// Takes the mode from whichever button is checked, so the three click slots can share it. Before
// setSource there is no rasterizer to write to and nothing happens.
void ConvertToBitmapDialog::modeChanged()
{
    if (!rasterizer)
        return;
    if (ui->rbRender_FillAll->isChecked())
        rasterizer->renderMode = ShapeRasterizer::FillAll;
    else if (ui->rbRender_NoFill->isChecked())
        rasterizer->renderMode = ShapeRasterizer::NoFill;
    else if (ui->rbRender_UseCuts->isChecked())
        rasterizer->renderMode = ShapeRasterizer::UseCuts;
    ConvertToBitmap();
}

void ConvertToBitmapDialog::on_rbRender_FillAll_clicked() { modeChanged(); }
void ConvertToBitmapDialog::on_rbRender_NoFill_clicked() { modeChanged(); }
void ConvertToBitmapDialog::on_rbRender_UseCuts_clicked() { modeChanged(); }

void ConvertToBitmapDialog::resizeEvent(QResizeEvent *evt)
{
    QDialog::resizeEvent(evt);
    // Only rescales the existing picture; its resolution is chosen anew at the next
    // ConvertToBitmap.
    fitPreview();
}

void ConvertToBitmapDialog::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    // Now the view has its real size: the preview is drawn for it.
    if (rasterizer)
        ConvertToBitmap();
    else
        fitPreview();
}
