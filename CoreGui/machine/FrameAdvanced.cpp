/*
 * Keeps the red light tracing a job's outline while the user moves, scales or turns it, then runs
 * the job from this dialog or leaves that to the caller. A zero-interval timer calls tick(), which
 * waits for the light to stop, keeps the light looping, or watches a running job until finishRun()
 * takes over. setShapes() supplies the shapes, m_selected points at the outline to trace and
 * m_lastSent at the one last sent; clearing m_lastSent forces a resend. Transform keys replace a
 * set of pending undo steps, which the destructor hands over as one group.
 */
#include "FrameAdvanced.h"

#include "ArrowKeyHandler.h"
#include "CylinderWarp.h"
#include "CutBuilder.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "ProgressReporter.h"
#include "Protocol.h"
#include "RotarySettings.h"
#include "Shape.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"
#include "UndoRotateShapes.h"
#include "UndoScaleShapes.h"
#include "WorkArea.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QElapsedTimer>

// Static, so the count carries over from one dialog to the next until Reset Count is pressed.
int FrameAdvanced::repeatCounter = 0;

namespace {

QPushButton *frameButton(QWidget *parent, const char *name, const char *icon, const QString &text,
                         const QString &tip)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    if (icon)
        b->setIcon(QIcon(QLatin1String(icon)));
    b->setToolTip(tip);
    // A QDialog presses an auto-default button on Enter; switching this off keeps Enter from
    // starting or stopping a job by accident of focus.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QCheckBox *frameCheck(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setToolTip(tip);
    c->setFocusPolicy(Qt::StrongFocus);
    return c;
}

QSpinBox *frameSpin(QWidget *parent, const char *name, const QString &tip)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(1, 1000);
    s->setToolTip(tip);
    // Starts disabled; the slot of the matching check box enables it.
    s->setEnabled(false);
    return s;
}

QString frameLength(float mm)
{
    return QString::number(double(ToDisplayDistance(mm)), 'g', 6) + DistanceUnitLabel;
}

const char *const GreenBackground = "background-color : rgba(0, 255, 0, 128)";

} // namespace

FrameAdvanced::FrameAdvanced(QWidget *parent) : QDialog(parent)
{
    // The form must exist first, since the lines below and setMode() use its widgets. The named
    // slots are connected at the end, so restoring the saved choices here does not trigger them.
    buildForm();
    const Prefs *prefs = GlobalPrefs;
    cbIndividually->setChecked(prefs ? prefs->frameIndividually : true);
    cbOutsideOnly->setChecked(prefs ? prefs->frameOutsideOnly : true);
    cbImageBounds->setChecked(prefs ? prefs->frameImageBounds : false);
    m_outlines.imageBounds = cbImageBounds->isChecked();
    setMode(prefs ? prefs->frameMode : 1);
    sbRepeatCount->setEnabled(false);
    sbStopAt->setEnabled(false);
    pbPause->setEnabled(false);
    pbStop->setEnabled(false);
    showCounter();
    // Buttons and check boxes use the arrow keys to move the focus. The filter sees these keys
    // before they do, which leaves room for using them to nudge the job.
    m_arrows = new ArrowKeyHandler(this);
    for (QWidget *w : std::initializer_list<QWidget *>{pbCFrame, pbFrame, pbOFrame, pbPause, pbStart, pbStop,
                                                        cbIndividually, cbOutsideOnly, cbImageBounds, cbContinuous,
                                                        cbRepeat, cbStopAt, pbResetCounter,
                                                        buttonBox->button(QDialogButtonBox::Close)})
        if (w)
            w->installEventFilter(m_arrows);
    // Connects each on_<object name>_<signal> slot, the dialog's own finished signal included.
    // Renaming an object in buildForm() without its slot breaks the connection.
    QMetaObject::connectSlotsByName(this);
    JobSequenceActive = true;
}

