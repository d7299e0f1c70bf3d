/*
 * Exchanges datagrams with one controller through a socket that exists only while it is bound, so
 * a non-null socket is all that IsOpen reports. Ports and host come first; Open then binds
 * LocalPort, Write sends to host and RemotePort, and Read accepts datagrams from that same pair
 * only. Being open therefore says nothing about whether the controller answers.
 */
#include "Connection_UDP.h"

#include "ConnectionLog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QStringList>
#include <QThread>
#include <QUdpSocket>

Connection_UDP::Connection_UDP(QObject *parent) : Connection(parent) {}

Connection_UDP::~Connection_UDP() = default;

void Connection_UDP::SetPorts(int first, int second)
{
    // A socket that is already bound keeps its old local port until it is closed and opened again,
    // while a new RemotePort counts from the next Write or Read.
    LocalPort = quint16(first);
    RemotePort = quint16(second);
}

QString Connection_UDP::NormalizeAddress(const QString &address)
{
    if (!address.contains(QLatin1Char('.')))
        return address;
    QStringList pieces = address.split(QLatin1Char('.'));
    for (QString &piece : pieces) {
        // The length test keeps the last digit, so "000" becomes "0" and not an empty piece.
        while (piece.length() > 1 && piece.startsWith(QLatin1Char('0')))
            piece.remove(0, 1);
    }
    return pieces.join(QLatin1Char('.'));
}

void Connection_UDP::SetHost(const QString &address)
{
    // The link is closed after this, until Open or OpenPort binds a new socket.
    socket.reset();
    host = QHostAddress(NormalizeAddress(address));
    if (LocalPort == 0)
        qWarning() << "Connection failed - ports not set";
}

void Connection_UDP::OpenPort()
{
    if (socket)
        return;
    socket.reset(new QUdpSocket);
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), LocalPort)) {
        qWarning() << "Connection failed" << socket->errorString();
        // A socket that failed to bind must not stay, or IsOpen would answer true and OpenPort
        // would not try again.
        socket.reset();
    }
}

bool Connection_UDP::Open(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Tried before the clock is looked at, so a timeout of 0 still gets one attempt.
        OpenPort();
        if (IsOpen() || timer.elapsed() >= timeoutMs)
            return IsOpen();
        QThread::msleep(15);
    }
}

void Connection_UDP::Close()
{
    socket.reset();
}

// Datagrams are not buffered by the socket: the count the send reports is the answer.
int Connection_UDP::Write(const char *data, int length)
{
    if (!socket || length <= 0)
        return 0;
    ConnectionLog::traffic("O:", QByteArray(data, length));
    const qint64 sent = socket->writeDatagram(data, length, host, RemotePort);
    if (sent < 0) {
        qWarning() << "UDP send failed:" << socket->errorString();
        return 0;
    }
    if (socket->bytesToWrite() > 0 && !socket->waitForBytesWritten(3000))
        return 0;
    return int(sent);
}

bool Connection_UDP::Read(QByteArray &buffer)
{
    // The socket listens on every address: only the chosen controller's datagrams are replies,
    // anything else on this port (another host, another program) is dropped unread.
    while (socket && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid())
            return false;
        if (!datagram.senderAddress().isEqual(host, QHostAddress::TolerantConversion)
            || datagram.senderPort() != int(RemotePort)) {
            qWarning().noquote() << QStringLiteral("UDP datagram from %1:%2 dropped: not the controller")
                                            .arg(datagram.senderAddress().toString())
                                            .arg(datagram.senderPort());
            continue;
        }
        // One accepted datagram is appended per call; further ones wait for the next Read.
        buffer.append(datagram.data());
        ConnectionLog::traffic("I:", buffer);
        return true;
    }
    return false;
}
