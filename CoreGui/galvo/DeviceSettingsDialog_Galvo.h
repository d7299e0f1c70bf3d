#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>

#include <functional>
#include <memory>

class DeviceProfile;
class Protocol;
class QAbstractButton;
class Ui_DeviceSettingsDialog_Galvo;

// The settings of a galvo laser device (JCZFiber, MvkFiber): every galvo key, the field size and
// the job checklist, the live input pins and the lens correction file.
class DeviceSettingsDialog_Galvo : public QDialog
{
    Q_OBJECT

public:
    explicit DeviceSettingsDialog_Galvo(QWidget *parent = nullptr);
    ~DeviceSettingsDialog_Galvo() override;

    DeviceProfile *profile = nullptr; // not owned; set before the dialog runs
    Protocol *protocol = nullptr;     // not owned
    // Runs the single-axis scale calibration (heading, current value in percent) and gives the
    // proposed value, 0 when the user cancelled. Without one the calibration buttons stay disabled.
    std::function<double(QWidget *parent, const QString &heading, double current)> calibrateScale;

    // The tab that was current when the last of these dialogs closed.
    static int lastTabIndex;

public slots:
    void showEvent(QShowEvent *event) override;

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_DeviceSettingsDialog_Galvo_accepted();
    void on_cbGalvo1IsX_stateChanged(int arg1);
    void on_cbGalvo2IsX_stateChanged(int arg1);
    void on_cbFiberType_currentIndexChanged(int index);
    void on_sbPageWidth_valueChanged(double arg1);
    void on_pbReadyHiLo_clicked(bool checked);
    void on_pbBusyHiLo_clicked(bool checked);
    void on_pbRedLightHiLo_clicked(bool checked);
    void on_pbStartFrameHiLo_clicked(bool checked);
    void on_pbStartMarkHiLo_clicked(bool checked);
    void on_pbStopMarkHiLo_clicked(bool checked);
    void on_pbDoorProtectHiLo_clicked(bool checked);
    void on_pbDoneMarkHiLo_clicked(bool checked);
    void on_pbChooseLaser2HiLo_clicked(bool checked);
    void on_cbRedLightPort_currentIndexChanged(int index);
    void on_cbDoneMarkPort_currentIndexChanged(int index);
    void on_sbMinJumpDelay_editingFinished();
    void on_sbMaxJumpDelay_editingFinished();
    void on_cbLaserType_currentIndexChanged(int index);
    void on_cbEnablePWM_stateChanged(int arg1);
    void on_pbLoadCorFile_clicked();
    void on_pbClearCorFile_clicked();
    void on_pbCalibrateG1_clicked();
    void on_pbCalibrateG2_clicked();
    void on_pbEditChecklist_clicked();

private:
    void loadForm();
    void setHiLoButton(QAbstractButton *button, bool high);
    void setDistortionControlsEnabled(bool on);
    void setScaleControlsEnabled(bool on);
    void setFieldSizeEnabled(bool on);
    void checkCorrectionFile();
    void drawInputBits(int bits, bool force);
    void calibrateGalvo(int galvo);
    QString deviceType() const;

    std::unique_ptr<Ui_DeviceSettingsDialog_Galvo> ui;
    int refreshTimerId = 0;
    int lastInputBits = 0;
    QPixmap inputBitsPixmap;
    QIcon iconHigh;
    QIcon iconLow;
    bool loaded = false;
    bool corFixesField = false;
    bool corScaleOverride = false;
};
