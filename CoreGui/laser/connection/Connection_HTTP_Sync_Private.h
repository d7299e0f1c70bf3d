#pragma once

#include <QJsonObject>
#include <mutex>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>

#include <atomic>

class QNetworkAccessManager;
class QNetworkReply;

// Runs the HTTP requests of Connection_HTTP_Sync in a thread of its own, so that the network
// event handling never depends on the caller's event loop. One request is current at a time.
class Connection_HTTP_Sync_Private : public QObject
{
    Q_OBJECT

public:
    Connection_HTTP_Sync_Private();
    ~Connection_HTTP_Sync_Private() override;

    // The current reply once it has finished; null while it runs or when there is none.
    QNetworkReply *finishedReply();
    bool hasReply();

    static constexpr int TransferTimeoutMs = 1000;
    // Controller replies are small; a longer body is cut off, never held whole.
    static constexpr qint64 MaxBodyBytes = 1024 * 1024;

public slots:
    void getRequest(const QUrl &url);
    void deleteResource(const QUrl &url);
    void postJson(const QUrl &url, const QJsonObject &bodyObj);
    void postFile(const QUrl &url, const QByteArray &filename, const QByteArray &fileData);
    void setReplyNull(QObject *object = nullptr);
    void abortCurrent();
    void shutDown();

private:
    QNetworkAccessManager *network();
    void makeCurrent(QNetworkReply *newReply);

    QNetworkReply *reply = nullptr;
    std::atomic<bool> replyFinished{false};
    std::mutex mutex;
    QNetworkAccessManager *manager = nullptr;
    QNetworkRequest request;
};
