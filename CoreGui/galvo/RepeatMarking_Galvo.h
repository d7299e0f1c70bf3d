#pragma once

#include "ExternalAxisSettings.h"
#include "GalvoRunDialog.h"

#include <QElapsedTimer>

#include <functional>

class DeviceProfile;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Repeat Marking": runs the current job several times, moving an external axis by a fixed
// angle or distance between the runs.
class RepeatMarking_Galvo : public GalvoRunDialog
{
    Q_OBJECT

public:
    explicit RepeatMarking_Galvo(QWidget *parent = nullptr);
    ~RepeatMarking_Galvo() override;

    DeviceProfile *deviceProfile = nullptr; // not owned; may be null
    // Starts the job once, as the window's Start does; true when the job went to the machine.
    std::function<bool()> runJob;
    // The window's live framing; true when the user asked to start the job from it.
    std::function<bool()> runAdvancedFrame;

    // The motor used, kept between openings.
    static int motorIndex;

    // The axis position run i goes to.
    int targetOf(int run) const;
    // The move back to the sequence's start, the short way round for a rotating axis.
    int returnMove() const;

public slots:
    void on_RepeatMarking_Galvo_finished(int result);
    void on_pbStart_clicked();
    void on_pbFrame_clicked();
    void on_pbSetup_clicked();
    void on_pbCalc_clicked();
    void on_pbJogZero_clicked();
    void on_pbJogPos_clicked();
    void on_pbJogNeg_clicked();
    void on_pbSetZero_clicked();
    void on_pbClearCount_clicked();

protected:
    void firstShown() override;
    void runStep() override;

private:
    void loadAxisSettings();
    void readForm();
    void showPosition();
    void jogBy(float distance);

    int repeatCount = 4;
    float increment = 90.0f;
    int pauseAfterMove = 50;
    bool returnFlag = true;
    ExternalAxisSettings axisConfig;
    int runIndex = 0;
    float position = 0.0f;
    int startSteps = 0;
    int axisSteps = 0;
    QElapsedTimer moveTimer;

    QSpinBox *sbRepCount;
    QDoubleSpinBox *sbIncrement;
    QPushButton *pbCalc;
    QSpinBox *sbPauseAfterMove;
    QSpinBox *sbCompleted;
    QLabel *lblPosition;
    QDoubleSpinBox *sbJogDist;
};
