#include "SerialThread.h"

#include "ByteRing.h"
#include "ConnectionLog.h"
#include "Connection_Serial_Async.h"
#include "PortWaiter.h"
#include "ThreadLatency.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>

#include <cerrno>
#include <chrono>
#include <unistd.h>

#include <vector>

SerialThread::SerialThread(Connection_Serial_Async *owner_, ByteRing *input_, ByteRing *output_,
                           PortWaiter *waiter_)
    : owner(owner_), input(input_), output(output_), waiter(waiter_),
      writeChunkSize(qMax(1, owner_->WriteChunkSize))
{
}

SerialThread::~SerialThread() = default;

qint64 SerialThread::ClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SerialThread::sleepUnlessStopped(int ms)
{
    for (int waited = 0; waited < ms && !stopRequested.load(); waited += 10)
        msleep(ulong(qMin(10, ms - waited)));
}

bool SerialThread::tryOpen()
{
    if (port || stopRequested.load())
        return true;
    if (staysLost) {
        gaveUp = true;
        return false;
    }
    SerialPortInfo info;
    bool otherDevice = false;
    QSerialPort *opened = owner->OpenMatchingPort(info, &stopRequested, haveDevice ? &device : nullptr, &otherDevice);
    if (!opened) {
        if (otherDevice && !otherDeviceSaid) {
            qWarning() << " Serial port" << owner->NamedPortPath()
                       << "leads to another device than the one that was lost; it is not opened";
            otherDeviceSaid = true;
        }
        gaveUp = true;
        return false;
    }
    port.reset(opened);
    foundAtMs = ClockMs();
    portInfo.reset(new SerialPortInfo(info));
    openNode = SerialDeviceIdentity::deviceNumberOf(int(port->handle()));
    otherDeviceSaid = false;
    if (!haveDevice) {
        device = SerialDeviceIdentity::of(info.portName);
        haveDevice = device.exists() && device.deviceNumber == openNode;
    }
    writeChunkSize = qMax(1, owner->WriteChunkSize);
    if (owner->EnableDTR) {
        port->setDataTerminalReady(true);
    } else {
        // One second by the clock: twenty sleeps on a loaded machine add up to far more.
        QElapsedTimer settle;
        settle.start();
        while (!stopRequested.load() && settle.elapsed() < SettleMs)
            msleep(ulong(qMin<qint64>(50, SettleMs - settle.elapsed())));
    }
    if (!owner->UseHardwareFlow)
        port->setRequestToSend(true);
    // A pseudo-terminal refuses the modem lines; that is no lost port.
    port->clearError();
    port->waitForReadyRead(1);
    const QByteArray early = port->readAll();
    port->clearError();
    if (!early.isEmpty())
        ConnectionLog::traffic(" II:", early, owner->IsTextBased);
    gaveUp = false;
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        updateDirectLocked();
    }
    portOpen = true;
    return true;
}

void SerialThread::updateDirectLocked()
{
    directFd = port && port->isOpen() && port->bytesToWrite() == 0 && port->error() == QSerialPort::NoError
        ? int(port->handle())
        : -1;
}

int SerialThread::WriteDirect(const char *bytes, int n)
{
    if (n <= 0 || stopRequested.load() || finishRequested.load())
        return 0;
    std::lock_guard<std::mutex> lock(writeMutex);
    // Bytes still in the ring go first; they are this thread's to write.
    if (directFd < 0 || output->Count() > 0 || n > writeChunkSize)
        return 0;
    ssize_t written;
    do
        written = ::write(directFd, bytes, size_t(n));
    while (written < 0 && errno == EINTR);
    // Would block, or failed: the thread's own write finds the error and handles it.
    if (written <= 0)
        return 0;
    directBytes += written;
    if (ConnectionLog::enabled())
        ConnectionLog::traffic("O:", QByteArray(bytes, int(written)), owner->IsTextBased);
    return int(written);
}

int SerialThread::DirectReadFd()
{
    std::lock_guard<std::mutex> lock(writeMutex);
    return directReadFd;
}

bool SerialThread::ReadDirect()
{
    char chunk[1024];
    std::lock_guard<std::mutex> lock(writeMutex);
    const int room = qMin(input->Free(), int(sizeof chunk));
    if (directReadFd < 0 || room <= 0)
        return false;
    ssize_t got;
    do
        got = ::read(directReadFd, chunk, size_t(room));
    while (got < 0 && errno == EINTR);
    // Nothing, an end or an error: this thread's own read finds out which.
    if (got <= 0)
        return false;
    input->Put(chunk, int(got));
    ++directReads;
    if (ConnectionLog::enabled())
        ConnectionLog::traffic("  I:", QByteArray(chunk, int(got)), owner->IsTextBased);
    return true;
}

