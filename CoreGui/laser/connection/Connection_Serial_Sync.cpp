/*
 * Runs a serial port in the calling thread, with no worker and no lock, so calls must stay in the
 * thread that opened the port. OpenPort takes the first port the base class search opens, settles
 * it, drops early input and then sets isOpenFlag, which the read methods require. Write and the
 * read methods pass errors to portFailed, which may close the port in the middle of a call. The
 * read methods share partialLine, which holds the start of a line that ReadLine could not finish.
 */
#include "Connection_Serial_Sync.h"

#include "ConnectionLog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QSerialPort>
#include <QThread>

Connection_Serial_Sync::Connection_Serial_Sync(QObject *parent) : Connection_Serial(parent) {}

Connection_Serial_Sync::~Connection_Serial_Sync()
{
    ReleasePort();
}

// The time limit is ignored: the search runs to its end here, and without EnableDTR a full second
// of settling follows.
bool Connection_Serial_Sync::Open(int)
{
    OpenPort();
    return isOpenFlag;
}

void Connection_Serial_Sync::OpenPort()
{
    if (port)
        return;
    SerialPortInfo info;
    QSerialPort *opened = OpenMatchingPort(info, nullptr);
    if (!opened)
        return;
    port.reset(opened);
    portInfo.reset(new SerialPortInfo(info));
    if (EnableDTR)
        port->setDataTerminalReady(true);
    else
        QThread::msleep(1000);
    // Under hardware flow control the driver owns this line, and QSerialPort refuses to set it by
    // hand.
    if (!UseHardwareFlow)
        port->setRequestToSend(true);
    // A pseudo-terminal refuses the modem lines; that is no lost port.
    port->clearError();
    // Pulls in what the device sent while settling, so it is logged and dropped instead of being
    // read as the first reply.
    port->waitForReadyRead(1);
    const QByteArray early = port->readAll();
    port->clearError();
    if (!early.isEmpty())
        ConnectionLog::traffic(" II:", early, IsTextBased);
    partialLine.clear();
    isOpenFlag = true;
}

void Connection_Serial_Sync::CloseAfterDrain()
{
    Drain(1000);
    ReleasePort();
}

void Connection_Serial_Sync::Reopen()
{
    // Closing first gives pending output its bounded wait. The search then starts afresh and may
    // settle on a different port.
    Close();
    OpenPort();
}

// Any error but a time-out means the port is gone or broken: log it and close.
bool Connection_Serial_Sync::portFailed(const char *where)
{
    const QSerialPort::SerialPortError e = port->error();
    if (e == QSerialPort::NoError)
        return false;
    if (e == QSerialPort::TimeoutError) {
        port->clearError();
        return false;
    }
    const char *name = QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(e);
    qWarning() << where << (name ? name : "error") << port->errorString();
    // Close destroys the QSerialPort, so the error text is read before it, and a caller that gets
    // true must not touch port again.
    Close();
    return true;
}

// Returns the bytes QSerialPort took into its buffer, not those already sent; the rest may still
// be pending when this returns, which is what Drain waits for.
int Connection_Serial_Sync::Write(const char *data, int length)
{
    if (!port || length <= 0)
        return 0;
    int accepted = 0;
    while (accepted < length) {
        const qint64 n = port->write(data + accepted, length - accepted);
        if (n < 0)
            break;
        accepted += int(n);
        port->waitForBytesWritten(15);
        if (portFailed("Serial write error:"))
            break;
    }
    if (accepted > 0)
        ConnectionLog::traffic("O:", QByteArray(data, accepted), IsTextBased);
    return accepted;
}

void Connection_Serial_Sync::Flush()
{
    if (port)
        port->flush();
}

void Connection_Serial_Sync::Drain(int timeoutMs)
{
    if (!port)
        return;
    if (port->error() == QSerialPort::TimeoutError)
        port->clearError();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs && port->isOpen()) {
        // The error is only looked at, not handled: the port stays open, and the next Write or
        // read finds the failure through portFailed.
        const QSerialPort::SerialPortError e = port->error();
        if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError)
            break;
        if (port->bytesToWrite() == 0)
            break;
        // Waits for what is left of the limit: with 1000 ms allowed and 400 gone, up to 600. The
        // floor of 1 matters because Qt takes -1 as no limit.
        if (!port->waitForBytesWritten(int(qMax<qint64>(1, timeoutMs - timer.elapsed()))))
            break;
    }
}