// Saves the framing choices however the dialog was closed, and turns the pending steps into undo
// history. The shapes already carry these changes, so nothing is applied again here.
FrameAdvanced::~FrameAdvanced()
{
    stopTimer0();
    if (Prefs *prefs = GlobalPrefs) {
        prefs->frameIndividually = cbIndividually->isChecked();
        prefs->frameOutsideOnly = cbOutsideOnly->isChecked();
        prefs->frameImageBounds = cbImageBounds->isChecked();
        prefs->frameMode = m_mode;
    }
    m_plan.reset();
    if (hasPendingSteps()) {
        // One Undo in the main window reverts the whole adjustment.
        UndoManager &u = undo();
        u.beginGroup();
        // The steps are added in the order they were applied: rotate, scale, move. release() gives
        // up ownership, so the unique_ptr does not delete a step the undo manager now holds.
        if (m_pendingRotate)
            u.addUndo(m_pendingRotate.release());
        if (m_pendingScale)
            u.addUndo(m_pendingScale.release());
        if (m_pendingMove)
            u.addUndo(m_pendingMove.release());
        u.endGroup();
    }
    m_outlines.clearOutlines();
    m_outlines.cylinderWarp.reset();
    JobSequenceActive = false;
}

// A manager set on the dialog takes precedence over the global one.
UndoManager &FrameAdvanced::undo() const
{
    return undoManager ? *undoManager : GlobalUndoManager;
}

