#include "Connection_Serial_Async.h"

#include "SerialThread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <poll.h>

Connection_Serial_Async::Connection_Serial_Async(QObject *parent) : Connection_Serial(parent) {}

Connection_Serial_Async::~Connection_Serial_Async()
{
    ReleasePort();
}

bool Connection_Serial_Async::IsOpen()
{
    return thread && thread->portOpen.load();
}

void Connection_Serial_Async::OpenPort()
{
    if (thread)
        return;
    thread.reset(new SerialThread(this, &input, &output, &waiter));
    thread->start(QThread::HighPriority);
}

bool Connection_Serial_Async::Open(int timeoutMs)
{
    OpenPort();
    // The wait is for finding and opening the port. A port that was found gets the settle and
    // the same wait again on top: on a busy machine the settle alone would take most of the
    // wait, and a port that is there would be given up.
    const qint64 start = SerialThread::ClockMs();
    while (!IsOpen() && !thread->gaveUp.load()) {
        qint64 deadline = start + timeoutMs;
        const qint64 found = thread->foundAtMs.load();
        if (found >= 0)
            deadline = qMax(deadline, found + (EnableDTR ? 0 : SerialThread::SettleMs) + timeoutMs);
        if (SerialThread::ClockMs() >= deadline)
            break;
        QThread::msleep(15);
    }
    return IsOpen();
}

// Every wait in the thread's loop is bounded, so a stop request is seen within a few
// hundred milliseconds; the thread is never terminated while it may hold a ring's mutex.
void Connection_Serial_Async::endThread()
{
    if (!thread)
        return;
    if (!thread->wait(2000)) {
        qWarning() << "Serial thread did not stop in time; asking again";
        thread->stopRequested = true;
        thread->wait();
    }
    thread.reset();
}

void Connection_Serial_Async::wakeThread()
{
    waiter.Wake();
}

void Connection_Serial_Async::ReleasePort()
{
    if (thread) {
        thread->stopRequested = true;
        wakeThread();
        endThread();
    }
    input.Clear();
    output.Clear();
}

void Connection_Serial_Async::Close()
{
    ReleasePort();
}

void Connection_Serial_Async::CloseAfterDrain()
{
    if (thread) {
        thread->finishRequested = true;
        wakeThread();
        endThread();
    }
    input.Clear();
    output.Clear();
}

void Connection_Serial_Async::Reopen()
{
    if (thread) {
        thread->reopenRequested = true;
        wakeThread();
    }
}

int Connection_Serial_Async::Write(const char *data, int length)
{
    if (length <= 0)
        return 0;
    // Straight to the port when it is idle: a reply's answer then goes out without waiting for
    // the port's thread to wake.
    const int direct = thread ? thread->WriteDirect(data, length) : 0;
    const int stored = direct < length ? output.Put(data + direct, length - direct) : 0;
    if (stored > 0)
        wakeThread();
    return direct + stored;
}

qint64 Connection_Serial_Async::BytesWrittenDirectly() const
{
    return thread ? thread->directBytes.load() : 0;
}

void Connection_Serial_Async::NoteLoss(const QString &reason, bool searchGoesOn)
{
    // The way back first, short: the status line cuts what follows, a long port path too.
    const char *context = "Connection_Serial";
    QString text = searchGoesOn
        ? QCoreApplication::translate(context, "Laser lost: it connects again once back, or choose its port in the "
                                               "port box.")
        : QCoreApplication::translate(context, "Laser lost: choose its port in the port box.");
    text += QLatin1Char(' ');
    text += reason.isEmpty() ? QCoreApplication::translate(context, "(Port %1.)").arg(PortName)
                             : QCoreApplication::translate(context, "(Port %1: %2.)").arg(PortName, reason);
    std::lock_guard<std::mutex> lock(noticeMutex);
    lossNotice = text;
}

QString Connection_Serial_Async::TakeLossNotice()
{
    std::lock_guard<std::mutex> lock(noticeMutex);
    QString text;
    text.swap(lossNotice);
    return text;
}

void Connection_Serial_Async::Wait(int bytes)
{
    QElapsedTimer timer;
    timer.start();
    while (output.Free() < bytes) {
        if (timer.elapsed() >= 1000 || !IsOpen())
            return;
        QThread::msleep(3);
    }
}

void Connection_Serial_Async::Flush()
{
    if (thread) {
        thread->flushRequested = true;
        wakeThread();
    }
    input.Clear();
}

void Connection_Serial_Async::Drain(int timeoutMs)
{
    if (!thread)
        return;
    const int limit = timeoutMs < 0 ? -timeoutMs : timeoutMs;
    thread->drainRequested = true;
    wakeThread();
    QElapsedTimer timer;
    timer.start();
    while (thread->drainRequested.load()) {
        if (timer.elapsed() >= limit || !IsOpen())
            return;
        QThread::msleep(2);
    }
}

bool Connection_Serial_Async::Read(QByteArray &buffer)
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

bool Connection_Serial_Async::ReadLine(QByteArray &line)
{
    line.clear();
    if (input.Count() == 0)
        return false;
    input.TakeLine(line, input.Count());
    return !line.isEmpty();
}

bool Connection_Serial_Async::ReadLineTimeout(QByteArray &line, int ms)
{
    line.clear();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (input.Count() > 0 && input.TakeLine(line, input.Count()) > 0)
            return true;
        input.WaitForData(1);
    }
    return false;
}

bool Connection_Serial_Async::WaitForInput(int ms)
{
    // While a listener acts on replies, this thread waits on the port as well: whichever of the
    // two wakes first takes the reply. A reply the port's thread took is the listener's.
    const int fd = listening && thread && ms > 0 && !input.WaitForData(0) ? thread->DirectReadFd() : -1;
    if (fd < 0)
        return input.WaitForData(ms);
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, ms);
    if (ready > 0 && (p.revents & POLLIN) && thread->ReadDirect()) {
        NotifyInput();
        return true;
    }
    // The port's thread has the bytes, or a hang-up to deal with: wait for it.
    return input.WaitForData(ready > 0 ? ms : 0);
}

bool Connection_Serial_Async::SetInputListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(listenerMutex);
    inputListener = std::move(listener);
    listening = bool(inputListener);
    return true;
}

void Connection_Serial_Async::NotifyInput()
{
    std::lock_guard<std::mutex> lock(listenerMutex);
    if (inputListener)
        inputListener();
}
