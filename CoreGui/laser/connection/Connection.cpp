/*
 * Rests the full time, then reports that input may be waiting.
 */
#include "Connection.h"

#include <QThread>

bool Connection::WaitForInput(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
    return true;
}
