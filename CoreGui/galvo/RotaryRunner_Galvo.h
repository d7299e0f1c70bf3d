#pragma once

#include "GalvoRunDialog.h"
#include "RotarySlicing.h"

#include <QElapsedTimer>
#include <QVector>

#include <functional>

class CutBuilder;
class DeviceProfile;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Rotary Marking": marks a planned job on a round object slice by slice, turning the rotary
// (external motor 0) so that each slice lies under the galvo head.
class RotaryRunner_Galvo : public GalvoRunDialog
{
    Q_OBJECT

public:
    explicit RotaryRunner_Galvo(QWidget *parent = nullptr);
    ~RotaryRunner_Galvo() override;

    DeviceProfile *deviceProfile = nullptr;
    CutBuilder *plan = nullptr;           // the window's plan of the job; not owned
    // Rebuilds plan from the job's shapes with variable text as for output; false on an error.
    std::function<bool()> rebuildPlan;
    // Advances the variable text after a finished run; true when it changed.
    std::function<bool()> advanceVariableText;
    // True when a layer changes with every run.
    std::function<bool()> anyLayerHasRunStep;

    const QVector<RotarySlice> &sliceList() const { return slices; }
    static QString elapsedText(int seconds);

public slots:
    void on_pbStart_clicked();
    void on_pbSetup_clicked();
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
    void firstShown() override;
    void runStep() override;
    void onPaused() override;
    void onResumed() override;
    void onStopPressed() override;

private:
    void loadRotarySettings();
    void storeRotarySettings();
    void readForm();
    void checkSplitSize();
    void showPosition(float mm);
    void updateElapsedTime();
    void jogTo(float position);
    void clearSlices();
    void finishRun();
    bool markSlice(const RotarySlice &slice);
    float outputCentre() const;
    float halfBed() const;
    bool geometryUsable() const;
    bool refuseUnusableGeometry();
    // Rebuilds a stale plan; false, with Start enabled again, when the build fails.
    bool ensurePlan();

    RotarySettings settings;
    bool settingsLoaded = false;
    int sliceCount = 0;
    int currentSlice = 0;
    float circumference = 0.0f;
    float shownPosition = 0.0f;
    int jogSteps = 0;
    int axisSteps = 0;
    bool stopRequested = false;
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
    QPushButton *pbSetup;
    QLabel *lblTime;
};
