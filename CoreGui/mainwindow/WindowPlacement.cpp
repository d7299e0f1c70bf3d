/*
 * Computes where a window goes at its first show and what to store of it at close, from plain
 * values and callbacks rather than widgets. Positions refer to the frame's corner and sizes to the
 * client area, in both directions. The screen checks give false while the screen is unknown.
 */
#include "WindowPlacement.h"

#include "Prefs.h"

WindowPlacement::Restore WindowPlacement::atFirstShow(const Prefs &prefs, bool shiftHeld,
                                                      const std::function<bool(QPoint)> &onScreen,
                                                      const std::function<QRect(QPoint)> &roomAt)
{
    Restore r;
    if (prefs.windowState.isEmpty() || shiftHeld)
        return r;
    if (!(prefs.windowSizeX > 0 && prefs.windowSizeY > 0))
        return r;
    r.restoreState = true;
    const QPoint pos(int(prefs.windowPosX), int(prefs.windowPosY));
    // Off screen, or with no onScreen given, only position and size are skipped; the state and the
    // maximized flag are still restored.
    if (onScreen && onScreen(pos)) {
        r.place = true;
        r.pos = pos;
        r.size = QSize(int(prefs.windowSizeX), int(prefs.windowSizeY));
        const QRect room = roomAt ? roomAt(pos) : QRect();
        if (room.isValid())
            r.size = r.size.boundedTo(room.size());
    }
    r.maximize = prefs.windowIsMaximized;
    return r;
}

WindowPlacement::Stored WindowPlacement::atClose(const QRect &frame, const QRect &client, const QRect &normal,
                                                 bool maximized, const QRect &room)
{
    // The normal rectangle lacks the frame, so the offset moves its corner out: frame (100,70) and
    // client (108,100) give (-8,-30), and normal (208,230) is stored as (200,200).
    const QPoint frameOffset = frame.topLeft() - client.topLeft();
    Stored s = maximized ? Stored{normal.topLeft() + frameOffset, normal.size()} : Stored{frame.topLeft(), client.size()};
    if (!room.isValid())
        return s;
    const QSize margins = frame.size() - client.size();
    // The room must hold the frame too, so its margins come off first; the floor of 1 keeps the
    // size positive in a tiny room.
    s.size = s.size.boundedTo(room.size() - margins).expandedTo(QSize(1, 1));
    const QSize outer = s.size + margins;
    // right() is the last pixel inside, hence the + 1: in a room 0 to 1919 an 800 wide frame
    // starts at 1120 at most. qMax comes last, so the left edge wins if the frame is too wide.
    s.pos.setX(qMax(room.left(), qMin(s.pos.x(), room.right() + 1 - outer.width())));
    s.pos.setY(qMax(room.top(), qMin(s.pos.y(), room.bottom() + 1 - outer.height())));
    return s;
}

QRect WindowPlacement::desktopRoom(const QList<QRect> &availableScreens)
{
    QRect room;
    // The result is the bounding rectangle, gaps between screens included. An empty list gives an
    // invalid one, with which atClose skips its limits.
    for (const QRect &r : availableScreens)
        room = room.united(r);
    return room;
}

bool WindowPlacement::widerThanScreen(bool screenKnown, int availableWidth, int minimumWidth)
{
    return screenKnown && availableWidth < minimumWidth;
}

bool WindowPlacement::tallerThanScreen(bool screenKnown, int screenHeight, int minimumHeight)
{
    // At a height of 768 a minimum of 718 still fits and 719 does not.
    return screenKnown && screenHeight - 50 < minimumHeight;
}
