#include "CanvasLaserMoves.h"

#include "MainWindowTr.h"
#include "Protocol.h"

CanvasLaserMoves::CanvasLaserMoves(Context context, QObject *parent) : QObject(parent), m_ctx(std::move(context))
{
    m_timer.setInterval(RetryEveryMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

bool CanvasLaserMoves::offer(Point2 target)
{
    m_waiting = false;
    if (send(target)) {
        moveWentOut();
        return true;
    }
    if (ownMoveRunning()) {
        m_waiting = true;
        m_target = target;
        m_waitingSince.start();
        m_timer.start();
        return false;
    }
    dropRefused();
    return false;
}

bool CanvasLaserMoves::send(Point2 target)
{
    if (!m_ctx.moveTo)
        return false;
    // The move is the user's command too: heard back, it is no other work.
    m_sending = true;
    const bool taken = m_ctx.moveTo(target);
    m_sending = false;
    return taken;
}

void CanvasLaserMoves::otherWorkStarted(const QString &what)
{
    if (m_sending)
        return;
    m_ownMove = false;
    if (m_waiting)
        drop(trMain("The laser was not moved to the last point: %1 came first").arg(what));
}

void CanvasLaserMoves::forget()
{
    m_ownMove = false;
    m_waiting = false;
    m_timer.stop();
}

void CanvasLaserMoves::moveWentOut()
{
    m_ownMove = true;
    m_sawBusy = false;
    m_ownMoveSince.start();
    m_timer.start();
}

bool CanvasLaserMoves::ownMoveRunning()
{
    Protocol *p = protocol();
    if (!m_ownMove || !p || !p->IsConnected())
        return m_ownMove = false;
    if (p->IsBusy())
        m_sawBusy = true;
    else if (m_sawBusy || m_ownMoveSince.elapsed() > UnseenMoveMs)
        m_ownMove = false;
    return m_ownMove;
}

void CanvasLaserMoves::tick()
{
    const bool running = ownMoveRunning();
    if (!m_waiting) {
        if (!running)
            m_timer.stop();
        return;
    }
    if (m_waitingSince.elapsed() > WaitForMs) {
        drop(trMain("The machine did not finish the move before: the laser stays where it is"));
        return;
    }
    Protocol *p = protocol();
    if (running && p->IsBusy())
        return;
    const Point2 target = m_target;
    m_waiting = false;
    if (send(target)) {
        moveWentOut();
        return;
    }
    if (ownMoveRunning()) {
        m_waiting = true;
        return;
    }
    dropRefused();
}

void CanvasLaserMoves::drop(const QString &why)
{
    m_waiting = false;
    if (!m_ownMove)
        m_timer.stop();
    if (m_ctx.setStatusText)
        m_ctx.setStatusText(why);
}

void CanvasLaserMoves::dropRefused()
{
    Protocol *p = protocol();
    if (p && p->IsConnected() && p->IsBusy())
        drop(trMain("The machine is busy and did not take the move: the laser stays where it is"));
    else
        drop(trMain("The machine did not take the move: the laser stays where it is"));
}