void FrameAdvanced::buildForm()
{
    setObjectName(QStringLiteral("FrameAdvanced"));
    setWindowTitle(tr("Live Framing"));
    resize(516, 348);
    pbFrame = frameButton(this, "pbFrame", ":/res/icons/frame-all-128.png", tr("Bounds"),
                          tr("Trace a rectangle that surrounds the job"));
    pbFrame->setShortcut(QKeySequence(QStringLiteral("Alt+R")));
    pbOFrame = frameButton(this, "pbOFrame", ":/res/icons/circle-dashed-6-256.svg", tr("Hull"),
                           tr("Trace a rubber-band boundary that surrounds the job"));
    pbCFrame = frameButton(this, "pbCFrame", nullptr, tr("Contour"), tr("Trace the actual shapes in the job"));
    for (QPushButton *b : {pbFrame, pbOFrame, pbCFrame})
        b->setCheckable(true);
    cbIndividually = frameCheck(this, "cbIndividually", tr("Frame individually"),
                                tr("Frame individual shapes, instead of the job as a whole"));
    cbOutsideOnly = frameCheck(this, "cbOutsideOnly", tr("Outside shapes only"),
                               tr("When using Contour, only trace the outermost shapes"));
    cbImageBounds = frameCheck(this, "cbImageBounds", tr("Image bounds"),
                               tr("Frame bounds of image based on whitespace and transparency"));
    cbToolLayersOnly = frameCheck(this, "cbToolLayersOnly", tr("Tool layers only"), tr("Only frame tool layers"));
    pbStart = frameButton(this, "pbStart", ":/res/icons/play-128.png", tr("Start"),
                          tr("Start the job currently being framed"));
    pbStart->setShortcut(QKeySequence(QStringLiteral("F2")));
    pbStop = frameButton(this, "pbStop", ":/res/icons/stop-128.png", tr("Stop"), tr("Cancel execution of the job"));
    pbPause =
        frameButton(this, "pbPause", ":/res/icons/pause-128.png", tr("Pause"), tr("Pause / Resume the running job"));
    pbResetCounter = frameButton(this, "pbResetCounter", nullptr, tr("Reset Count"), tr("Reset repeat count"));
    cbContinuous = frameCheck(this, "cbContinuous", tr("Run Continuously"), tr("Run until stop or pause is pressed"));
    cbRepeat = frameCheck(this, "cbRepeat", tr("Repeat"), tr("Repeat job the specified number of times"));
    sbRepeatCount = frameSpin(this, "sbRepeatCount", tr("Job repeat count"));
    lblCount = new QLabel(tr("Count:"), this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setToolTip(tr("Current full job cycles that have occurred "));
    const QString stopAtTip =
        tr("When the count gets to this number, halt operation - Useful for externally triggered jobs");
    cbStopAt = frameCheck(this, "cbStopAt", tr("Stop At"), stopAtTip);
    sbStopAt = frameSpin(this, "sbStopAt", stopAtTip);
    lblModeStatus = new QLabel(tr("Mode Status Here"), this);
    lblModeStatus->setObjectName(QStringLiteral("lblModeStatus"));
    lblModeStatus->setAlignment(Qt::AlignCenter);
    QFont statusFont = lblModeStatus->font();
    statusFont.setBold(true);
    lblModeStatus->setFont(statusFont);
    lblRedLightStatus = new QLabel(tr("The red light did not start: the laser stayed busy."), this);
    lblRedLightStatus->setObjectName(QStringLiteral("lblRedLightStatus"));
    lblRedLightStatus->setAlignment(Qt::AlignCenter);
    lblRedLightStatus->setWordWrap(true);
    lblRedLightStatus->setFont(statusFont);
    lblRedLightStatus->hide();
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *modes = new QHBoxLayout;
    modes->addWidget(pbFrame);
    modes->addWidget(pbOFrame);
    modes->addWidget(pbCFrame);
    auto *options = new QGridLayout;
    options->addWidget(cbIndividually, 0, 0);
    options->addWidget(cbOutsideOnly, 0, 1);
    options->addWidget(cbImageBounds, 1, 0);
    options->addWidget(cbToolLayersOnly, 1, 1);
    auto *run = new QHBoxLayout;
    run->addWidget(pbStart);
    run->addWidget(pbPause);
    run->addWidget(pbStop);
    auto *repeat = new QGridLayout;
    repeat->addWidget(cbContinuous, 0, 0);
    repeat->addWidget(cbRepeat, 1, 0);
    repeat->addWidget(sbRepeatCount, 1, 1);
    repeat->addWidget(cbStopAt, 2, 0);
    repeat->addWidget(sbStopAt, 2, 1);
    repeat->addWidget(lblCount, 0, 2);
    repeat->addWidget(pbResetCounter, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(modes);
    layout->addLayout(options);
    layout->addLayout(run);
    layout->addLayout(repeat);
    layout->addWidget(lblModeStatus);
    layout->addWidget(lblRedLightStatus);
    layout->addWidget(buttonBox);
}

void FrameAdvanced::showCounter()
{
    lblCount->setText(tr("Count: %0", "job repeat count").arg(repeatCounter));
}

// Takes over a new set of shapes and records the scale and angle its outlines belong to, so that a
// later step can tell whether they are out of date.
void FrameAdvanced::setShapes(const QVector<Shape *> &shapes, const QSet<Shape *> &temporary)
{
    m_outlines.imageBounds = cbImageBounds->isChecked();
    m_outlines.setShapes(shapes, temporary, protocol, protocol ? protocol->profile : nullptr,
                         m_applyToShapes ? moveOffset : Point2());
    m_lastComputedScale = scale;
    m_lastComputedAngle = angle;
    // tick() compares pointers, and a new outline may sit at the same address as the old one.
    // Clearing this makes sure it is sent.
    m_lastSent = nullptr;
    selectOutline();
}

void FrameAdvanced::computeOutlines()
{
    m_outlines.imageBounds = cbImageBounds->isChecked();
    ProgressReporter::Options o;
    o.label = tr("Computing Inner/Outer shapes...");
    o.minimum = 0;
    o.maximum = 1000;
    o.minimumDurationMs = 100;
    o.minimumWidth = 300;
    o.cancellable = false;
    std::unique_ptr<ProgressReporter> progress = ProgressReporter::create(o);
    // Shapes moved by the pending steps carry the offset; without them only the sent outline moves.
    m_outlines.computeOutlines(m_applyToShapes ? moveOffset : Point2(), progress.get());
    m_lastComputedScale = scale;
    m_lastComputedAngle = angle;
    m_lastSent = nullptr;
    selectOutline();
}

// Points m_selected at the outline that fits the current mode and check boxes. It has to run again
// after each recompute, since the pointer refers to data held by m_outlines. Sending is left to
// the next idle tick.
void FrameAdvanced::selectOutline()
{
    FrameOutlines::Options o;
    o.mode = m_mode;
    o.individually = cbIndividually->isChecked();
    o.outsideOnly = cbOutsideOnly->isChecked();
    o.toolLayersOnly = cbToolLayersOnly->isChecked();
    m_selected = m_outlines.selectOutline(o);
}

// Without advanced controls the job does not run in here: startJob() just sets startRequested and
// closes.
void FrameAdvanced::configure(bool allowMove, bool allowScale, bool allowRotate, bool applyToShapes,
                              bool advancedControls)
{
    m_allowMove = allowMove;
    m_allowScale = allowScale;
    m_allowRotate = allowRotate;
    m_applyToShapes = applyToShapes;
    m_advanced = advancedControls;
    if (!advancedControls) {
        for (QWidget *w : std::initializer_list<QWidget *>{cbContinuous, cbRepeat, lblCount, sbRepeatCount,
                                                            pbResetCounter, cbStopAt, sbStopAt}) {
            // Disabling matters as well as hiding, because on_pbStart_clicked() ignores Stop At
            // when its box is disabled.
            w->setEnabled(false);
            w->hide();
        }
    }
}

// An interval of 0 fires whenever the event loop has nothing else to do. The check prevents a
// second timer, whose predecessor's id would be lost and could no longer be stopped.
void FrameAdvanced::startTimer0()
{
    if (!m_timerId)
        m_timerId = startTimer(0);
}

void FrameAdvanced::stopTimer0()
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
}

// Begins framing, and also resumes it after a job start that was given up. updateInfo() runs here
// because it works out m_baseOffset, which sendOutline() adds.
void FrameAdvanced::start()
{
    startTimer0();
    if (protocol)
        protocol->BeginRedLightPreview();
    updateInfo();
}

// Modes are 1 for bounds, 2 for hull and 3 for contour; any other number, such as one from the
// preferences, becomes 1.
void FrameAdvanced::setMode(int mode)
{
    if (mode < 1 || mode > 3)
        mode = 1;
    m_mode = mode;
    // A checkable button toggles itself when clicked, so clicking the active mode would switch it
    // off. Setting the three states here keeps exactly one down.
    pbFrame->setChecked(mode == 1);
    pbOFrame->setChecked(mode == 2);
    pbCFrame->setChecked(mode == 3);
    cbIndividually->setEnabled(mode != 3);
    cbOutsideOnly->setEnabled(mode == 3);
    selectOutline();
}

// Shows whether cylinder correction or a rotary is on, and sets the fixed shift of the outline.
// Cylinder correction wins: when it is on, the rotary is not looked at and the shift stays zero.
void FrameAdvanced::updateInfo()
{
    lblModeStatus->clear();
    lblModeStatus->setStyleSheet(QStringLiteral("background-color : rgba(0, 0, 0, 0)"));
    if (!protocol)
        return;
    // Cleared first, so that the early returns below leave no shift from a former setup.
    m_baseOffset = Point2();
    bool cylinder = false, convex = true;
    int axis = 0;
    float diameter = 50.0f, mirror = 100.0f;
    if (!protocol->GetCylinderCorrection(cylinder, axis, diameter, mirror, convex))
        cylinder = false;
    if (cylinder) {
        lblModeStatus->setText(tr("Cylinder Correction Enabled: Ø %1, Mirror Dist: %2, %3, %4",
                                  "Mirror Dist is short for Mirror Distance")
                                   .arg(frameLength(diameter), frameLength(mirror),
                                        axis == 0 ? tr("X axis") : tr("Y axis"),
                                        convex ? tr("Convex") : tr("Concave")));
        lblModeStatus->setStyleSheet(QLatin1String(GreenBackground));
        return;
    }
    bool rotary = false;
    int rotaryAxis = 1;
    float steps = 360.0f, rotaryDiameter = 50.0f;
    if (!protocol->GetRotarySettings(rotary, rotaryAxis, steps, rotaryDiameter) || !rotary)
        return;
    lblModeStatus->setText(tr("Rotary Enabled: Ø %1, %2 steps/rotation")
                               .arg(frameLength(rotaryDiameter), QString::number(double(steps), 'g', 6)));
    lblModeStatus->setStyleSheet(QLatin1String(GreenBackground));
    RotarySettings galvo{};
    if (!protocol->IsGalvo() || !protocol->GetGalvoRotarySettings(galvo))
        return;
    const DeviceProfile *profile = protocol->profile;
    const Point2 fieldCentre = profile ? Point2(profile->Width / 2.0f, profile->Height / 2.0f) : Point2();
    const int a = galvo.axis == 0 ? 0 : 1;
    const float centre = a == 0 ? fieldCentre.x : fieldCentre.y;
    // An output centre of exactly -1 means no shift. Otherwise the outline moves from the field
    // centre to the output centre: on a field 200 wide with an output centre of 120, the shift is
    // 120 - 100 = 20.
    const float shift = galvo.outputCenter == -1.0f ? 0.0f : galvo.outputCenter - centre;
    if (a == 0)
        m_baseOffset.x = shift;
    else
        m_baseOffset.y = shift;
}

// Needs a protocol, which both callers check. The move offset is added here, at sending time, so a
// plain move needs a resend but no new outlines.
void FrameAdvanced::sendOutline(const FrameOutlines::List &list)
{
    protocol->SetRedLightShapes(FrameOutlines::toContours(list, m_baseOffset + moveOffset), 0.0f, 0.0f, true);
}

void FrameAdvanced::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        tick();
    else
        QDialog::timerEvent(event);
}

