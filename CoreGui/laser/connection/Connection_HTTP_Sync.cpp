/*
 * Turns asynchronous network requests into calls that block until the reply has finished. Each
 * request operation builds or takes a URL, emits an internal signal that the worker handles in its
 * own thread, and then polls the worker in waitForReply. The reply stays owned by the worker,
 * which replaces it at the next request, so a caller has to read it before asking again. SetHost
 * has to come before relative paths are used, as FileUrl puts baseUrl in front of them.
 */
#include "Connection_HTTP_Sync.h"

#include "ConnectionLog.h"

#include <QDebug>
#include <QNetworkReply>
#include <QThread>
#include <QUrlQuery>

Connection_HTTP_Sync::Connection_HTTP_Sync(QObject *parent)
    : Connection(parent), workerThread(new QThread(this))
{
    workerThread->setObjectName(QStringLiteral("Cubiio HTTP Sync Thread"));
    worker.moveToThread(workerThread);
    // With a blocking connection emit returns only after the slot has run. By then the new reply
    // is current, so waitForReply cannot pick up the one before it.
    connect(this, &Connection_HTTP_Sync::internalGetRequest, &worker, &Connection_HTTP_Sync_Private::getRequest,
            Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalPostJson, &worker, &Connection_HTTP_Sync_Private::postJson,
            Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalPostFile, &worker, &Connection_HTTP_Sync_Private::postFile,
            Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalDelete, &worker, &Connection_HTTP_Sync_Private::deleteResource,
            Qt::BlockingQueuedConnection);
    workerThread->start(QThread::InheritPriority);
}

Connection_HTTP_Sync::~Connection_HTTP_Sync()
{
    // Must come before quit: the blocking call needs the worker's event loop, and the reply and
    // the manager have to be deleted in the thread they live in.
    QMetaObject::invokeMethod(&worker, "shutDown", Qt::BlockingQueuedConnection);
    workerThread->quit();
    while (!workerThread->wait(200)) {
        CONNECTION_DEBUG() << "Connection http sync thread isn't dead yet";
        QThread::msleep(250);
    }
    CONNECTION_DEBUG() << "http sync pThread deleted successfully";
}

void Connection_HTTP_Sync::SetHost(const QString &text)
{
    address = QHostAddress(text);
    baseUrl = QByteArray("http://") + text.toLocal8Bit();
}

QUrl Connection_HTTP_Sync::FileUrl(const QByteArray &path) const
{
    // A path that already starts with the base is taken as a whole URL and not prefixed a second
    // time.
    if (!baseUrl.isEmpty() && path.startsWith(baseUrl))
        return QUrl::fromEncoded(path, QUrl::TolerantMode);
    return QUrl::fromEncoded(baseUrl + '/' + path, QUrl::TolerantMode);
}

QUrl Connection_HTTP_Sync::MakeUrl(const QByteArray &path, const QMap<QByteArray, QByteArray> &query) const
{
    QUrl url = FileUrl(path);
    if (!query.isEmpty()) {
        QUrlQuery items;
        for (auto it = query.constBegin(); it != query.constEnd(); ++it)
            items.addQueryItem(QString::fromUtf8(it.key()), QString::fromUtf8(it.value()));
        // Replaces a query contained in the path; with an empty map the path keeps its own. The
        // items follow the key order of the map.
        url.setQuery(items);
    }
    return url;
}

QNetworkReply *Connection_HTTP_Sync::waitForReply()
{
    // The transfer time-out of the request ends a controller that stops answering.
    while (worker.hasReply()) {
        // A failed or aborted reply counts as finished too, so callers have to check its error, as
        // ReadBody does.
        if (QNetworkReply *done = worker.finishedReply())
            return done;
        QThread::msleep(50);
    }
    return nullptr;
}

// The blocking hand-over would deadlock in the worker's own thread.
bool Connection_HTTP_Sync::inWorkerThread() const
{
    if (QThread::currentThread() != workerThread)
        return false;
    qWarning() << "HTTP request issued from the HTTP worker thread";
    return true;
}

QNetworkReply *Connection_HTTP_Sync::GetRequest(const QUrl &url)
{
    if (inWorkerThread())
        return nullptr;
    emit internalGetRequest(url);
    return waitForReply();
}

QNetworkReply *Connection_HTTP_Sync::Get(const QByteArray &path)
{
    return GetRequest(FileUrl(path));
}

QNetworkReply *Connection_HTTP_Sync::Get(const QByteArray &path, const QMap<QByteArray, QByteArray> &query)
{
    return GetRequest(MakeUrl(path, query));
}

QNetworkReply *Connection_HTTP_Sync::PostFile(const QByteArray &path, const QByteArray &filename,
                                              const QByteArray &data)
{
    if (inWorkerThread())
        return nullptr;
    emit internalPostFile(FileUrl(path), filename, data);
    return waitForReply();
}

QNetworkReply *Connection_HTTP_Sync::PostJson(const QUrl &url, const QJsonObject &body)
{
    if (inWorkerThread())
        return nullptr;
    emit internalPostJson(url, body);
    return waitForReply();
}

QNetworkReply *Connection_HTTP_Sync::DeleteRequest(const QUrl &url)
{
    if (inWorkerThread())
        return nullptr;
    emit internalDelete(url);
    return waitForReply();
}

bool Connection_HTTP_Sync::ReadBody(QNetworkReply *reply, QByteArray &body)
{
    body.clear();
    if (reply == nullptr || reply->error() != QNetworkReply::NoError)
        return false;
    // A body is only ever read whole here, so the size already received is the size to refuse.
    if (reply->bytesAvailable() > MaxBodyBytes)
        return false;
    // Asking for one byte more than the limit exposes a body that is too long: 1048576 bytes pass,
    // 1048577 are refused.
    body = reply->read(MaxBodyBytes + 1);
    if (body.size() > MaxBodyBytes) {
        body.clear();
        return false;
    }
    return true;
}

void Connection_HTTP_Sync::abort()
{
    // Queued, so this returns at once. The aborted reply then finishes with an error, which
    // releases a thread blocked in waitForReply.
    QMetaObject::invokeMethod(&worker, "abortCurrent", Qt::QueuedConnection);
}
