#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// An HTTP server on 127.0.0.1 that answers each GET with what the test put under its path: a
// 200 with the body, a 302 to another address, a closed connection, an endless multipart stream,
// a body sent one byte at a time, or silence; other paths get a 404.
class VersionFileServer : public QObject
{
    Q_OBJECT
public:
    // The path of the release channel's version file below the server.
    static const QString InfoPath;

    VersionFileServer();

    // "http://127.0.0.1:<port>"
    QString address() const;
    void serve(const QString &path, const QByteArray &body, const QByteArray &contentType = "text/plain")
    {
        m_bodies.insert(path, body);
        m_types.insert(path, contentType);
    }
    // A multipart stream that repeats the frame for as long as the client reads.
    void streamOn(const QString &path, const QByteArray &frame) { m_streams.insert(path, frame); }
    // The body with its full length announced, one byte every intervalMs.
    void slowOn(const QString &path, const QByteArray &body, int intervalMs)
    {
        m_slow.insert(path, body);
        m_slowIntervalMs = intervalMs;
    }
    void closeOn(const QString &path) { m_closing.append(path); }
    void redirect(const QString &path, const QByteArray &location) { m_redirects.insert(path, location); }
    // Reads the request and never answers.
    void hangOn(const QString &path) { m_hanging.append(path); }
    // Whether some path is never answered, so its client can only end by its own time-out.
    bool hangs() const { return !m_hanging.isEmpty(); }

    // Every path asked for, in order.
    QStringList requested;
    // The most connections that were waiting for their answer at one time.
    int maxOpenConnections = 0;

private:
    void answer(QTcpSocket *socket);
    void answered(QTcpSocket *socket);
    void stream(QTcpSocket *socket, const QByteArray &frame);
    void trickle(QTcpSocket *socket, const QByteArray &body);

    QTcpServer m_server;
    QHash<QString, QByteArray> m_bodies;
    QHash<QString, QByteArray> m_types;
    QHash<QString, QByteArray> m_redirects;
    QHash<QString, QByteArray> m_streams;
    QHash<QString, QByteArray> m_slow;
    int m_slowIntervalMs = 100;
    int m_openConnections = 0;
    QStringList m_closing;
    QStringList m_hanging;
};