// One round of the dialog's state machine. The order of the checks matters: the wait for the light
// comes first, then the connection, and only then framing or the running job.
void FrameAdvanced::tick()
{
    Protocol *p = protocol;
    if (!p)
        return;
    if (m_awaitingLightStop) {
        // The red light's stop ends on its own, in the protocol; the window goes on meanwhile.
        const bool busy = p->IsConnected() && p->IsBusy();
        if (busy && m_lightStopWait.elapsed() < redLightStopTimeoutMs)
            return;
        // Cleared before the message or the job start, so that neither leaves the dialog waiting
        // for a light that is no longer being stopped.
        m_awaitingLightStop = false;
        if (busy) {
            // No tick while the message is up; start() runs them again.
            stopTimer0();
            ShowWarningMessage(tr("Live Framing"),
                               tr("The red light did not stop within %1 seconds; framing resumes.")
                                   .arg(redLightStopTimeoutMs / 1000.0),
                               false, true, this);
            m_lastSent = nullptr;
            start();
            return;
        }
        startJob();
        return;
    }
    if (!p->IsConnected())
        return;
    const bool paused = p->MachineState();
    // The button text is touched only when the paused state changes, not on every pass of a timer
    // that fires constantly.
    if (paused != m_lastPaused) {
        pbPause->setText(paused ? tr("Resume") : tr("Pause"));
        m_lastPaused = paused;
    }
    if (!m_running) {
        if (p->ExternalStartActive()) {
            if (DebugLogging())
                qDebug() << "External start triggered (framing)";
            // An external start signal takes the same path as the button, with its door, Stop At
            // and connection checks.
            on_pbStart_clicked();
            return;
        }
        if (p->IsStopMarkInputActive()) {
            if (DebugLogging())
                qDebug() << "External stop triggered (framing)";
            close();
            return;
        }
        // The outline is sent once per change, while the call that keeps the light looping is made
        // on each idle tick.
        if (m_selected && m_selected != m_lastSent) {
            sendOutline(*m_selected);
            m_lastSent = m_selected;
        }
        p->StartRedLightLoop();
        // Framing is shown only while the light runs: a refused start traced nothing.
        lblRedLightStatus->setVisible(p->RedLightLoopRefused());
        return;
    }
    if (p->IsBusy()) {
        if (p->IsStopMarkInputActive()) {
            m_stopRequested = true;
            p->Stop();
            if (DebugLogging())
                qDebug() << "External stop triggered (framing)";
        }
        // Keeps the zero-interval timer from using a whole processor core while the job runs.
        QThread::msleep(1);
        return;
    }
    // A running job that is no longer busy counts as finished, whether it reached its end or was
    // stopped.
    finishRun();
}

