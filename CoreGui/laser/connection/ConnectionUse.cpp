/*
 * Keeps the user count on the connection itself, so that separate guards share it and just the
 * step from 0 to 1 opens and waits.
 */
#include "ConnectionUse.h"

#include "Connection.h"
#include "SystemPower.h"

#include <QThread>

ConnectionUse::ConnectionUse(Connection *c, int openArgument, int openDelayMs) : connection(c)
{
    if (!connection)
        return;
    if (connection->useCount == 0) {
        HoldTimerResolution(true);
        connection->Open(openArgument);
        if (connection->IsOpen() && openDelayMs > 0)
            QThread::msleep(ulong(openDelayMs));
    }
    // Counted even when opening failed, so that the destructor stays balanced.
    ++connection->useCount;
}

ConnectionUse::~ConnectionUse()
{
    if (!connection)
        return;
    // With two nested guards the count goes 2, 1, 0, and only the last step drains and closes.
    if (--connection->useCount > 0)
        return;
    connection->useCount = 0;
    connection->Drain(2000);
    QThread::msleep(10);
    connection->CloseAfterDrain();
    HoldTimerResolution(false);
}
