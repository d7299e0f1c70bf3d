#include "JobButtons.h"

#include "DebugLog.h"
#include "DeviceProfile.h"
#include "JobRoad.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "Protocol.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

namespace {

// The controller may need a moment before it reports the pause or the resume; it is asked again
// in steps, so a machine that reports it at once (a galvo board) frees the window at once.
constexpr int ConfirmWaitMs = 100;
constexpr int ConfirmStepMs = 10;
constexpr int StopPollMs = 10;

void noDeviceFound(QWidget *parent)
{
    ShowCriticalMessage(tr("No device found"), tr("The laser does not appear to be connected to your computer"),
                        false, true, parent);
}

} // namespace

JobButtons::JobButtons(Context context) : m_ctx(std::move(context))
{
}

bool JobButtons::monitorGuard() const
{
    if (!m_ctx.monitorAsleep || !m_ctx.monitorAsleep() || !m_ctx.prefs || !m_ctx.prefs->ignoreStartIfMonitorOff)
        return false;
    if (DebugLogging())
        qDebug() << "Ignoring start button - monitor is off";
    return true;
}

void JobButtons::wait(int ms) const
{
    if (m_ctx.sleep)
        m_ctx.sleep(ms);
}

void JobButtons::showPause(bool pause)
{
    m_pauseShown = pause;
    if (m_ctx.host)
        m_ctx.host->setPauseText(pause ? tr("Pause") : tr("Resume"));
}

bool JobButtons::refusedWhileBusy(const QString &what)
{
    Protocol *p = protocol();
    if (!p || !p->IsBusy())
        return false;
    if (m_ctx.host) {
        // Refused, the command still was the user's last word: nothing held back goes after it.
        m_ctx.host->workHandedOver(what);
        // A machine that is not there reads busy too: it is said missing, as when it was found so.
        const QString missing = p->MissingMachineText();
        m_ctx.host->setStatusText(
            !missing.isEmpty()
                ? missing
                : tr("The machine is busy and did not take this command: wait until it is done, or press Stop"));
    }
    return true;
}

bool JobButtons::start()
{
    if (monitorGuard() || !m_ctx.host)
        return false;
    Protocol *p = protocol();
    DeviceProfile *profile = device();
    if (!p) {
        if (profile && profile->connectionKind == 0 && m_ctx.serialPortText
            && m_ctx.serialPortText() == QLatin1String("(Choose)"))
            ShowWarningMessage(tr("No communication port chosen"),
                               tr("Please choose a communication port to connect to\nin the drop down that says "
                                  "'(Choose)' in the Laser window."),
                               false, true, m_ctx.parent);
        return false;
    }
    // As the user presses it: a question or a refusal below runs the event loop, where a target
    // held back from before would go first.
    m_ctx.host->workHandedOver(tr("a job"));
    if (refusedWhileBusy(tr("a job")))
        return false;
    bool frameRequired = p->IsGalvo();
    if (profile)
        profile->GetBool("RequireFrameBeforeStart", frameRequired);
    bool rotary = false;
    if (p->IsGalvo() && !p->GetRotaryEnabled(rotary))
        rotary = false;
    if (frameRequired && !rotary) {
        m_ctx.host->frame();
        return false;
    }
    if (p->DoorOpen()) {
        ShowCriticalMessage(tr("Cannot start with door open"),
                            tr("Please close door / check the door switch and try again"), false, true, m_ctx.parent);
        return false;
    }
    return m_ctx.host->startJobChecked();
}

void JobButtons::pauseResume()
{
    if (DebugLogging())
        qDebug() << "Pause clicked";
    Protocol *p = protocol();
    if (!p)
        return;
    // A pause or a resume is the user's word on what the machine does now.
    if (m_ctx.host)
        m_ctx.host->workHandedOver(m_pauseShown ? tr("Pause") : tr("Resume"));
    if (!p->MachineState()) {
        // A pause always reaches the machine: a sleeping display or a busy link must not keep
        // the laser running.
        p->Pause();
        if (confirmed(p, true))
            showPause(false);
        return;
    }
    if (monitorGuard() || !p->CanSend())
        return;
    if (p->IsGalvo() && p->DoorOpen()) {
        ShowCriticalMessage(tr("Cannot resume with door open"),
                            tr("Please close door / check the door switch and try again"), false, true, m_ctx.parent);
        return;
    }
    if (m_ctx.host)
        m_ctx.host->clearStatusText();
    p->Resume();
    if (confirmed(p, false))
        showPause(true);
}

