#pragma once

#include <QFrame>

#include <memory>

namespace Ui {
class LaserStatus;
}

// The main window's status strip: the machine state, the job's elapsed and remaining time and
// the active output modes on one line, with a progress bar shown while the machine is busy.
// Each setter rebuilds the line only when something it shows changes.
class LaserStatus : public QFrame
{
    Q_OBJECT
public:
    enum State { State_Disconnected = 0, State_Ready = 1, State_Busy = 2, State_Framing = 3 };

    explicit LaserStatus(QWidget *parent = nullptr);
    ~LaserStatus() override;

    void setState(int state);
    // The job's progress as a fraction; -1 when no job runs.
    void setProgress(float fraction);
    // Elapsed and estimated remaining seconds, -1 for none.
    void setTimes(float elapsed, float remaining);
    void setAutoFeed(bool on);
    void setPrintAndCut(bool on, bool scaled);
    void setMirrorOutput(bool on);
    // Rebuilds the line; also run after a language change.
    void updateStatus();

    QString statusText() const;
    int shownProgress() const { return m_shownProgress; }
    bool isProgressShown() const { return m_progressVisible; }
    int rebuildCount() const { return m_rebuilds; }

private:
    static QString stateText(int state);

    std::unique_ptr<Ui::LaserStatus> ui;
    int m_state = -1;
    int m_shownState = -1;
    int m_elapsedSeconds = 0;
    int m_remainingSeconds = 0;
    int m_shownElapsedSeconds = 0;
    bool m_printAndCut = false;
    bool m_printAndCutScaled = false;
    bool m_autoFeed = false;
    bool m_mirrorOutput = false;
    bool m_progressVisible = true;
    int m_shownProgress = 0;
    int m_rebuilds = 0;
};