bool Connection_Serial_Sync::Read(QByteArray &buffer)
{
    if (!port || !isOpenFlag)
        return false;
    // Bytes of a line that ReadLine could not finish come first.
    if (!partialLine.isEmpty()) {
        // Handed out alone, without reading the port; newer bytes follow on the next call, so the
        // order holds.
        buffer.append(partialLine);
        partialLine.clear();
        return true;
    }
    qint64 available = port->bytesAvailable();
    if (available == 0) {
        if (!port->waitForReadyRead(1)) {
            if (port->error() == QSerialPort::TimeoutError)
                port->clearError();
            portFailed("Serial read error:");
            return false;
        }
        available = port->bytesAvailable();
    }
    if (portFailed("Serial read error:"))
        return false;
    if (available == 0)
        return false;
    const int before = buffer.size();
    buffer.resize(before + int(available));
    const qint64 got = port->read(buffer.data() + before, available);
    // Trims to what was really read: with 10 bytes held and 5 available, a read that returns -1
    // brings the size back to 10.
    buffer.resize(before + int(qMax<qint64>(0, got)));
    if (port->error() != QSerialPort::NoError && port->error() != QSerialPort::TimeoutError) {
        const char *name = QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(port->error());
        qWarning() << (name ? name : "error") << port->errorString();
        return false;
    }
    port->clearError();
    if (got > 0)
        ConnectionLog::traffic("  I:", buffer.mid(before), IsTextBased);
    return got > 0;
}

bool Connection_Serial_Sync::ReadLine(QByteArray &line)
{
    if (!port || !isOpenFlag)
        return false;
    if (partialLine.isEmpty() && port->bytesAvailable() == 0 && !port->waitForReadyRead(0)) {
        port->clearError();
        return false;
    }
    // The rest of a started line is awaited for a bounded time; an unfinished line is kept
    // for the next call instead of being handed out.
    QByteArray got = partialLine;
    partialLine.clear();
    QElapsedTimer timer;
    timer.start();
    // If "ok" arrives and its newline comes 1.2 s later, this call gives up after
    // LineCompletionMs, keeps "ok" and returns false; the next call returns the whole line.
    while (isOpenFlag && !got.endsWith('\n')) {
        char c;
        if (port->bytesAvailable() == 0) {
            if (timer.elapsed() >= LineCompletionMs)
                break;
            port->waitForReadyRead(1);
            if (portFailed("Serial read error:"))
                break;
            continue;
        }
        // Read byte by byte, so whatever follows the newline stays in the port for the next call.
        if (port->read(&c, 1) == 1)
            got.append(c);
    }
    if (!got.endsWith('\n')) {
        // After a failure the port is closed, and the fragment is dropped so that it cannot lead
        // the first line of a new connection.
        if (isOpenFlag)
            partialLine = got;
        return false;
    }
    line.append(got);
    ConnectionLog::traffic("  I:", got, IsTextBased);
    return isOpenFlag;
}

// Replaces line, where ReadLine appends to it. Text that is unfinished when the time runs out is
// also returned with true and is not kept, so a caller needing a whole line must check for the
// newline.
bool Connection_Serial_Sync::ReadLineTimeout(QByteArray &line, int ms)
{
    if (!port || !isOpenFlag)
        return false;
    line = partialLine;
    partialLine.clear();
    QElapsedTimer timer;
    timer.start();
    while (isOpenFlag && !line.endsWith('\n') && timer.elapsed() < ms) {
        if (port->bytesAvailable() == 0) {
            port->waitForReadyRead(1);
            if (portFailed("Serial read error:"))
                break;
            continue;
        }
        char c;
        if (port->read(&c, 1) == 1)
            line.append(c);
    }
    return !line.isEmpty();
}

void Connection_Serial_Sync::ReleasePort()
{
    if (port) {
        // An old error would otherwise end the loop below at once and lose the pending output. The
        // loop also stops when a 50 ms wait sees nothing written.
        port->clearError();
        QElapsedTimer timer;
        timer.start();
        while (port->isOpen() && port->bytesToWrite() > 0 && timer.elapsed() < ReleaseDrainMs) {
            const QSerialPort::SerialPortError e = port->error();
            if ((e != QSerialPort::NoError && e != QSerialPort::TimeoutError) || !port->waitForBytesWritten(50))
                break;
        }
        port.reset();
    }
    portInfo.reset();
    partialLine.clear();
    isOpenFlag = false;
}