bool JobButtons::confirmed(Protocol *p, bool paused) const
{
    // A Stop clicked meanwhile waits for this: the whole wait held it for 100 ms. A machine whose
    // answer itself takes that long is asked once, as before.
    QElapsedTimer asked;
    asked.start();
    for (int waited = 0;; waited += ConfirmStepMs) {
        if (p->MachineState() == paused)
            return true;
        if (waited >= ConfirmWaitMs || asked.elapsed() >= ConfirmWaitMs)
            return false;
        wait(ConfirmStepMs);
    }
}

void JobButtons::stop()
{
    if (DebugLogging())
        qDebug() << "Stop clicked";
    Protocol *p = protocol();
    // Stop always reaches the machine while a device is active.
    if (!p)
        return;
    if (!m_pauseShown)
        showPause(true);
    if (m_ctx.host)
        m_ctx.host->workHandedOver(tr("Stop"));
    p->Stop();
}

bool JobButtons::jobRunning() const
{
    Protocol *p = protocol();
    // A board that is not there reports busy without running anything, and so does one busy with
    // nothing of ours.
    return p && p->IsConnected() && p->BusyWithAJob();
}

bool JobButtons::stopBeforeRelease(int waitMs)
{
    if (!jobRunning())
        return true;
    stop();
    Protocol *p = protocol();
    QElapsedTimer waited;
    waited.start();
    while (p->IsBusy() && p->IsConnected()) {
        if (waited.elapsed() >= waitMs)
            return false;
        wait(StopPollMs);
    }
    return true;
}

bool JobButtons::send()
{
    // Before the checklist is asked, as for Start.
    if (m_ctx.host)
        m_ctx.host->workHandedOver(tr("a job"));
    DeviceProfile *profile = device();
    bool checklist = false;
    if (profile && profile->GetBool("Checklist", checklist) && checklist && !profile->Checklist.isEmpty()
        && !ShowInfoMessage(tr("Confirm Start"), profile->Checklist, true, false, m_ctx.parent))
        return false;
    Protocol *p = protocol();
    if (!p || !m_ctx.host)
        return false;
    if (!p->CanSend() && !p->ConnectionAvailable()) {
        noDeviceFound(m_ctx.parent);
        return false;
    }
    m_ctx.host->applyRotaryState();
    return m_ctx.host->runJob(JobRoad::Mode_Send);
}

bool JobButtons::save()
{
    return m_ctx.host && m_ctx.host->runJob(JobRoad::Mode_Save);
}

void JobButtons::run()
{
    Protocol *p = protocol();
    if (!p || p->IsBusy() || !m_ctx.host)
        return;
    if (!p->CanSend() && !p->ConnectionAvailable()) {
        noDeviceFound(m_ctx.parent);
        return;
    }
    m_ctx.host->releaseFire();
    m_ctx.host->sendMachineFile();
}

void JobButtons::startAction(bool startVisible)
{
    if (startVisible)
        start();
}

void JobButtons::f1()
{
    Protocol *p = protocol();
    if (!m_ctx.host)
        return;
    if (p && p->IsGalvo())
        m_ctx.host->advancedFrame();
    else
        m_ctx.host->contextHelp();
}

void JobButtons::f2()
{
    Protocol *p = protocol();
    if (p && p->IsGalvo())
        start();
}

void JobButtons::f3()
{
    if (m_ctx.host)
        m_ctx.host->deviceSettings();
}

void JobButtons::f4()
{
    Protocol *p = protocol();
    if (p && p->IsGalvo() && m_ctx.host)
        m_ctx.host->contextHelp();
}
