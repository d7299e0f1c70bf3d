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
}

void PositionLaserTool::mouseDown(Point2 world)
{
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
    // A move only when the snapped target changed: a held press sends one. A target the machine
    // did not take is the window's to keep waiting or to drop, never offered again from here:
    // offered again, it went out after whatever the machine was busy with.
    if (target.x != lastSent.x || target.y != lastSent.y) {
        if (canvas && canvas->host())
            canvas->host()->moveLaserTo(target);
        lastSent = target;
    }
    repaintRequested = true;
    SendLaserEvent(LE_Repaint);
}

void PositionLaserTool::mouseUp(Point2 world)
{
    mouseMove(world);
    buttonDown = false;
}
