#pragma once

#include "ImagePresetHost.h"
#include "Point2.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

class BitmapShape;
class CutSetting;
class ImagePresets;
class QResizeEvent;
class QShowEvent;
class QTimerEvent;
class QTransform;

namespace Ui {
class AdjustImageDialog;
}

// Edits one bitmap's adjustments and its layer's image settings against a live preview of the
// burn. While it runs the bitmap and its layer hold the values being edited; every finish puts
// the originals back and leaves the chosen values in the result members for the caller.
class AdjustImageDialog : public QDialog, public ImagePresetHost
{
    Q_OBJECT

public:
    explicit AdjustImageDialog(QWidget *parent = nullptr);
    ~AdjustImageDialog() override;

    // Loads the dialog from the bitmap and its own layer; once, before exec().
    void setBitmapShape(BitmapShape *bitmap);

    // The originals while the dialog runs, the results after it finished.
    float imgInterval = 0.0f;       // mm, of the main pass
    float dpi = 0.0f;
    float halftoneAngle = 0.0f;     // degrees
    float cellsPerInch = 0.0f;
    int imgMode = 0;
    bool negative = false;
    float contrast = 0.0f;          // percent
    float brightness = 0.0f;        // percent
    float gamma = 1.0f;
    int enhanceRadius = 0;
    float enhanceAmount = 0.0f;     // percent
    QString linkPath;

    // The five adjustments as the sliders showed them after loading (percent where the results
    // are), so that a caller can tell an untouched value from a chosen one.
    struct Adjustments
    {
        float contrast = 0.0f;
        float brightness = 0.0f;
        float gamma = 1.0f;
        int enhanceRadius = 0;
        float enhanceAmount = 0.0f;
    };
    Adjustments shownAdjustments;

    bool linked = false;
    // Set by the caller before setBitmapShape: a galvo laser offers finer intervals and two
    // more modes.
    bool galvo = false;
    QList<QWidget *> linkControls;
    ImagePresets *presets = nullptr;    // a child of the dialog

    // ImagePresetHost
    CutSetting *presetLayer() override { return layer; }
    BitmapShape *presetBitmap() override { return shape; }
    void loadControls() override;
    void updatePreview(bool showOriginal, bool showProcessed, bool first) override;

    // Places the source picture as on the design; false when there is none.
    bool SourceTransform(QTransform &transform, float &width, float &height);
    void updateLinkDisplay(bool enable);
    void restoreOriginalValues();

    // The gamma slider covers 0 to 1 in fortieths and 1 to 3 in twentieths.
    static float gammaFromSlider(int position);
    static int sliderFromGamma(float gamma);

public slots:
    void DoFirstUpdate();
    void on_cbImgMode_currentIndexChanged(int index);
    void on_sbHalftoneCells_valueChanged(double arg);
    void on_sbHalftoneAngle_valueChanged(double arg);
    void on_cbNegative_stateChanged(int arg);
    void on_sbImgInterval_valueChanged(double arg);
    void on_sbImgDPI_valueChanged(double arg);
    void on_hsContrast_valueChanged(int value);
    void on_sbContrast_valueChanged(int arg1);
    void on_sbContrast_editingFinished();
    void on_hsBrightness_valueChanged(int value);
    void on_sbBrightness_valueChanged(int arg1);
    void on_hsGamma_valueChanged(int value);
    void on_sbGamma_valueChanged(double arg1);
    void on_hsEnhanceRadius_valueChanged(int value);
    void on_sbEnhanceRadius_valueChanged(int value);
    void on_hsEnhanceAmount_valueChanged(int value);
    void on_sbEnhanceAmount_valueChanged(int value);
    void orig_viewCenterChanged(Point2 newCenter);
    void orig_viewScaleChanged(float newScale);
    void orig_viewCenterAndScaleChanged(Point2 newCenter, float newScale);
    void proc_viewCenterChanged(Point2 newCenter);
    void proc_viewScaleChanged(float newScale);
    void proc_viewCenterAndScaleChanged(Point2 newCenter, float newScale);
    void on_AdjustImageDialog_finished(int result);
    void on_pbSavePreset_clicked();
    void on_pbDeletePreset_clicked();
    void on_cmbPreset_activated(int index);
    void on_pbReset_clicked();
    void on_pbExport_clicked();
    void on_pbImport_clicked();
    void on_cbInvertDisplay_stateChanged(int arg1);
    void on_pbUnlink_clicked();
    void on_sbMinLevel_editingFinished();
    void on_sbMaxLevel_editingFinished();

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void restartTimer(int &id);
    // Moves each slider whose box was typed into and not yet applied to the box's value.
    void applyPendingBoxes();
    void readResults();
    Adjustments sliderAdjustments() const;
    float minimumInterval() const;

    std::unique_ptr<Ui::AdjustImageDialog> ui;
    BitmapShape *shape = nullptr;
    CutSetting *layer = nullptr;
    int contrastTimer = 0;
    int brightnessTimer = 0;
    int gammaTimer = 0;
    int enhanceRadiusTimer = 0;
    int enhanceAmountTimer = 0;
    bool firstShow = true;
    bool loading = false;
    bool unlinked = false;      // the user pressed Unlink
    QImage previewCanvas;       // the scanner's canvas, kept from one preview to the next
};