// Either starts the next repeat and stays in the running state, or ends the sequence and returns
// to framing. A stopped run is neither counted nor repeated.
void FrameAdvanced::finishRun()
{
    Protocol *p = protocol;
    if (!m_stopRequested) {
        ++repeatCounter;
        showCounter();
        // The counter has already gone up, so a repeat count of 3 from zero gives three runs: 1
        // and 2 are below 3, 3 is not. Earlier counts are included: starting at 2 gives one run.
        const bool again = cbContinuous->isChecked()
                           || (cbRepeat->isChecked() && repeatCounter < sbRepeatCount->value());
        if (again) {
            // When the layer increments advance, the old plan no longer matches the layers and a
            // new one is built. Otherwise the same plan is cut again.
            if (host && host->advanceLayerIncrements()) {
                m_plan = std::make_unique<CutBuilder>();
                host->buildPlan(*m_plan);
                if (m_plan->cancelled) {
                    const bool show = m_plan->showRequested;
                    // If the new plan was cancelled, m_plan stays empty, the repeat below is
                    // skipped and the sequence ends as after a last run.
                    m_plan.reset();
                    if (show) {
                        accept();
                        return;
                    }
                }
            }
            if (m_plan && host) {
                host->generateCuts(*m_plan);
                return;
            }
        }
    }
    // Posted when the sequence ends, not after each repeat.
    PostLaserEvent(LE_JobCompleted);
    // Dropping the plan makes the next start build a new one, and the outlines are brought up to
    // date for the framing that follows.
    if (m_plan && host && host->planChangesAfterRun()) {
        m_plan.reset();
        computeOutlines();
    }
    if (DebugLogging())
        qDebug() << "Restarting frame";
    pbPause->setEnabled(false);
    pbStop->setEnabled(false);
    m_running = false;
    // A start signal latched during the job is cleared, not taken as a new start.
    p->ExternalStartActive();
    QThread::msleep(50);
    p->BeginRedLightPreview();
    QThread::msleep(50);
    // The preview has begun anew, so the outline has to be sent again although it may not have
    // changed.
    m_lastSent = nullptr;
}

