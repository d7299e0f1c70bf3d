#pragma once

#include <QHash>
#include <QPointer>

#include <functional>

class QEvent;
class QObject;

// Turns a LaserEvent type into the window's reaction, then hands the handled event on to the
// material library dock (and the selection events to the shape-properties dock). Types without
// a handler go back to the caller untouched.
class LaserEventRouter
{
public:
    using Handler = std::function<void(QEvent *)>;

    // Whether the window reacts to the type at all: 1001 to 1034 apart from the unused 1004 and
    // 1029 and the capture and work-area types 1023, 1030 and 1031.
    static bool isWindowType(int type);

    void setHandler(int type, Handler handler);
    void setLibraryDock(QObject *dock) { m_libraryDock = dock; }
    void setPropertiesDock(QObject *dock) { m_propertiesDock = dock; }
    QObject *libraryDock() const { return m_libraryDock; }
    QObject *propertiesDock() const { return m_propertiesDock; }

    // False when the type is not the window's.
    bool dispatch(QEvent *event);

private:
    QHash<int, Handler> m_handlers;
    QPointer<QObject> m_libraryDock;
    QPointer<QObject> m_propertiesDock;
};
