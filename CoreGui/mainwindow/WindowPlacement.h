#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class Prefs;

// Where the main window opens and what it stores when it closes: the stored position is the
// frame's top-left corner and the size the client area's; the window opens with its frame at that
// corner and its client area at that size.
class WindowPlacement
{
public:
    struct Restore
    {
        bool restoreState = false;   // the dock and tool bar layout
        bool place = false;          // move to pos and resize to size
        QPoint pos;
        QSize size;
        bool maximize = false;
    };

    // Shift held at the first show starts with the default geometry and layout; a position
    // that no screen holds keeps the default position but the layout and maximized state.
    // roomAt gives the room of the desktop (see desktopRoom): a stored size larger than it (kept
    // by an earlier run) opens at the desktop's size.
    static Restore atFirstShow(const Prefs &prefs, bool shiftHeld, const std::function<bool(QPoint)> &onScreen,
                               const std::function<QRect(QPoint)> &roomAt = {});

    struct Stored
    {
        QPoint pos;
        QSize size;
    };
    // frame and client are the window's current frame and client geometry; normal its client
    // geometry when not maximized. A maximized window stores its normal place. With a room (the
    // desktop's, see desktopRoom) the stored frame fits in it: a window that grew past the desktop
    // would otherwise open that large at every start.
    static Stored atClose(const QRect &frame, const QRect &client, const QRect &normal, bool maximized,
                          const QRect &room = QRect());

    // The room a stored place is kept in: the rectangle that holds the available area of every
    // screen, so a window laid across two screens keeps its place and size.
    static QRect desktopRoom(const QList<QRect> &availableScreens);

    // The window does not fit: the screen's height minus 50 is below its minimum height.
    static bool tallerThanScreen(bool screenKnown, int screenHeight, int minimumHeight);
    // The window's least width is more than the room of its screen.
    static bool widerThanScreen(bool screenKnown, int availableWidth, int minimumWidth);
};