// Checks whether a job may start, then stops the red light. If the device is still busy, the start
// is left to tick(); further presses during that wait do nothing.
void FrameAdvanced::on_pbStart_clicked()
{
    Protocol *p = protocol;
    if (!p || !p->IsConnected())
        return;
    if (p->DoorOpen()) {
        ShowWarningMessage(tr("Cannot start with door open"),
                           tr("Please close door / check the door switch and try again"), false, true, this);
        return;
    }
    if (m_running)
        return;
    // With Stop At set to 5, starts are ignored once the count has reached 5, until it is reset or
    // the limit raised.
    if (cbStopAt->isEnabled() && cbStopAt->isChecked() && repeatCounter >= sbStopAt->value()) {
        if (DebugLogging())
            qDebug() << "  Job start ignored because reached StopAt count";
        return;
    }
    if (m_awaitingLightStop)
        return;
    p->StopRedLightLoop();
    if (!p->IsConnected() || !p->IsBusy()) {
        startJob();
        return;
    }
    // The job starts from the timer once the red light has stopped: a device that stays busy
    // must not hold the window.
    m_awaitingLightStop = true;
    m_lightStopWait.start();
    startTimer0();
}

// Reached once the red light has stopped. The timer is halted first, so that no tick starts the
// light again while messages are open or the plan is being built.
void FrameAdvanced::startJob()
{
    Protocol *p = protocol;
    stopTimer0();
    if (!m_advanced) {
        startRequested = true;
        accept();
        return;
    }
    bool rotary = false;
    // With a rotary enabled the job is not run from this dialog; the flag tells the caller to run
    // it after closing.
    if (p->GetRotaryEnabled(rotary) && rotary) {
        startMainJobAfterClose = true;
        accept();
        return;
    }
    const DeviceProfile *profile = p->profile;
    bool confirm = false;
    if (profile && profile->GetBool("Checklist", confirm) && confirm && !profile->Checklist.isEmpty()
        && !ShowInfoMessage(tr("Confirm Start"), profile->Checklist, true, false, this))
        return;
    // A plan left from an earlier run is used again. It is dropped whenever the shapes move, or
    // when a run changes what would be planned.
    if (!m_plan) {
        m_plan = std::make_unique<CutBuilder>();
        if (host)
            host->buildPlan(*m_plan);
        if (m_plan->cancelled && m_plan->showRequested) {
            m_plan.reset();
            accept();
            return;
        }
    }
    // With no plan to run, framing resumes: start() brings back both the timer and the light.
    if (m_plan->cancelled || !host) {
        m_plan.reset();
        m_lastSent = nullptr;
        start();
        return;
    }
    if (DebugLogging())
        qDebug() << "Starting job";
    // Cleared for each job, or finishRun() would take this run for a stopped one and not count it.
    m_stopRequested = false;
    m_running = true;
    host->generateCuts(*m_plan);
    pbPause->setEnabled(true);
    pbStop->setEnabled(true);
    if (DebugLogging())
        qDebug() << "Job start ended";
    startTimer0();
    // Holds back the first tick, which takes a device that is not busy for a finished job.
    QThread::msleep(50);
}

// Pauses or resumes according to the machine's reported state rather than the button's text, which
// tick() updates afterwards. Resuming needs a closed door; pausing does not.
void FrameAdvanced::on_pbPause_clicked()
{
    Protocol *p = protocol;
    if (!p || !m_running)
        return;
    if (!p->MachineState()) {
        p->Pause();
        return;
    }
    if (p->DoorOpen())
        ShowWarningMessage(tr("Cannot resume with door open"),
                           tr("Please close door / check the door switch and try again"), false, true, this);
    else
        p->Resume();
}

