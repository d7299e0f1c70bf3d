#include "WindowPlacement.h"

#include "Prefs.h"

WindowPlacement::Restore WindowPlacement::atFirstShow(const Prefs &prefs, bool shiftHeld,
                                                      const std::function<bool(QPoint)> &onScreen)
{
    Restore r;
    if (prefs.windowState.isEmpty() || shiftHeld)
        return r;
    if (!(prefs.windowSizeX > 0 && prefs.windowSizeY > 0))
        return r;
    r.restoreState = true;
    const QPoint pos(int(prefs.windowPosX), int(prefs.windowPosY));
    if (onScreen && onScreen(pos)) {
        r.place = true;
        r.pos = pos;
        r.size = QSize(int(prefs.windowSizeX), int(prefs.windowSizeY));
    }
    r.maximize = prefs.windowIsMaximized;
    return r;
}

WindowPlacement::Stored WindowPlacement::atClose(const QRect &frame, const QRect &client, const QRect &normal,
                                                 bool maximized)
{
    const QPoint frameOffset = frame.topLeft() - client.topLeft();
    if (maximized)
        return {normal.topLeft() + frameOffset, normal.size()};
    return {frame.topLeft(), client.size()};
}

bool WindowPlacement::tallerThanScreen(bool screenKnown, int screenHeight, int minimumHeight)
{
    return screenKnown && screenHeight - 50 < minimumHeight;
}
