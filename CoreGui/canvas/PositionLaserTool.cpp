#include "PositionLaserTool.h"

#include "CanvasHost.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "Snapping.h"
#include "WorkArea.h"

PositionLaserTool::PositionLaserTool(EditWindow *canvas) : UITool(canvas)
{
    setArrowCursor();
    m_retry.setInterval(RetryEveryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] { retryPending(); });
}

void PositionLaserTool::mouseDown(Point2 world)
{
    m_retry.stop();
    buttonDown = true;
    target = world;
    refresh();
}

void PositionLaserTool::mouseMove(Point2 world)
{
    target = world;
    refresh();
}

void PositionLaserTool::refresh()
{
    if (!buttonDown)
        return;
    if (!KeyboardModifiers::ctrlHeld())
        SnapPointWithPrefs(viewState(), target, nullptr, -1, -1, nullptr, 0, false, canvasPrefs());
    // The head only goes where the bed is: compared held to it, a drag past the edge does not
    // resend the same edge point on every move.
    target = WorkArea::instance().clamp(target);
    // A move only when the snapped target changed: a held press sends one.
    // A move the machine did not take (still busy with the last one) is tried again on the next
    // update, so the head still ends where the pointer is let go.
    offerTarget();
    repaintRequested = true;
    SendLaserEvent(LE_Repaint);
}

bool PositionLaserTool::offerTarget()
{
    if (target.x == lastSent.x && target.y == lastSent.y)
        return true;
    if (!canvas || !canvas->host() || !canvas->host()->moveLaserTo(target))
        return false;
    lastSent = target;
    return true;
}

void PositionLaserTool::mouseUp(Point2 world)
{
    mouseMove(world);
    buttonDown = false;
    // Let go while the machine was still on the move before: no later update would offer the
    // last target again, and the head would stop short of where the pointer was let go.
    if (target.x != lastSent.x || target.y != lastSent.y) {
        m_releasedAt.start();
        m_retry.start();
    }
}

void PositionLaserTool::retryPending()
{
    if (buttonDown || offerTarget() || m_releasedAt.elapsed() > RetryForMs)
        m_retry.stop();
}
