#pragma once

#include "CutSettingEditBase.h"

class Ui_CutSettingEditGalvo;

// The modal cut settings editor of galvo lasers: speeds, powers, pulses, wobble, the galvo
// timings and the clean-up pass of 3D sliced images, on the base the line editor shares.
class CutSettingEditGalvo : public CutSettingEditBase
{
    Q_OBJECT

public:
    explicit CutSettingEditGalvo(const Prefs *prefs, QWidget *parent = nullptr);
    ~CutSettingEditGalvo() override;

    void loadControls() override;
    void updateTypePane() override;
    void updateTimingControls();

    Ui_CutSettingEditGalvo *ui;
    bool storeTimings = false;
    QIcon iconImage;

public slots:
    void on_cbEnableCleanUpPass_clicked();

private slots:
    void on_cbPerforationMode_clicked(bool checked);
    void on_cbFloodFill_stateChanged(int arg1);
    void on_pbEditTiming_clicked();
    void on_cbOverrideTiming_stateChanged(int);
    void on_cbWobble_stateChanged(int arg1);
    void on_cbWobble_Scan_stateChanged(int arg1);

protected:
    void storeControls() override;
    bool hasSubLayerTab(int type) const override;
    bool subLayerTabsMovable() const override;
    QIcon subLayerIcon(int type) const override;
    void imageModeChosen(int mode) override;
    void showImageModeParameters(int mode) override;

private:
    float maxSpeed() const;
    void setWobbleEnabled(bool enabled);

    // What a clean-up pass renames, as the form has it.
    QString floodFillText;
    QString floodFillTip;
    QString numPassesScanText;
};
