#pragma once

#include "Connection.h"
#include "Connection_HTTP_Sync_Private.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QMap>
#include <QUrl>

class QNetworkReply;
class QThread;

// Blocking HTTP requests to a controller with a small web interface. Not a byte stream: the
// stream operations answer "closed" and protocols call the request operations instead.
class Connection_HTTP_Sync : public Connection
{
    Q_OBJECT

public:
    explicit Connection_HTTP_Sync(QObject *parent = nullptr);
    ~Connection_HTTP_Sync() override;
    using Connection::Write;

    int Kind() const override { return 7; }
    bool IsOpen() override { return false; }
    bool Open(int) override { return false; }
    void OpenPort() override {}
    void Close() override {}
    int Write(const char *, int) override { return 0; }
    bool Read(QByteArray &) override { return false; }
    bool ReadLine(QByteArray &) override { return false; }

    void SetHost(const QString &address);
    QUrl FileUrl(const QByteArray &path) const;
    QUrl MakeUrl(const QByteArray &path, const QMap<QByteArray, QByteArray> &query) const;

    // Each waits until its reply has finished and answers it; the reply stays valid until the
    // next request. Null when the request could not start.
    QNetworkReply *GetRequest(const QUrl &url);
    QNetworkReply *Get(const QByteArray &path);
    QNetworkReply *Get(const QByteArray &path, const QMap<QByteArray, QByteArray> &query);
    QNetworkReply *PostFile(const QByteArray &path, const QByteArray &filename, const QByteArray &data);
    QNetworkReply *PostJson(const QUrl &url, const QJsonObject &body);
    QNetworkReply *DeleteRequest(const QUrl &url);

    // The body of a finished reply when the request succeeded (no network or HTTP error) and the
    // body is within the reply size limit; false otherwise, with body empty.
    static bool ReadBody(QNetworkReply *reply, QByteArray &body);
    static constexpr qint64 MaxBodyBytes = Connection_HTTP_Sync_Private::MaxBodyBytes;

    QHostAddress address;
    QByteArray baseUrl;

signals:
    void internalGetRequest(const QUrl &url);
    void internalPostJson(const QUrl &url, const QJsonObject &bodyObj);
    void internalPostFile(const QUrl &url, const QByteArray &filename, const QByteArray &fileData);
    void internalDelete(const QUrl &url);

public slots:
    // Ends the request in progress; safe from any thread.
    void abort();

private:
    QNetworkReply *waitForReply();
    bool inWorkerThread() const;

    QThread *workerThread;
    Connection_HTTP_Sync_Private worker;
};