void SerialThread::disconnectPort()
{
    CONNECTION_DEBUG() << "Entering serial port disconnect";
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        directFd = -1;
        directReadFd = -1;
    }
    if (port) {
        CONNECTION_DEBUG() << "Serial non null";
        if (port->error() == QSerialPort::TimeoutError)
            port->clearError();
        for (int i = 0; i < 10 && port->isOpen() && port->error() == QSerialPort::NoError && port->bytesToWrite() > 0;
             ++i) {
            if (!port->waitForBytesWritten(50))
                break;
        }
        port.reset();
    }
    portInfo.reset();
    portOpen = false;
    foundAtMs = -1;
    CONNECTION_DEBUG() << "Finishing serial port disconnect";
}

bool SerialThread::writeChunk(const char *bytes, int n)
{
    int done = 0;
    bool failed = false;
    while (done < n && port) {
        const qint64 written = port->write(bytes + done, n - done);
        if (written < 0) {
            qWarning() << " Serial port write error - no data sent";
            break;
        }
        done += int(written);
        port->waitForBytesWritten(15);
        const QSerialPort::SerialPortError e = port->error();
        if (e == QSerialPort::TimeoutError) {
            port->clearError();
        } else if (e != QSerialPort::NoError) {
            qWarning() << " Serial write error:" << port->errorString();
            port->clearError();
            failed = true;
            break;
        }
    }
    if (ConnectionLog::enabled())
        ConnectionLog::traffic("O:", QByteArray(bytes, n), owner->IsTextBased);
    return !failed;
}

bool SerialThread::nodeStillThere() const
{
    return !portInfo || openNode == 0 || SerialDeviceIdentity::deviceNumberOf(portInfo->portName) == openNode;
}

void SerialThread::portLost(const QString &reason, bool say)
{
    disconnectPort();
    if (say)
        qWarning() << " Serial device became unavailable:" << reason;
    if (haveDevice && device.pseudoTerminal && !staysLost) {
        qWarning() << " Serial port" << device.node << "is a pseudo-terminal: it is not opened again until the"
                   << "connection is made anew";
        staysLost = true;
    }
    // The log is not where the user looks: the window says it too, once a loss.
    if (say)
        owner->NoteLoss(reason, !staysLost);
}

void SerialThread::readFailed()
{
    const QSerialPort::SerialPortError e = port->error();
    const QString text = port->errorString();
    port->clearError();
    if (e == QSerialPort::ResourceError) {
        portLost(text);
        return;
    }
    if (!errorStreak || lastReadError.elapsed() > ReadErrorStreakGapMs) {
        errorStreak = true;
        streakLossSaid = false;
        streakFailures = 0;
        qWarning() << "Serial read error:" << text;
    }
    lastReadError.start();
    if (++streakFailures >= ReadErrorsBeforeLost || !nodeStillThere()) {
        // A port that fails again as soon as it is opened again is said to be lost once.
        portLost(text, !streakLossSaid);
        streakLossSaid = true;
        return;
    }
    sleepUnlessStopped(ReadErrorPauseMs);
}

int SerialThread::storeInput()
{
    char chunk[1024];
    const qint64 wanted = qMin<qint64>(qMax<qint64>(port->bytesAvailable(), input->Free()), sizeof chunk);
    const qint64 got = port->read(chunk, wanted);
    if (got <= 0)
        return 0;
    // Waits for the reader to make room, but a stop request drops what does not fit.
    int stored = 0;
    while (stored < got) {
        stored += input->Put(chunk + stored, int(got) - stored);
        if (stored < got) {
            if (stopRequested.load())
                break;
            msleep(1);
        }
    }
    if (ConnectionLog::enabled())
        ConnectionLog::traffic("  I:", QByteArray(chunk, int(got)), owner->IsTextBased);
    if (stored > 0)
        owner->NotifyInput();
    return stored;
}

