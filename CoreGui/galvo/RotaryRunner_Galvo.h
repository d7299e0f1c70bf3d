#pragma once

#include "RotarySlicing.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QVector>

#include <functional>

class CutBuilder;
class DeviceProfile;
class Protocol;
class QDialogButtonBox;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Rotary Marking": marks a planned job on a round object slice by slice, turning the rotary
// (external motor 0) so that each slice lies under the galvo head.
class RotaryRunner_Galvo : public QDialog
{
    Q_OBJECT

public:
    explicit RotaryRunner_Galvo(QWidget *parent = nullptr);
    ~RotaryRunner_Galvo() override;

    Protocol *protocol = nullptr;         // not owned
    DeviceProfile *deviceProfile = nullptr;
    CutBuilder *plan = nullptr;           // the window's plan of the job; not owned
    // Rebuilds plan from the job's shapes with variable text as for output; false on an error.
    std::function<bool()> rebuildPlan;
    // Advances the variable text after a finished run; true when it changed.
    std::function<bool()> advanceVariableText;
    // True when a layer changes with every run.
    std::function<bool()> anyLayerHasRunStep;

    int state() const { return runState; }
    const QVector<RotarySlice> &sliceList() const { return slices; }
    static QString elapsedText(int seconds);

public slots:
    void reject() override;
    void on_pbStart_clicked();
    void on_pbSetup_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbFrame_clicked();
    void on_pbShowCenter_clicked();
    void on_RotaryRunner_Galvo_finished(int result);
    void on_pbJogPos_clicked();
    void on_pbJogNeg_clicked();
    void on_pbJogZero_clicked();
    void on_pbSetZero_clicked();
    void on_cbRunWholeShapes_stateChanged(int arg1);
    void on_sbSplitSize_valueChanged(double arg1);
    void on_sbObjDiameter_valueChanged(double arg1);
    void on_pbSanityCheck_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void loadRotarySettings();
    void storeRotarySettings();
    void readForm();
    void checkSplitSize();
    void showPosition(float mm);
    void updateElapsedTime();
    void runStep();
    void jogTo(float position);
    void clearSlices();
    void finishRun();
    bool markSlice(const RotarySlice &slice);
    float outputCentre() const;
    float halfBed() const;
    bool geometryUsable() const;
    void setRunning(bool on);

    RotarySettings settings;
    bool settingsLoaded = false;
    int runTimerId = 0;
    int inputTimerId = 0;
    int runState = 0;
    int sliceCount = 0;
    int currentSlice = 0;
    float circumference = 0.0f;
    float shownPosition = 0.0f;
    int jogSteps = 0;
    int axisSteps = 0;
    bool pauseRequested = false;
    bool paused = false;
    bool stopPending = false;
    bool stopRequested = false;
    bool firstShow = true;
    bool planValid = true;
    QElapsedTimer elapsed;
    float elapsedSeconds = 0.0f;
    float elapsedBase = 0.0f;
    int shownSeconds = -1;
    RotarySlicing slicing;
    QVector<RotarySlice> slices;

    QDoubleSpinBox *sbSplitSize;
    QDoubleSpinBox *sbOverlap;
    QLabel *lblObjDiameter;
    QDoubleSpinBox *sbObjDiameter;
    QCheckBox *cbRunWholeShapes;
    QDoubleSpinBox *sbMaxShapeSize;
    QRadioButton *rbRunByShapes;
    QRadioButton *rbRunBySlices;
    QDoubleSpinBox *sbOutputCenter;
    QLabel *lblPosition;
    QDoubleSpinBox *sbJogDist;
    QPushButton *pbFrame;
    QPushButton *pbStart;
    QPushButton *pbPause;
    QPushButton *pbStop;
    QPushButton *pbSetup;
    QLabel *lblStatus;
    QLabel *lblTime;
    QDialogButtonBox *buttonBox;
};
