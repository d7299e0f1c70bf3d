/*
 * Adds the fields and reactions of one kind of machine to the shared editor base, which holds the
 * edited copies, the palette and the pass tabs. Control runs from the base into the overrides
 * here: it calls storeControls before it leaves a layer or pass and loadControls once another is
 * current. Changes of cut type and image mode reach this class through updateTypePane,
 * cutTypeChosen and showImageModeParameters. The private load and store steps split that work by
 * group of controls.
 */
#pragma once

#include "CutSettingEditBase.h"

#include <QString>

class QLabel;
class QShowEvent;
class Ui_CutSettingEdit;

// The modal cut settings editor of line lasers (DSP and G-code machines): every value of the
// edited layers and their passes, shown in display units and handed back as copies.
class CutSettingEdit : public CutSettingEditBase
{
    Q_OBJECT

public:
    explicit CutSettingEdit(const Prefs *prefs, QWidget *parent = nullptr);
    ~CutSettingEdit() override;

    void loadControls() override;
    // Accepting an image layer first checks its resolution; a refusal keeps the editor open.
    void done(int result) override;

    // The base calls this after it has written the new type into the shown pass and before it
    // redraws the scan pattern, so an override can read the type from current.
    void updateTypePane() override;
    void updateOverscanLabels();
    void setLeadControlsEnabled(bool enabled);
    void setZDirectionLabel(double value, QLabel *label);

    Ui_CutSettingEdit *ui;
    QString tipIndependent;
    QString tipMergeGroups;
    QString tipMergeAll;

private slots:
    void on_cbCutThroughStart_clicked(bool checked);
    void on_cbCutThroughEnd_clicked(bool checked);
    void on_cbOverscan_clicked(bool checked);
    void on_cbOverscan_Image_clicked(bool checked);
    void on_sbMaxPower_L2_editingFinished();
    void on_sbMinPower_L2_editingFinished();
    void on_sbZOffset_valueChanged(double arg1);
    void on_sbZOffset_Scan_valueChanged(double arg1);
    void on_sbZOffset_Img_valueChanged(double arg1);
    void on_cbPerforationMode_clicked(bool checked);
    void on_cbDotMode_clicked(bool checked);
    void on_cbAirAssistPowerOverride_stateChanged(int arg1);
    void on_cbAirAssist_stateChanged(int arg1);
    void on_sbOverscan_valueChanged(const QString &arg1);
    void on_sbOverscan_Image_valueChanged(const QString &arg1);
    void on_sbSpeed_valueChanged(double arg1);
    void on_cbLeadIn_clicked();
    void on_cbLeadOut_clicked();
    void on_sbZPassStep_valueChanged(double arg1);
    void on_sbZPassStep_Scan_valueChanged(double arg1);
    void on_cbDefaultSpeed_stateChanged(int arg1);
    void on_cbDefaultPower_stateChanged(int arg1);
    void on_cbDefaultPower_L2_stateChanged(int arg1);
    void on_cbOverrideFrequency_stateChanged(int arg1);
    void on_cbOverrideFrequency_Scan_stateChanged(int arg1);
    void on_cbOverrideFrequency_Img_stateChanged(int arg1);
    void on_cbFloodFill_stateChanged(int arg1);
    void on_cbDotSizeCorrection_Img_stateChanged(int arg1);

protected:
    // Must write to the pass and layer that are still current: the base calls it before it moves
    // its indexes, and moves them afterwards.
    void storeControls() override;
    void cutTypeChosen(int type) override;
    // Receives the stored dither mode, not the index in the box, and runs at each refresh of the
    // dither preview.
    void showImageModeParameters(int mode) override;
    bool scanPatternMirrored() const override;
    QColor scanPatternBackground() const override;

private:
    void loadDeviceControls(const SubLayer &sub, bool beginner);
    void loadValueControls(const SubLayer &sub, bool beginner);
    void loadTabControls(const SubLayer &sub, bool beginner);
    void loadPowerAndAir(const SubLayer &sub);
    void loadScanControls(const SubLayer &sub, bool beginner);
    void runLoadReactions(const SubLayer &sub);
    void storeSubLayer(SubLayer &sub, int pageType);
    void storeLayer(int pageType);
    bool hasHighPowerMode() const;
};
