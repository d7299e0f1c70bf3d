/*
 * Passes bytes between the caller and a NetworkThread through two rings, so Write and the reads
 * never touch a socket. The worker receives host and RemotePort when OpenPort creates it, so
 * SetPorts and SetHost must come first. Close stops the worker before it clears the rings.
 */
#include "Connection_TCP.h"

#include "NetworkThread.h"

#include <QDebug>
#include <QElapsedTimer>

Connection_TCP::Connection_TCP(QObject *parent) : Connection(parent) {}

Connection_TCP::~Connection_TCP()
{
    Close();
}

void Connection_TCP::SetPorts(int first, int second)
{
    // Cut to 16 bits: 65536 would be stored as 0.
    LocalPort = quint16(first);
    RemotePort = quint16(second);
}

void Connection_TCP::SetHost(const QString &address)
{
    // Ends only the worker; unlike Close, this leaves the bytes in both rings.
    stopThread();
    host = QHostAddress(address);
    if (LocalPort == 0)
        qWarning() << "Connection failed - ports not set";
}

bool Connection_TCP::IsOpen()
{
    return thread && thread->connected.load();
}

void Connection_TCP::OpenPort()
{
    if (thread)
        return;
    thread.reset(new NetworkThread(host, RemotePort, &input, &output));
    thread->start(QThread::HighPriority);
}

bool Connection_TCP::Open(int timeoutMs)
{
    OpenPort();
    QElapsedTimer timer;
    timer.start();
    // Running out of time does not stop the worker, so IsOpen may still turn true later.
    while (!IsOpen() && timer.elapsed() < timeoutMs)
        QThread::msleep(15);
    return IsOpen();
}

// The worker's waits are bounded (the longest is its 1500 ms connect wait), so it ends on
// its own; it is never terminated.
void Connection_TCP::stopThread()
{
    if (!thread)
        return;
    thread->stopRequested = true;
    if (!thread->wait(2000)) {
        qWarning() << "Network thread did not stop in time";
        // Waits without limit, since destroying a running QThread is fatal and the worker holds
        // pointers to the rings.
        thread->wait();
    }
    thread.reset();
}

void Connection_TCP::Close()
{
    stopThread();
    input.Clear();
    output.Clear();
}

int Connection_TCP::Write(const char *data, int length)
{
    if (length <= 0)
        return 0;
    return output.Put(data, length);
}

void Connection_TCP::Wait(int bytes)
{
    QElapsedTimer timer;
    timer.start();
    // Gives no result: after a time-out or a lost connection, the count returned by Write shows
    // what fitted.
    while (output.Free() < bytes) {
        if (timer.elapsed() >= 2000 || !IsOpen())
            return;
        QThread::msleep(3);
    }
}

bool Connection_TCP::Read(QByteArray &buffer)
{
    const int n = input.Count();
    if (n == 0)
        return false;
    const int before = buffer.size();
    buffer.resize(before + n);
    const int got = input.Take(buffer.data() + before, n);
    buffer.resize(before + got);
    return got > 0;
}

bool Connection_TCP::ReadLine(QByteArray &line)
{
    if (input.Count() == 0)
        return false;
    QByteArray taken;
    input.TakeLine(taken, input.Count());
    line = taken;
    return !line.isEmpty();
}
