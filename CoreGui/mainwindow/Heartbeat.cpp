#include "Heartbeat.h"

#include "Connection.h"
#include "DebugLog.h"
#include "JobButtons.h"
#include "MainWindowTr.h"
#include "Prefs.h"
#include "Protocol.h"
#include "ProtocolMessageQueue.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

constexpr int HelpDelayMs = 50;
constexpr qint64 ModalPostponeSeconds = 10;

} // namespace

Heartbeat::Heartbeat(Context context) : m_ctx(std::move(context))
{
}

qint64 Heartbeat::nowSeconds() const
{
    return m_ctx.nowMs ? m_ctx.nowMs() / 1000 : 0;
}

void Heartbeat::galvoPoll()
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    Heartbeat::Host *h = m_ctx.host;
    if (!p || !h)
        return;
    if (!m_ctx.triggersSuspended || !m_ctx.triggersSuspended()) {
        // Both are read every time: reading takes the latched input.
        const bool start = p->ExternalStartActive();
        const bool frame = p->ExternalFrameActive();
        // Under a dialog the request is dropped, never replayed later.
        if ((start || frame) && !h->modalActive()) {
            if (DebugLogging()) {
                if (start)
                    qDebug() << "External start triggered (main)";
                if (frame)
                    qDebug() << "External frame triggered (main)";
            }
            if (!h->cutSelected()) {
                if (!h->hasOutputLayer()) {
                    h->showHighlighted(tr("Start Marking triggered, but no layers set to output."));
                    return;
                }
            } else if (h->selectionEmpty()) {
                h->showHighlighted(tr("Start Marking triggered, but nothing selected."));
                return;
            }
            if (frame)
                h->frame();
            else
                h->start();
            return;
        }
    }
    if (p->MachineState() && m_ctx.buttons && m_ctx.buttons->pauseShown()) {
        if (p->DoorOpen())
            h->setStatusText(tr("Door opened - automatically paused."));
        m_ctx.buttons->showPause(false);
    }
}

void Heartbeat::statusTick()
{
    Heartbeat::Host *h = m_ctx.host;
    if (!h)
        return;
    if (m_ctx.toolReturnDue && m_ctx.toolReturnDue())
        h->selectTool(1);
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    if (!p) {
        h->setLaserState(0);
    } else {
        const bool busy = p->IsBusy();
        const bool connected = p->IsConnected();
        const float progress = p->JobProgress();
        const float elapsed = p->JobElapsedTime();
        const float remaining = p->JobRemainingTime();
        JobButtons *b = m_ctx.buttons;
        if (!connected) {
            h->setLaserState(0);
            if (b && !b->pauseShown())
                b->showPause(true);
        } else {
            if (!busy && b && !b->pauseShown())
                b->showPause(true);
            int state = busy ? 2 : 1;
            // A galvo head that reports neither time nor pause is framing only while a frame or the
            // red light of ours traces: a board busy on its own, or after a failed job or a light
            // that did not start, traces nothing.
            if (p->IsGalvo() && elapsed == -1.0f && !p->MachineState())
                state = busy ? (p->TracingAFrame() ? 3 : 2) : 1;
            h->setLaserState(state);
        }
        if (p->SupportsRotary())
            h->setRotarySwitchEnabled(connected || !p->RotaryNeedsConnection());
        h->showAdjustPage(busy && progress >= 0.0f && p->OverridesAvailable());
        h->setProgress(progress);
        h->setTimes(elapsed, remaining);
        drainMessages(p);
        // A controller that vanished is said where the user looks, with the way back.
        if (p->connection) {
            const QString lost = p->connection->TakeLossNotice();
            if (!lost.isEmpty()) {
                h->setStatusText(lost);
                if (p->HasConsole())
                    h->appendConsole(lost, true);
            }
        }
    }
    h->readCommands();
}

void Heartbeat::drainMessages(Protocol *p)
{
    if (!m_ctx.messages)
        return;
    Heartbeat::Host *h = m_ctx.host;
    // A G-code device without a console (Cubiio, a generic one without comms) shows its lines
    // in the status line, not in a console that is not offered.
    const bool console = p->HasConsole();
    for (const ProtocolMessage &m : m_ctx.messages->takeAll()) {
        // An empty status text clears the status line (a good connect); it is no console line.
        if (m.kind == -1 && m.text.isEmpty()) {
            h->setStatusText(QString());
            continue;
        }
        if (!console) {
            h->setStatusText(m.text);
            continue;
        }
        if (m.kind > 0 && !p->IsQuietError(m.text))
            h->raiseConsole();
        else if (m.kind == -1)
            h->setStatusText(m.text);
        // A problem said in the console and the status line is one line in the console.
        if (m.kind == -1 && m.text == m_lastConsoleError) {
            m_lastConsoleError.clear();
            continue;
        }
        m_lastConsoleError = m.kind > 0 ? m.text : QString();
        h->appendConsole(m.text, m.kind > 0);
        if (m_ctx.prefs && m_ctx.prefs->showAlarm2Helper && m.text == QLatin1String("ALARM:2"))
            h->schedule(HelpDelayMs, [h] { h->showAlarm2Help(); });
        else if (m_ctx.prefs && m_ctx.prefs->showConnectionLostHelper && !m_ctx.connectionLostText.isEmpty()
                 && m.text == m_ctx.connectionLostText)
            h->schedule(HelpDelayMs, [h] { h->showConnectionLostHelp(); });
    }
}