void FrameAdvanced::on_pbStop_clicked()
{
    if (!protocol || !m_running)
        return;
    // This only asks for the stop. The return to framing happens in finishRun(), once the device
    // is no longer busy, and the flag keeps that run out of the count.
    m_stopRequested = true;
    protocol->Stop();
}

void FrameAdvanced::on_pbResetCounter_clicked()
{
    repeatCounter = 0;
    showCounter();
}

void FrameAdvanced::on_FrameAdvanced_finished(int)
{
    // A tick already due when the dialog closes would start the light again after this stop, with
    // no dialog left to end it: the head would trace until the program quits.
    stopTimer0();
    // A job that is still running is left alone; just the light is ended.
    if (!m_running && protocol)
        protocol->StopRedLightLoop();
}

void FrameAdvanced::on_pbFrame_clicked()
{
    setMode(1);
}

void FrameAdvanced::on_pbOFrame_clicked()
{
    setMode(2);
}

void FrameAdvanced::on_pbCFrame_clicked()
{
    setMode(3);
}

void FrameAdvanced::on_cbIndividually_stateChanged(int)
{
    selectOutline();
}

void FrameAdvanced::on_cbOutsideOnly_stateChanged(int)
{
    selectOutline();
}

void FrameAdvanced::on_cbToolLayersOnly_stateChanged(int)
{
    selectOutline();
}

void FrameAdvanced::on_cbRepeat_stateChanged(int)
{
    // Repeat and Stop At exclude each other. Unticking the other box runs its slot, which disables
    // its spin box; that slot ticks nothing, so the two do not call each other endlessly.
    if (cbRepeat->isChecked())
        cbStopAt->setChecked(false);
    sbRepeatCount->setEnabled(cbRepeat->isChecked());
}

void FrameAdvanced::on_cbStopAt_stateChanged(int)
{
    if (cbStopAt->isChecked())
        cbRepeat->setChecked(false);
    sbStopAt->setEnabled(cbStopAt->isChecked());
}

void FrameAdvanced::on_cbImageBounds_stateChanged(int arg1)
{
    if (!protocol)
        return;
    // The light gets a single point in place of the old outline while the new ones are computed,
    // which can take a while.
    sendOutline({Point2(0.0f, 0.0f)});
    m_lastSent = nullptr;
    m_outlines.imageBounds = arg1 != Qt::Unchecked;
    computeOutlines();
}

// Takes the shapes back to where they were before the adjustment. The steps are undone in the
// reverse of the order they were applied, each from the state it left behind.
void FrameAdvanced::dropPendingSteps()
{
    if (m_pendingMove)
        m_pendingMove->undo();
    if (m_pendingScale)
        m_pendingScale->undo();
    if (m_pendingRotate)
        m_pendingRotate->undo();
    m_pendingMove.reset();
    m_pendingScale.reset();
    m_pendingRotate.reset();
}

