/*
 * Moves bytes between two rings and a TCP socket on a worker thread. Each round of run writes one
 * chunk from the output ring, then reads what has arrived into the input ring. Other threads steer
 * it through the atomic request flags and can read connected. A dropped link deletes the socket,
 * and the missing socket is what makes the next round connect again.
 */
#include "NetworkThread.h"

#include "ByteRing.h"
#include "ConnectionLog.h"

#include <QDebug>
#include <QTcpSocket>

#include <vector>

NetworkThread::NetworkThread(const QHostAddress &host_, quint16 port_, ByteRing *input_, ByteRing *output_)
    : host(host_), port(port_), input(input_), output(output_)
{
}

NetworkThread::~NetworkThread() = default;

void NetworkThread::disconnectSocket()
{
    if (socket) {
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
        socket.reset();
    }
    connected = false;
}

int NetworkThread::ReadAvailable()
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        disconnectSocket();
        return 0;
    }
    // No event loop runs in this thread, so the wait calls are what let the socket notice arriving
    // data.
    if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(1))
        return 0;
    int stored = 0;
    char chunk[1024];
    for (;;) {
        const int room = input->Free();
        // Reads no more than the ring can take, but at least one byte: with 3000 free it asks for
        // 1024, with 0 free for 1, which then waits below for room.
        const qint64 got = socket->read(chunk, qMin<qint64>(qMax(room, 1), sizeof chunk));
        if (got <= 0)
            break;
        int put = 0;
        while (put < got) {
            put += input->Put(chunk + put, int(got) - put);
            if (put < got) {
                // Without this test a full ring that nobody empties would keep the thread from
                // ending.
                if (stopRequested.load())
                    return stored + put;
                msleep(1);
            }
        }
        stored += put;
        ConnectionLog::traffic("  I:", QByteArray(chunk, int(got)));
    }
    return stored;
}

void NetworkThread::run()
{
    std::vector<char> chunk(256);
    while (!stopRequested.load()) {
        if (socket && reconnectRequested.load()) {
            disconnectSocket();
            reconnectRequested = false;
            continue;
        }
        if (!socket) {
            connected = false;
            socket.reset(new QTcpSocket);
            socket->connectToHost(host, port, QIODevice::ReadWrite);
            // A stop request is noticed only after this wait and the pause below.
            connected = socket->waitForConnected(1500);
            if (!connected.load()) {
                socket.reset();
                msleep(100);
                continue;
            }
        }
        // Output stays queued until the controller is reached; nothing is written into a
        // socket that is not connected.
        const int count = output->Count();
        if (count > 0 && connected.load()) {
            // At most 256 bytes go out per round, so 600 queued bytes take three rounds (256, 256,
            // 88) with a read after each.
            const int n = output->Take(chunk.data(), qMin(count, int(chunk.size())));
            int done = 0;
            while (done < n) {
                const qint64 w = socket->write(chunk.data() + done, n - done);
                if (w < 0)
                    break;
                done += int(w);
                socket->waitForBytesWritten(1);
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    qWarning() << "Socket write error:" << socket->errorString();
                    disconnectSocket();
                    // The socket is null from here on, so the loop must end before it is used
                    // again.
                    break;
                }
            }
            ConnectionLog::traffic("O:", QByteArray(chunk.data(), n));
        }
        const int stored = ReadAvailable();
        // Rests only when a round found nothing to send and nothing to read.
        if (count == 0 && stored == 0)
            msleep(2);
    }
    disconnectSocket();
}
