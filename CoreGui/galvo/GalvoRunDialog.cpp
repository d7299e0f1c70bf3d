/*
 * Shared run control for dialogs that send a sequence of jobs to a galvo. beginRun starts a fast
 * timer whose ticks call runStep, and endRun stops it; runState is nonzero while a run is on.
 * Pause and Stop clicks mostly just set flags, which superviseRunningJob and takePendingStop act
 * on during a later step. A second, slower timer runs from the first show and turns the machine's
 * inputs into button clicks.
 */
#include "GalvoRunDialog.h"

#include "MessageBoxes.h"
#include "Protocol.h"

#include <QBoxLayout>
#include <QDebug>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

namespace {

QPushButton *runButton(QWidget *parent, const char *name, const QString &text, const QString &icon)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(QIcon(icon));
    // In a dialog, Enter could otherwise press one of these while the user is typing in a field.
    b->setAutoDefault(false);
    return b;
}

} // namespace

GalvoRunDialog::GalvoRunDialog(QWidget *parent) : QDialog(parent) {}

GalvoRunDialog::~GalvoRunDialog()
{
    if (runTimerId)
        killTimer(runTimerId);
    if (inputTimerId)
        killTimer(inputTimerId);
    if (runState != 0) {
        // Nothing follows the run's job any more: the machine must not mark on unattended.
        if (protocol)
            protocol->Stop();
        // A dialog gone mid-run must not leave later jobs without their end signals.
        JobSequenceActive = false;
    }
}

void GalvoRunDialog::addRunButtons(QBoxLayout *row, const QString &frameIcon)
{
    pbFrame = runButton(this, "pbFrame", tr("Frame"), frameIcon);
    pbStart = runButton(this, "pbStart", tr("Start"), QStringLiteral(":/res/icons/play-128.png"));
    pbStart->setShortcut(QKeySequence(Qt::Key_F2));
    pbPause = runButton(this, "pbPause", tr("Pause"), QStringLiteral(":/res/icons/pause-128.png"));
    pbStop = runButton(this, "pbStop", tr("Stop"), QStringLiteral(":/res/icons/stop-128.png"));
    for (QPushButton *b : {pbFrame, pbStart, pbPause, pbStop})
        row->addWidget(b);
}

void GalvoRunDialog::addStatusLabel(QBoxLayout *layout)
{
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(lblStatus);
}

void GalvoRunDialog::addCloseButton(QBoxLayout *layout)
{
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);
}

void GalvoRunDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog hidden and shown again must not set up twice or start a second input timer.
    if (!firstShow)
        return;
    firstShow = false;
    firstShown();
    inputTimerId = startTimer(50, Qt::CoarseTimer);
}

// Esc and the window's close button end up here too, so disabling Close in beginRun would not be
// enough.
void GalvoRunDialog::reject()
{
    // Closing mid-run would leave the axis and the job-sequence flag where the run had them.
    if (runState != 0)
        return;
    QDialog::reject();
}

// True means refused, with the user already told. Without a protocol it returns false, so callers
// check for that themselves.
bool GalvoRunDialog::refuseWithDoorOpen()
{
    if (!protocol || !protocol->DoorOpen())
        return false;
    ShowCriticalMessage(tr("Cannot start with door open"),
                        tr("Please close door / check the door switch and try again"), false, true, this);
    return true;
}

bool GalvoRunDialog::resumeMachine()
{
    if (!protocol->MachineState())
        return true;
    if (!protocol->Resume())
        return false;
    // Gives the machine up to 250 ms to leave the paused state; superviseRunningJob would
    // otherwise see it still set and mark the run paused again. This blocks the window, and true
    // comes back even when the time runs out.
    QElapsedTimer wait;
    wait.start();
    while (protocol->MachineState() && wait.elapsed() < 250)
        QThread::msleep(10);
    return true;
}

void GalvoRunDialog::setPauseText(bool pausedNow)
{
    pbPause->setText(pausedNow ? tr("Resume") : tr("Pause"));
}

void GalvoRunDialog::markPaused()
{
    pauseRequested = false;
    paused = true;
    setPauseText(true);
    onPaused();
}

bool GalvoRunDialog::machineMoving()
{
    return !protocol->ExternalAxisReady() || protocol->IsBusy();
}

void GalvoRunDialog::pauseMachine()
{
    if (protocol->Pause())
        markPaused();
    else
        qDebug() << "pause request failed";
}