// Takes a move relative to the current offset, but a scale and angle that are totals. The shapes
// are put back and the totals applied from there, so repeated key presses do not pile up rounding
// errors. Returns false, with nothing changed, when the step is refused.
bool FrameAdvanced::applyTransformStep(Point2 moveStep, float newScale, float newAngle)
{
    if (!m_allowMove)
        return false;
    const Rect2 &b = m_outlines.unionBounds;
    const Point2 total = moveOffset + moveStep;
    const WorkArea &area = WorkArea::instance();
    // The whole offset is tested, not just the step: an outline at x = 10 already moved by -8
    // refuses a further -5, as 10 - 13 is below zero.
    if (b.x + total.x < 0.0f || b.right() + total.x > area.bedWidth || b.y + total.y < 0.0f
        || b.top() + total.y > area.bedHeight)
        return false;
    m_lastSent = nullptr;
    moveOffset = total;
    if (m_allowScale) {
        scale = newScale;
        // A scale below 0.1 goes back to full size: 0.12 less a step of 0.05 gives 0.07, which
        // becomes 1.0.
        if (scale < 0.1f)
            scale = 1.0f;
    }
    if (m_allowRotate)
        angle = newAngle;
    dropPendingSteps();
    // The shapes stay as they are in this case, and only the traced outline moves.
    if (!m_applyToShapes)
        return true;
    const QVector<Shape *> &tops = m_outlines.topLevelShapes;
    Rect2 box;
    bool first = true;
    for (Shape *s : tops) {
        const Rect2 r = s->boundingBox();
        if (first)
            box = r;
        else
            box.include(r);
        first = false;
    }
    // Measured after the pending steps were undone, so the centre does not wander from one key
    // press to the next. Rotation and scale share it, and the move comes last.
    const Point2 centre = box.center();
    if (angle != 0.0f)
        m_pendingRotate = std::make_unique<UndoRotateShapes>(tops, angle, centre);
    if (scale != 1.0f)
        m_pendingScale = std::make_unique<UndoScaleShapes>(tops, Point2(scale, scale), centre);
    if (moveOffset != Point2())
        m_pendingMove = std::make_unique<UndoMoveShapes>(tops, moveOffset);
    // The plan was built from the shapes' former positions.
    m_plan.reset();
    // A plain move is covered by the offset added in sendOutline(). Scale and angle change the
    // outline itself, and with cylinder correction so does the position.
    if (m_outlines.cylinderOn || scale != m_lastComputedScale || angle != m_lastComputedAngle)
        computeOutlines();
    return true;
}

void FrameAdvanced::keyPressEvent(QKeyEvent *event)
{
    const Prefs *prefs = GlobalPrefs;
    // Other modifiers are masked out, such as the keypad flag that some platforms set for arrow
    // keys, so the comparisons below still match.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    float nudge = prefs ? prefs->normalMoveIncrement : 5.0f;
    float scaleStep = 0.05f;
    // Read as radians, the turns are 15 degrees plain, 1 with Ctrl+Shift, 5 with Ctrl and 45 with
    // Shift.
    float turn = 0.2617994f;
    if (mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
        // The finest step, a tenth of the Ctrl step: 0.1 when no preferences are loaded.
        nudge = (prefs ? prefs->controlMoveIncrement : 1.0f) / 10.0f;
        scaleStep = 0.01f;
        turn = 0.0174533f;
    } else if (mods == Qt::ControlModifier) {
        nudge = prefs ? prefs->controlMoveIncrement : 1.0f;
        scaleStep = 0.025f;
        turn = 0.0872665f;
    } else if (mods == Qt::ShiftModifier) {
        nudge = prefs ? prefs->shiftMoveIncrement : 20.0f;
        scaleStep = 0.1f;
        turn = 0.7853982f;
    }
    // On a mirrored axis the step changes sign: with mirrorX set, Left adds to x instead of taking
    // from it.
    const float mx = (prefs && prefs->mirrorX) ? -1.0f : 1.0f;
    const float my = (prefs && prefs->mirrorY) ? -1.0f : 1.0f;
    const QString text = event->text();
    switch (event->key()) {
    case Qt::Key_Left:
        applyTransformStep(Point2(-nudge * mx, 0.0f), scale, angle);
        return;
    case Qt::Key_Right:
        applyTransformStep(Point2(nudge * mx, 0.0f), scale, angle);
        return;
    case Qt::Key_Up:
        applyTransformStep(Point2(0.0f, nudge * my), scale, angle);
        return;
    case Qt::Key_Down:
        applyTransformStep(Point2(0.0f, -nudge * my), scale, angle);
        return;
    case Qt::Key_PageUp:
        if (m_allowScale)
            applyTransformStep(Point2(), scale + scaleStep, angle);
        return;
    case Qt::Key_PageDown:
        if (m_allowScale)
            applyTransformStep(Point2(), scale - scaleStep, angle);
        return;
    default:
        break;
    }
    // Compared as text because Shift also selects the step size, and on many keyboards it turns
    // the comma into "<" and the full stop into ">".
    if (text == QLatin1String(",") || text == QLatin1String("<")) {
        if (m_allowRotate)
            applyTransformStep(Point2(), scale, angle - turn);
        return;
    }
    if (text == QLatin1String(".") || text == QLatin1String(">")) {
        if (m_allowRotate)
            applyTransformStep(Point2(), scale, angle + turn);
        return;
    }
    // Keys not used here go to QDialog, which closes the dialog on Escape.
    QDialog::keyPressEvent(event);
}
