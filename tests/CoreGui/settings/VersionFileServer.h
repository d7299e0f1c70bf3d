#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// An update server on 127.0.0.1 that answers each GET with what the test put under its path:
// a 200 with the body, a 302 to another address, or a closed connection; other paths get a 404.
class VersionFileServer : public QObject
{
    Q_OBJECT
public:
    // The path of the release channel's version file below the server.
    static const QString InfoPath;

    VersionFileServer();

    // "http://127.0.0.1:<port>"
    QString address() const;
    void serve(const QString &path, const QByteArray &body) { m_bodies.insert(path, body); }
    void closeOn(const QString &path) { m_closing.append(path); }
    void redirect(const QString &path, const QByteArray &location) { m_redirects.insert(path, location); }
    // Reads the request and never answers.
    void hangOn(const QString &path) { m_hanging.append(path); }

    // Every path asked for, in order.
    QStringList requested;

private:
    void answer(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, QByteArray> m_bodies;
    QHash<QString, QByteArray> m_redirects;
    QStringList m_closing;
    QStringList m_hanging;
};
