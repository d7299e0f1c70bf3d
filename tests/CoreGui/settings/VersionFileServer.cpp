#include "VersionFileServer.h"

#include <QHostAddress>
#include <QTcpSocket>

const QString VersionFileServer::InfoPath = QStringLiteral("/Zentrel/cv_private/Release.json");

VersionFileServer::VersionFileServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

QString VersionFileServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void VersionFileServer::answer(QTcpSocket *socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    // "GET <path> HTTP/1.1"
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() > 1 ? QString::fromLatin1(words.at(1)) : QString();
    requested.append(path);
    if (m_hanging.contains(path))
        return;
    if (m_closing.contains(path)) {
        socket->abort();
        return;
    }
    if (m_redirects.contains(path)) {
        socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_redirects.value(path)
                      + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const bool known = m_bodies.contains(path);
    const QByteArray body = known ? m_bodies.value(path) : QByteArray("not here");
    QByteArray reply = known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    reply += "Content-Type: text/plain\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size())
             + "\r\n\r\n" + body;
    socket->write(reply);
    socket->disconnectFromHost();
}
