#pragma once

#include "FrameOutlines.h"
#include "Point2.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QSet>
#include <QVector>

#include <memory>

class ArrowKeyHandler;
class CutBuilder;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QSpinBox;
class Shape;
class UndoManager;
class UndoMoveShapes;
class UndoRotateShapes;
class UndoScaleShapes;

// "Live Framing" of galvo devices: the red pointer traces an outline of the job over and over
// while the user picks the outline, nudges, scales and rotates the job by keys, and starts it
// once, repeatedly or continuously from here, honouring the machine's start and stop inputs
// and its door switch. Key steps are pending undo steps, committed as one group at the end.
class FrameAdvanced : public QDialog
{
    Q_OBJECT

public:
    // What the dialog needs of the main window's job road.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The job's cut plan; its cancelled and showRequested flags tell how the build ended.
        virtual void buildPlan(CutBuilder &plan) = 0;
        // Hands the plan to the device and starts it.
        virtual bool generateCuts(CutBuilder &plan) = 0;
        // The auto-rotating fills of the output layers turn on; true when a layer changed.
        virtual bool advanceLayerIncrements() { return false; }
        // Some output layer changes from run to run, or variable text advances after a job:
        // the plan must be built again.
        virtual bool planChangesAfterRun() { return false; }
    };

    explicit FrameAdvanced(QWidget *parent = nullptr);
    ~FrameAdvanced() override;

    void setShapes(const QVector<Shape *> &shapes, const QSet<Shape *> &temporary);
    void configure(bool allowMove, bool allowScale, bool allowRotate, bool applyToShapes, bool advancedControls);
    void start();
    void setMode(int mode);
    void updateInfo();
    // False when the step would take the job out of the work area.
    bool applyTransformStep(Point2 moveStep, float newScale, float newAngle);
    // One pass of the 0 ms timer.
    void tick();

    // The program-wide repeat counter, kept for the program run.
    static int repeatCounter;
    // How long Start waits for the red-light run to end before it gives up.
    int redLightStopTimeoutMs = 5000;

    Protocol *protocol = nullptr; // not owned
    Host *host = nullptr;         // not owned
    UndoManager *undoManager = nullptr; // the program's when not set
    bool startMainJobAfterClose = false;
    bool startRequested = false;
    Point2 moveOffset;
    float scale = 1.0f;
    float angle = 0.0f; // radians
    bool running() const { return m_running; }
    int mode() const { return m_mode; }
    Point2 baseOffset() const { return m_baseOffset; }
    const FrameOutlines &outlines() const { return m_outlines; }
    const FrameOutlines::List *selectedOutline() const { return m_selected; }
    bool hasPendingSteps() const { return m_pendingMove || m_pendingScale || m_pendingRotate; }
    CutBuilder *plan() const { return m_plan.get(); }

public slots:
    void on_FrameAdvanced_finished(int result);
    void on_pbFrame_clicked();
    void on_pbOFrame_clicked();
    void on_pbCFrame_clicked();
    void on_cbIndividually_stateChanged(int arg1);
    void on_cbOutsideOnly_stateChanged(int arg1);
    void on_cbToolLayersOnly_stateChanged(int arg1);
    void on_cbRepeat_stateChanged(int arg1);
    void on_cbStopAt_stateChanged(int arg1);
    void on_pbStart_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbResetCounter_clicked();
    void on_cbImageBounds_stateChanged(int arg1);

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm();
    void selectOutline();
    void computeOutlines();
    void showCounter();
    void startTimer0();
    void stopTimer0();
    void sendOutline(const FrameOutlines::List &list);
    void dropPendingSteps();
    void finishRun();
    // Start's second half, once the red light has stopped.
    void startJob();
    UndoManager &undo() const;

    QPushButton *pbFrame = nullptr;
    QPushButton *pbOFrame = nullptr;
    QPushButton *pbCFrame = nullptr;
    QCheckBox *cbIndividually = nullptr;
    QCheckBox *cbOutsideOnly = nullptr;
    QCheckBox *cbImageBounds = nullptr;
    QCheckBox *cbToolLayersOnly = nullptr;
    QPushButton *pbStart = nullptr;
    QPushButton *pbStop = nullptr;
    QPushButton *pbPause = nullptr;
    QPushButton *pbResetCounter = nullptr;
    QCheckBox *cbContinuous = nullptr;
    QCheckBox *cbRepeat = nullptr;
    QSpinBox *sbRepeatCount = nullptr;
    QLabel *lblCount = nullptr;
    QCheckBox *cbStopAt = nullptr;
    QSpinBox *sbStopAt = nullptr;
    QLabel *lblModeStatus = nullptr;
    // Shown while the machine refuses to start the red light.
    QLabel *lblRedLightStatus = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    bool m_allowMove = true;
    bool m_allowScale = true;
    bool m_allowRotate = true;
    bool m_applyToShapes = true;
    bool m_advanced = true;
    float m_lastComputedScale = 1.0f;
    float m_lastComputedAngle = 0.0f;
    bool m_stopRequested = false;
    // Start waits for the red light's stop, since m_lightStopWait.
    bool m_awaitingLightStop = false;
    QElapsedTimer m_lightStopWait;
    int m_timerId = 0;
    int m_mode = FrameOutlines::Mode_Bounds;
    bool m_running = false;
    bool m_lastPaused = false;
    Point2 m_baseOffset;
    std::unique_ptr<CutBuilder> m_plan;
    FrameOutlines m_outlines;
    const FrameOutlines::List *m_selected = nullptr;
    const FrameOutlines::List *m_lastSent = nullptr;
    std::unique_ptr<UndoRotateShapes> m_pendingRotate;
    std::unique_ptr<UndoScaleShapes> m_pendingScale;
    std::unique_ptr<UndoMoveShapes> m_pendingMove;
    ArrowKeyHandler *m_arrows = nullptr;
};
