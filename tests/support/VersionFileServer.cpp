/*
 * Accepts loopback connections, gathers each request until its header is complete, and answers by
 * looking the path up in the tables the test filled. A path in several tables gets the first match
 * in the order hang, close, redirect, stream, slow, body. The state of a connection lives in
 * dynamic properties of its socket. All of it is driven by signals, so the server's thread must
 * run an event loop while a client waits.
 */
#include "VersionFileServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

const QString VersionFileServer::InfoPath = QStringLiteral("/Zentrel/cv_private/Release.json");

VersionFileServer::VersionFileServer()
{
    // Port 0 lets the system pick a free port, which address() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            socket->setProperty("open", true);
            maxOpenConnections = std::max(maxOpenConnections, ++m_openConnections);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { answered(socket); });
        }
    });
}

QString VersionFileServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void VersionFileServer::answer(QTcpSocket *socket)
{
    // A request may arrive in pieces, such as "GET /a HT" and then the rest, so the bytes are kept
    // on the socket until the blank line comes.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    // "GET <path> HTTP/1.1"
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    // The path is matched as sent, query included: "/a?b=1" is not "/a".
    const QString path = words.size() > 1 ? QString::fromLatin1(words.at(1)) : QString();
    requested.append(path);
    if (m_hanging.contains(path))
        return;
    if (m_closing.contains(path)) {
        // Counted off first; abort() then signals the disconnection, and the second answered()
        // finds "open" already false.
        answered(socket);
        socket->abort();
        return;
    }
    if (m_redirects.contains(path)) {
        socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_redirects.value(path)
                      + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        answered(socket);
        // Closes only after the queued reply has been written, unlike abort().
        socket->disconnectFromHost();
        return;
    }
    if (m_streams.contains(path)) {
        stream(socket, m_streams.value(path));
        return;
    }
    if (m_slow.contains(path)) {
        trickle(socket, m_slow.value(path));
        return;
    }
    const bool known = m_bodies.contains(path);
    const QByteArray body = known ? m_bodies.value(path) : QByteArray("not here");
    QByteArray reply = known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    reply += "Content-Type: " + m_types.value(path, "text/plain") + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size())
             + "\r\n\r\n" + body;
    socket->write(reply);
    answered(socket);
    socket->disconnectFromHost();
}

// A connection counts as open until its whole answer is written or it is gone.
void VersionFileServer::answered(QTcpSocket *socket)
{
    // Reached both from a finished answer and from the disconnection; the flag lets each
    // connection lower the count once.
    if (socket->property("open").toBool()) {
        socket->setProperty("open", false);
        --m_openConnections;
    }
}

void VersionFileServer::stream(QTcpSocket *socket, const QByteArray &frame)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=frame\r\n"
                  "Connection: close\r\n\r\n");
    const QByteArray part = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: "
                            + QByteArray::number(frame.size()) + "\r\n\r\n" + frame + "\r\n";
    // Keep a little queued, so the stream lasts while the client reads and stops when it leaves.
    auto more = [socket, part] {
        // With a part of 100 KiB and an empty queue, three are written, since 200 KiB is still
        // below the limit and 300 KiB is not. Each bytesWritten signal then tops the queue up.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024)
            socket->write(part);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

void VersionFileServer::trickle(QTcpSocket *socket, const QByteArray &body)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
    auto *timer = new QTimer(socket);
    // Shared, so the position outlasts each call of the lambda, whose own captures are const.
    auto sent = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        if (*sent >= body.size() || socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    // The first byte goes out after one interval: at 100 ms, a body of 3 bytes is sent at about
    // 100, 200 and 300 ms, and the next tick stops the timer.
    timer->start(m_slowIntervalMs);
}
