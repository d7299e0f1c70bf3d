#pragma once

#include "ExternalAxisSettings.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class DeviceProfile;
class Protocol;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Repeat Marking": runs the current job several times, moving an external axis by a fixed
// angle or distance between the runs.
class RepeatMarking_Galvo : public QDialog
{
    Q_OBJECT

public:
    explicit RepeatMarking_Galvo(QWidget *parent = nullptr);
    ~RepeatMarking_Galvo() override;

    Protocol *protocol = nullptr;          // not owned
    DeviceProfile *deviceProfile = nullptr; // not owned; may be null
    // Starts the job once, as the window's Start does.
    std::function<void()> runJob;
    // The window's live framing; true when the user asked to start the job from it.
    std::function<bool()> runAdvancedFrame;

    // The motor used, kept between openings.
    static int motorIndex;

    int state() const { return runState; }
    // The axis position run i goes to.
    int targetOf(int run) const;
    // The move back to the sequence's start, the short way round for a rotating axis.
    int returnMove() const;

public slots:
    void reject() override;
    void on_RepeatMarking_Galvo_finished(int result);
    void on_pbStart_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbFrame_clicked();
    void on_pbSetup_clicked();
    void on_pbCalc_clicked();
    void on_pbJogZero_clicked();
    void on_pbJogPos_clicked();
    void on_pbJogNeg_clicked();
    void on_pbSetZero_clicked();
    void on_pbClearCount_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void loadAxisSettings();
    void readForm();
    void showPosition();
    void jogBy(float distance);
    void runStep();
    void finishRun();
    bool handlePauseStop();
    void markPaused();

    int repeatCount = 4;
    float increment = 90.0f;
    int pauseAfterMove = 50;
    bool returnFlag = true;
    ExternalAxisSettings axisConfig;
    int runTimerId = 0;
    int inputTimerId = 0;
    int runState = 0;
    int runIndex = 0;
    float position = 0.0f;
    int startSteps = 0;
    int axisSteps = 0;
    bool firstShow = true;
    bool pauseRequested = false;
    bool paused = false;
    bool stopPending = false;
    QElapsedTimer moveTimer;

    QSpinBox *sbRepCount;
    QDoubleSpinBox *sbIncrement;
    QPushButton *pbCalc;
    QSpinBox *sbPauseAfterMove;
    QSpinBox *sbCompleted;
    QLabel *lblPosition;
    QDoubleSpinBox *sbJogDist;
    QPushButton *pbFrame;
    QPushButton *pbStart;
    QPushButton *pbPause;
    QPushButton *pbStop;
    QLabel *lblStatus;
    QDialogButtonBox *buttonBox;
};
