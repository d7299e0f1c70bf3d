/*
 * Carries messages between a Connection_TCP_Relay and the bridge on a worker thread. Each round
 * takes at most one message from the owner, writes it as a frame, then reads what has arrived and
 * hands finished messages back through deliver. The owner keeps the queues, this thread the socket
 * and the reader; atomic flags pass requests in and state out. Losing the link deletes the socket,
 * so the next round connects again.
 */
#include "NetworkThread_R.h"

#include "ConnectionLog.h"
#include "Connection_TCP_Relay.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTcpSocket>

NetworkThread_R::NetworkThread_R(Connection_TCP_Relay *owner_, const QHostAddress &host_, quint16 port_)
    : owner(owner_), host(host_), port(port_)
{
}

NetworkThread_R::~NetworkThread_R() = default;

void NetworkThread_R::disconnectSocket()
{
    if (socket) {
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
        socket.reset();
    }
    // A half-received frame belongs to the old stream; its rest will not come over the next
    // connection.
    reader.reset();
    connected = false;
}

// A failed attempt drops its socket at once, so queued messages wait for a real link.
bool NetworkThread_R::connectAttempt()
{
    // A stop request also answers true, which spares run the pause after a failure. The socket may
    // then be null, so the later steps of run check for it.
    if (stopRequested.load() || (socket && socket->state() == QAbstractSocket::ConnectedState))
        return true;
    connected = false;
    if (!socket)
        socket.reset(new QTcpSocket);
    socket->connectToHost(host, port);
    if (!stopRequested.load())
        socket->waitForConnected(1500);
    if (socket->state() == QAbstractSocket::ConnectedState) {
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
        // Sends small frames at once instead of holding them back to be joined with later data.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connected = true;
        return true;
    }
    const QAbstractSocket::SocketError e = socket->error();
    qWarning() << "Bridge connect failed:" << e << socket->errorString();
    // These errors raise gaveUp for others to see; run does not look at it and keeps trying.
    if (e == QAbstractSocket::HostNotFoundError || e == QAbstractSocket::ConnectionRefusedError
        || e == QAbstractSocket::NetworkError || e == QAbstractSocket::SocketTimeoutError)
        gaveUp = true;
    socket.reset();
    return false;
}

int NetworkThread_R::ReadAvailable()
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        disconnectSocket();
        return 0;
    }
    // A wait of 0 only polls, but it lets the socket take in new data without an event loop.
    if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(0))
        return 0;
    int total = 0;
    char chunk[4096];
    QList<BridgeMessage> messages;
    for (;;) {
        const qint64 got = socket->read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        total += int(got);
        // A read may end in the middle of a frame; the reader lives on between calls, so the rest
        // can follow in a later one.
        reader.feed(chunk, int(got), messages);
        ConnectionLog::traffic("  I:", QByteArray(chunk, int(got)));
    }
    if (!messages.isEmpty())
        owner->deliver(messages);
    return total;
}

void NetworkThread_R::run()
{
    QElapsedTimer activity;
    activity.start();
    while (!stopRequested.load()) {
        if (socket && reconnectRequested.load()) {
            disconnectSocket();
            reconnectRequested = false;
            continue;
        }
        if (!socket && !connectAttempt()) {
            msleep(100);
            continue;
        }
        int sent = 0;
        BridgeMessage message;
        // The connected test comes first because taking a message removes it from the queue.
        if (connected.load() && owner->takeFirstToSend(message)) {
            sent = message.payload.size();
            const QByteArray frame = BridgeFrameReader::frame(message);
            int done = 0;
            while (done < frame.size()) {
                const qint64 w = socket->write(frame.constData() + done, frame.size() - done);
                if (w < 0)
                    break;
                done += int(w);
                socket->waitForBytesWritten(1);
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    qWarning() << " Socket write error:" << socket->errorString();
                    disconnectSocket();
                    break;
                }
            }
            ConnectionLog::traffic("O:", frame);
            activity.restart();
        }
        // Bytes still buffered in the socket hold idle back even when the queue is empty; the
        // queue's side of the test is left to the owner.
        if (socket && !idle.load() && socket->bytesToWrite() == 0)
            owner->setIdleIfQueueEmpty(idle);
        const int read = ReadAvailable();
        if (read > 0)
            activity.restart();
        // Polls without rest for half a millisecond after the last traffic, so a quick reply is
        // picked up at once. After that, quiet rounds alternate between about 0.5 ms of polling
        // and a sleep of 1 ms.
        if (sent == 0 && read == 0 && activity.nsecsElapsed() > 500000) {
            msleep(1);
            activity.restart();
        }
    }
    disconnectSocket();
}