int SerialThread::ReadAvailable(int waitMs)
{
    if (!port) {
        disconnectPort();
        return 0;
    }
    // The port's own wait cannot be cut short, so the wait is on its descriptor and the waiter's
    // wake-up together; the port then takes what arrived without waiting again.
    const unsigned directBefore = directReads.load();
    bool ready = port->bytesAvailable() > 0;
    if (!ready) {
        {
            std::lock_guard<std::mutex> lock(writeMutex);
            directReadFd = port->error() == QSerialPort::NoError ? int(port->handle()) : -1;
        }
        ready = waiter->Wait(int(port->handle()), waitMs);
        std::lock_guard<std::mutex> lock(writeMutex);
        directReadFd = -1;
        if (ready)
            port->waitForReadyRead(0);
    }
    // What the port holds is taken even when it also reports an error: left there, it would
    // make every round find it again at once.
    const int stored = port->bytesAvailable() > 0 ? storeInput() : 0;
    const QSerialPort::SerialPortError e = port->error();
    if (e == QSerialPort::TimeoutError) {
        port->clearError();
    } else if (e != QSerialPort::NoError) {
        readFailed();
        return stored;
    }
    if (stored > 0) {
        errorStreak = false;
        return stored;
    }
    // The caller's thread took what woke this one: no hang-up.
    if (directReads.load() != directBefore)
        return 0;
    // A descriptor that signals without giving bytes (hung up) must not make the loop spin.
    if (ready)
        msleep(1);
    // An unplugged adapter takes its device node with it. A hang-up is looked at at once;
    // otherwise a few times a second, not at every wake-up for output.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (portInfo && (ready || lastNodeCheckMs < 0 || now - lastNodeCheckMs >= 100 || now < lastNodeCheckMs)) {
        lastNodeCheckMs = now;
        if (!nodeStillThere())
            portLost(QStringLiteral("the device is gone"));
    }
    return 0;
}

void SerialThread::run()
{
    // A reply read here may refill the controller's buffer at once (the input listener); on a
    // busy machine that must not wait for another thread's time slice to run out.
    RequestShortTimeSlice();
    std::vector<char> chunk(size_t(qMax(input->Capacity(), output->Capacity())));
    while (!stopRequested.load()) {
        if (!port) {
            if (input->Count() > 0)
                input->Clear();
            if (!tryOpen()) {
                if (!stopRequested.load() && !finishRequested.load()) {
                    sleepUnlessStopped(250);
                    continue;
                }
            }
        }
        if (port && reopenRequested.load()) {
            port->setDataTerminalReady(true);
            msleep(200);
            port->setDataTerminalReady(false);
            port->clearError();
            disconnectPort();
            reopenRequested = false;
            continue;
        }
        if (port && port->error() == QSerialPort::ResourceError) {
            const QString text = port->errorString();
            port->clearError();
            portLost(text);
            continue;
        }
        if (port && flushRequested.exchange(false))
            port->flush();

        int pending = 0;
        bool wrote = false;
        if (port) {
            if (port->bytesToWrite() == 0) {
                pending = output->Count();
                if (pending == 0)
                    drainRequested = false;
            } else {
                wrote = true;
                if (port->waitForBytesWritten(1)) {
                    if (output->Count() == 0 && port->bytesToWrite() == 0)
                        drainRequested = false;
                    else
                        pending = output->Count();
                }
            }
            std::lock_guard<std::mutex> lock(writeMutex);
            updateDirectLocked();
        }
        if (!port && finishRequested.load())
            stopRequested = true;

        if (pending > 0 && port && !stopRequested.load()) {
            bool failed = false;
            {
                // Held while the ring's bytes go out, so that WriteDirect cannot overtake them.
                std::lock_guard<std::mutex> lock(writeMutex);
                const int n = output->Take(chunk.data(), qMin(pending, writeChunkSize));
                failed = !writeChunk(chunk.data(), n);
                updateDirectLocked();
            }
            if (failed)
                portLost(QStringLiteral("it took no more bytes"));
            wrote = true;
        }
        if (port && finishRequested.load()) {
            if (port->bytesToWrite() == 0) {
                if (output->Count() == 0)
                    stopRequested = true;
            } else {
                port->waitForBytesWritten(10);
            }
        }
        // The read step's wait is the round's rest: a Write wakes it, so queued output never
        // waits for it. More output left over from this round's chunk goes out without rest.
        if (port)
            ReadAvailable(pending > 0 && output->Count() > 0 ? 0 : 1);
        else if (!wrote)
            msleep(1);
    }
    if (port && port->bytesToWrite() > 0)
        port->waitForBytesWritten(500);
    disconnectPort();
}
