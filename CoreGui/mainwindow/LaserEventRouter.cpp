/*
 * Passes each window event to the handler registered for its type and then to the docks, in that
 * order, so the docks get it after the window has reacted.
 */
#include "LaserEventRouter.h"

#include "LaserEvent.h"

#include <QObject>

bool LaserEventRouter::isWindowType(int type)
{
    switch (type) {
    case 1004:
    case 1029:
    case LE_CaptureReady:
    case LE_WorkAreaStored:
    case LE_WorkAreaReset:
        return false;
    default:
        return type >= LE_First && type <= LE_Last;
    }
}

void LaserEventRouter::setHandler(int type, Handler handler)
{
    m_handlers.insert(type, std::move(handler));
}

bool LaserEventRouter::dispatch(QEvent *event)
{
    const int type = int(event->type());
    if (!isWindowType(type))
        return false;
    const auto it = m_handlers.constFind(type);
    // A window type without a handler still goes on to the docks and still returns true.
    if (it != m_handlers.constEnd() && *it)
        (*it)(event);
    if ((type == LE_SelectionChanged || type == LE_ShapePropertiesChanged) && m_propertiesDock)
        m_propertiesDock->event(event);
    if (m_libraryDock)
        m_libraryDock->event(event);
    return true;
}
