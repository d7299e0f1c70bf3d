#pragma once

#include "Rect2.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QSize>

#include <memory>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QResizeEvent;
class QShowEvent;
class Shape;
class ShapeRasterizer;

namespace Ui {
class ConvertToBitmapDialog;
}

// Lets the user pick how the shapes are rendered and at what resolution, against a preview
// rendered afresh for every change. The rasterizer and the shapes are borrowed; the caller
// reads the chosen settings back from the rasterizer.
class ConvertToBitmapDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ConvertToBitmapDialog(QWidget *parent = nullptr);
    ~ConvertToBitmapDialog() override;

    // Called once before the dialog runs: the resolution range the shapes allow, then a
    // first preview.
    void setSource(ShapeRasterizer *rasterizer, const QList<Shape *> &shapes);
    // Renders the preview with the current settings at the view's resolution; a resolution the
    // bitmap cannot have shows why instead, disables OK and lowers the maximum to it.
    void ConvertToBitmap();
    // The preview's resolution: the chosen one, or less so that the picture fits the area.
    static int previewDpi(float widthMm, float heightMm, int dpi, QSize area);
    // The pixels the preview may have.
    QSize previewArea() const;
    int lastPreviewDpi = 0;

    // The highest resolution the shapes allow: at most 2^30 pixels (and 2000 DPI), no side
    // over 32768 pixels; 0 when their bounds have no area.
    static int maximumDpi(float widthMm, float heightMm);

    QPixmap previewPixmap;

public slots:
    void on_sliderDPI_valueChanged(int arg1);
    void on_sbDPI_valueChanged(int arg1);
    void on_rbRender_FillAll_clicked();
    void on_rbRender_NoFill_clicked();
    void on_rbRender_UseCuts_clicked();
    void resizeEvent(QResizeEvent *evt) override;
    void showEvent(QShowEvent *ev) override;

private:
    void setDpi(int dpi);
    void setMaximum(int maximum);
    void modeChanged();
    void fitPreview();
    static QPixmap failurePicture();

    std::unique_ptr<Ui::ConvertToBitmapDialog> ui;
    QList<Shape *> shapes;
    Rect2 m_bounds;
    ShapeRasterizer *rasterizer = nullptr;
    std::unique_ptr<QGraphicsScene> m_scene;
    QGraphicsPixmapItem *m_item = nullptr;   // owned by the scene
};
