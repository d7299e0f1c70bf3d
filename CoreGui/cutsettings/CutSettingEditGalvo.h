#pragma once

#include "CutSettingEditBase.h"

class Ui_CutSettingEditGalvo;

// The modal cut settings editor of galvo lasers: speeds, powers, pulses, wobble, the galvo
// timings and the clean-up pass of 3D sliced images, on the base the line editor shares.
class CutSettingEditGalvo : public CutSettingEditBase
{
    Q_OBJECT

public:
    explicit CutSettingEditGalvo(QWidget *parent = nullptr);
    ~CutSettingEditGalvo() override;

    void loadControls() override;
    void updateTypePane();
    void updateTimingControls();

    Ui_CutSettingEditGalvo *ui;
    bool storeTimings = false;
    QIcon iconImage;

public slots:
    void on_cbEnableCleanUpPass_clicked();

private slots:
    void on_cbCutMode_currentIndexChanged(int index);
    void on_cbImgMode_currentIndexChanged(int index);
    void on_cbPassThrough_clicked(bool checked);
    void on_sbKerf_valueChanged(double arg1);
    void on_cbPerforationMode_clicked(bool checked);
    void on_cbFloodFill_stateChanged(int arg1);
    void on_sbRampLength_valueChanged(double arg1);
    void on_pbEditTiming_clicked();
    void on_cbOverrideTiming_stateChanged(int);
    void on_cbWobble_stateChanged(int arg1);
    void on_cbWobble_Scan_stateChanged(int arg1);
    void on_sbMaxPower_editingFinished();
    void on_sbMinPower_editingFinished();

protected:
    void storeControls() override;
    bool hasSubLayerTab(int type) const override;
    bool subLayerTabsMovable() const override;
    QIcon subLayerIcon(int type) const override;

private:
    float maxSpeed() const;
    void setWobbleEnabled(bool enabled);
};
