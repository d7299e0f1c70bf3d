/*
 * Exchanges whole messages with a NetworkThread_R through two queues, each under its own mutex.
 * Write splits data into messages for sendQueue, takeFirstToSend removes them, and deliver fills
 * receiveQueue for Read. The worker's idle flag covers the gap between taking a message and
 * finishing it, so draining needs both an empty queue and idle.
 */
#include "Connection_TCP_Relay.h"

#include "BridgeFrameReader.h"
#include "NetworkThread_R.h"

#include <QDebug>
#include <QElapsedTimer>
#include <mutex>

Connection_TCP_Relay::Connection_TCP_Relay(QObject *parent) : Connection(parent) {}

Connection_TCP_Relay::~Connection_TCP_Relay()
{
    Close();
}

void Connection_TCP_Relay::SetPorts(int first, int second)
{
    LocalPort = quint16(first);
    RemotePort = quint16(second);
}

void Connection_TCP_Relay::SetHost(const QString &address)
{
    Close();
    host = QHostAddress(address);
    if (LocalPort == 0)
        qWarning() << "Connection failed - ports not set";
}

bool Connection_TCP_Relay::IsOpen()
{
    return thread && thread->connected.load();
}

bool Connection_TCP_Relay::ConnectFailed()
{
    return thread && thread->gaveUp.load();
}

void Connection_TCP_Relay::OpenPort()
{
    // An existing worker is kept even if it gave up, so a new attempt needs Close or SetHost
    // first.
    if (thread)
        return;
    thread.reset(new NetworkThread_R(this, host, RemotePort));
    thread->start(QThread::HighPriority);
}

bool Connection_TCP_Relay::Open(int timeoutMs)
{
    OpenPort();
    QElapsedTimer timer;
    timer.start();
    while (!IsOpen() && !thread->gaveUp.load() && timer.elapsed() < timeoutMs)
        QThread::msleep(15);
    return IsOpen();
}

void Connection_TCP_Relay::stopThread()
{
    if (!thread)
        return;
    thread->stopRequested = true;
    if (!thread->wait(2000)) {
        qWarning() << "Bridge thread did not stop in time";
        thread->wait();
    }
    thread.reset();
}

void Connection_TCP_Relay::Close()
{
    // Must come before the locks: a worker waiting for either mutex could not end while this
    // thread held it and waited.
    stopThread();
    std::lock_guard<std::mutex> r(receiveMutex);
    receiveQueue.clear();
    std::lock_guard<std::mutex> s(sendMutex);
    sendQueue.clear();
}

void Connection_TCP_Relay::CloseAfterDrain()
{
    QElapsedTimer timer;
    timer.start();
    while (thread && IsOpen() && !(sendQueueEmpty() && thread->idle.load()) && timer.elapsed() < QueueWaitMs)
        QThread::msleep(10);
    Close();
}

int Connection_TCP_Relay::sendQueueSize() const
{
    std::lock_guard<std::mutex> lock(sendMutex);
    return sendQueue.size();
}

bool Connection_TCP_Relay::sendQueueEmpty() const
{
    return sendQueueSize() == 0;
}

// A payload longer than one frame can carry goes out as several messages in order.
int Connection_TCP_Relay::Write(const char *data, int length)
{
    if (length <= 0)
        return 0;
    // For a length of two MaxPayload plus 10, this queues two full messages and one of 10 bytes.
    for (int done = 0; done < length; done += BridgeFrameReader::MaxPayload) {
        BridgeMessage m{'L', QByteArray(data + done, qMin(BridgeFrameReader::MaxPayload, length - done))};
        QElapsedTimer timer;
        timer.start();
        // Holds each piece back while two messages are waiting, but only for QueueWaitMs; then it
        // is queued anyway. Without a connection there is no wait.
        while (IsOpen() && sendQueueSize() >= 2 && timer.elapsed() < QueueWaitMs)
            QThread::msleep(10);
        std::lock_guard<std::mutex> lock(sendMutex);
        sendQueue.append(m);
        if (thread)
            thread->idle = false;
    }
    return length;
}

void Connection_TCP_Relay::Drain(int timeoutMs)
{
    if (!IsOpen())
        return;
    QElapsedTimer timer;
    timer.start();
    while (!(sendQueueEmpty() && thread->idle.load()) && timer.elapsed() < timeoutMs && IsOpen())
        QThread::msleep(10);
}

bool Connection_TCP_Relay::Read(QByteArray &buffer)
{
    std::lock_guard<std::mutex> lock(receiveMutex);
    // Takes one message per call. One with an empty payload is used up and gives false, so false
    // does not prove the queue empty.
    if (receiveQueue.isEmpty())
        return false;
    const BridgeMessage m = receiveQueue.takeFirst();
    buffer.append(m.payload);
    return !m.payload.isEmpty();
}

bool Connection_TCP_Relay::takeFirstToSend(BridgeMessage &message)
{
    std::lock_guard<std::mutex> lock(sendMutex);
    if (sendQueue.isEmpty())
        return false;
    // Cleared under the lock before the message leaves, so a drain that sees the queue empty
    // cannot still read the old idle value.
    thread->idle = false;
    message = sendQueue.takeFirst();
    return true;
}

void Connection_TCP_Relay::setIdleIfQueueEmpty(std::atomic<bool> &idle)
{
    // Checking and setting under sendMutex keeps a Write from queuing a message in between, which
    // would leave idle true with work waiting.
    std::lock_guard<std::mutex> lock(sendMutex);
    if (sendQueue.isEmpty())
        idle = true;
}

void Connection_TCP_Relay::deliver(const QList<BridgeMessage> &messages)
{
    std::lock_guard<std::mutex> lock(receiveMutex);
    receiveQueue.append(messages);
}
