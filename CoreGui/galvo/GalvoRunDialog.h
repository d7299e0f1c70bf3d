#pragma once

#include <QDialog>
#include <QString>

class Protocol;
class QBoxLayout;
class QDialogButtonBox;
class QLabel;
class QPushButton;

// Base of the galvo dialogs that run a sequence of jobs (rotary marking, repeat marking): the
// Frame, Start, Pause and Stop buttons, pause and stop with their retries, the machine's inputs
// polled every 50 ms, the run timer and the end of a run. A subclass drives its own run states
// from runStep; state 0 is idle.
class GalvoRunDialog : public QDialog
{
    Q_OBJECT

public:
    ~GalvoRunDialog() override;

    Protocol *protocol = nullptr; // not owned

    int state() const { return runState; }

public slots:
    void reject() override;
    void on_pbPause_clicked();
    void on_pbStop_clicked();

protected:
    explicit GalvoRunDialog(QWidget *parent = nullptr);

    // The first show: the subclass loads its settings, then the input poll starts.
    virtual void firstShown() = 0;
    // One step of the run, on every run-timer tick.
    virtual void runStep() = 0;
    // The dialog marks itself paused (at the user's request or the machine's).
    virtual void onPaused() {}
    // The machine runs again after a pause.
    virtual void onResumed() {}
    // Stop was pressed, before it is acted on.
    virtual void onStopPressed() {}

    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

    // Adds Frame (with its icon), Start (F2), Pause and Stop to a row of run buttons.
    void addRunButtons(QBoxLayout *row, const QString &frameIcon);
    void addStatusLabel(QBoxLayout *layout);
    void addCloseButton(QBoxLayout *layout);

    // True, after telling the user, when the door is open.
    bool refuseWithDoorOpen();
    // Starts the run timer in state first; the Close button goes grey until the run ends.
    void beginRun(int first);
    // The end of every run: Close and Start enabled, the timer stopped, the status cleared and
    // the job-sequence flag down.
    void endRun();
    // True, having gone to state 0, when a stop is pending.
    bool takePendingStop();
    // True when the job that just ended (jobStarted) failed: the run then ends as Stop would end
    // it, and once it has ended the status line keeps status.
    bool endOnFailedJob(const QString &status);
    // While a job runs or the dialog is paused: carries out a pending pause or stop (a refused
    // one is logged and tried again on the next tick) and notices a pause made at the machine.
    // True while the job has not ended.
    bool superviseRunningJob();
    // True while the external axis moves or a job runs.
    bool machineMoving();
    // Asks the machine to pause; a refusal is logged and the request stays pending.
    void pauseMachine();
    void markPaused();

    int runState = 0;
    bool pauseRequested = false;
    bool paused = false;
    bool stopPending = false;
    bool jobStarted = false; // the machine took the job of the current step

    QPushButton *pbFrame = nullptr;
    QPushButton *pbStart = nullptr;
    QPushButton *pbPause = nullptr;
    QPushButton *pbStop = nullptr;
    QLabel *lblStatus = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private:
    // Resumes a machine paused at the board and waits up to 250 ms for it to run; false when the
    // board refused. A machine that was not paused counts as resumed.
    bool resumeMachine();
    // The stop, frame and start inputs, in that order, each only while its button is enabled (a
    // held input does not repeat); the button is clicked from the event loop.
    void pollRunInputs();
    void setPauseText(bool pausedNow);

    int runTimerId = 0;
    int inputTimerId = 0;
    bool firstShow = true;
    QString endStatus; // what the status line says once the run has ended
};