void GalvoRunDialog::on_pbPause_clicked()
{
    if (runState == 0 || !protocol)
        return;
    if (!paused) {
        // Only a request: superviseRunningJob sends the pause, and the button keeps its text until
        // the machine accepts.
        pauseRequested = true;
        return;
    }
    if (refuseWithDoorOpen())
        return;
    if (!resumeMachine())
        return;
    onResumed();
    paused = false;
    setPauseText(false);
}

void GalvoRunDialog::on_pbStop_clicked()
{
    onStopPressed();
    // A paused run is stopped right here. If the machine refuses, the pending flag lets
    // superviseRunningJob try again on later ticks.
    if (paused && protocol) {
        if (protocol->Stop())
            runState = 0;
        else
            stopPending = true;
        paused = false;
        setPauseText(false);
        return;
    }
    stopPending = true;
}

// first must not be 0, which means idle. Each run needs its endRun before the next beginRun, or
// the id of the old timer is lost and it keeps ticking.
void GalvoRunDialog::beginRun(int first)
{
    // Stop pressed while idle leaves its flag set, which would end this run at its first check.
    stopPending = pauseRequested = false;
    // The end of an earlier run, a failure it may tell, is not this run's.
    lblStatus->clear();
    runTimerId = startTimer(1, Qt::CoarseTimer);
    runState = first;
    if (QPushButton *close = buttonBox->button(QDialogButtonBox::Close))
        close->setEnabled(false);
}

void GalvoRunDialog::endRun()
{
    if (QPushButton *close = buttonBox->button(QDialogButtonBox::Close))
        close->setEnabled(true);
    if (runTimerId) {
        killTimer(runTimerId);
        runTimerId = 0;
    }
    pauseRequested = false;
    // endStatus is used once: a run that ends without one leaves the label empty.
    lblStatus->setText(endStatus);
    endStatus.clear();
    pbStart->setEnabled(true);
    JobSequenceActive = false;
}

// Uses up the request, so one press ends one run. It serves the moments when no job is running and
// superviseRunningJob returns false.
bool GalvoRunDialog::takePendingStop()
{
    if (!stopPending)
        return false;
    stopPending = false;
    runState = 0;
    return true;
}

bool GalvoRunDialog::endOnFailedJob(const QString &status)
{
    // Marking on after a job the machine did not finish would add to a part already spoilt.
    if (!jobStarted || !protocol->LastJobFailed())
        return false;
    onStopPressed();
    endStatus = status;
    runState = 0;
    return true;
}

bool GalvoRunDialog::superviseRunningJob()
{
    // True keeps the run waiting on the current job, false lets it go on. A paused run counts as
    // running even if the machine no longer reports busy, or the next job would start during the
    // pause.
    if (!protocol->IsBusy() && !paused)
        return false;
    if (pauseRequested) {
        pauseMachine();
    } else if (stopPending) {
        if (protocol->Stop()) {
            stopPending = false;
            runState = 0;
        } else {
            // The flag stays set, so the next tick asks again.
            qDebug() << "stop request failed";
        }
    } else if (!paused && protocol->MachineState()) {
        // The machine was paused other than through this dialog; the button has to offer Resume
        // all the same.
        markPaused();
    }
    return true;
}

void GalvoRunDialog::pollRunInputs()
{
    QPushButton *pressed = nullptr;
    // One input per poll, with stop first: while it is active and its button enabled, start and
    // frame are ignored. Disabled buttons block their inputs just as they block the mouse.
    if (protocol->IsStopMarkInputActive() && pbStop->isEnabled())
        pressed = pbStop;
    else if (protocol->ExternalFrameActive() && pbFrame->isEnabled())
        pressed = pbFrame;
    else if (protocol->ExternalStartActive() && pbStart->isEnabled())
        pressed = pbStart;
    if (!pressed)
        return;
    QPointer<QPushButton> button(pressed);
    // Queued, so that a click handler opening a message box does not run inside timerEvent.
    QTimer::singleShot(0, pressed, [button] {
        if (button)
            button->click();
    });
}

void GalvoRunDialog::timerEvent(QTimerEvent *event)
{
    // An idle dialog has a runTimerId of 0, which matches no running timer.
    if (event->timerId() == runTimerId) {
        runStep();
        return;
    }
    if (event->timerId() != inputTimerId || !protocol)
        return;
    pollRunInputs();
}
