/*
 * Starts network requests in the worker thread and publishes the current reply to the thread that
 * waits for it. The request slots hand their new reply to makeCurrent, which retires the previous
 * one and watches the new one for its end, its size and its destruction. The mutex guards the
 * reply pointer, which finishedReply and hasReply read from the waiting thread. It is not
 * recursive, so it must be released before a call that can emit a reply's signals.
 */
#include "Connection_HTTP_Sync_Private.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <mutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// A quote or a line break in the name would end the header value and start a header of the
// caller's choosing; browsers percent-encode them in form-data names, and so do we.
QByteArray quotedFormName(const QByteArray &name)
{
    QByteArray out;
    out.reserve(name.size());
    for (const char c : name) {
        // A quote becomes %22, a carriage return %0D and a line feed %0A; the padding to two
        // digits matters for the last two and for the zero byte.
        if (c == '"' || c == '\r' || c == '\n' || c == '\0')
            out += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

} // namespace

Connection_HTTP_Sync_Private::Connection_HTTP_Sync_Private()
{
    request.setTransferTimeout(TransferTimeoutMs);
}

Connection_HTTP_Sync_Private::~Connection_HTTP_Sync_Private() = default;

QNetworkAccessManager *Connection_HTTP_Sync_Private::network()
{
    // Created on first use, inside a request slot, so that the manager belongs to the worker
    // thread.
    if (!manager)
        manager = new QNetworkAccessManager(this);
    return manager;
}

QNetworkReply *Connection_HTTP_Sync_Private::finishedReply()
{
    std::lock_guard<std::mutex> lock(mutex);
    return replyFinished.load(std::memory_order_acquire) ? reply : nullptr;
}

bool Connection_HTTP_Sync_Private::hasReply()
{
    std::lock_guard<std::mutex> lock(mutex);
    return reply != nullptr;
}

void Connection_HTTP_Sync_Private::makeCurrent(QNetworkReply *newReply)
{
    QNetworkReply *previous;
    {
        // Pointer and flag change under one lock; otherwise finishedReply could pair the new reply
        // with the finished state of the old one.
        std::lock_guard<std::mutex> lock(mutex);
        previous = reply;
        replyFinished = false;
        reply = newReply;
    }
    if (previous) {
        // Cut off first, so that late signals of the old reply no longer reach this object.
        previous->disconnect(this);
        previous->deleteLater();
    }
    connect(newReply, &QObject::destroyed, this, &Connection_HTTP_Sync_Private::setReplyNull);
    connect(newReply, &QNetworkReply::downloadProgress, this, [newReply](qint64 received, qint64 total) {
        // An announced length over the limit ends the transfer early. When the length is unknown
        // total is -1, and the count of received bytes decides.
        if (received > MaxBodyBytes || total > MaxBodyBytes)
            newReply->abort();
    });
    connect(newReply, &QNetworkReply::finished, this, [this, newReply] {
        std::lock_guard<std::mutex> lock(mutex);
        if (reply == newReply)
            replyFinished.store(true, std::memory_order_release);
    });
    // A reply that finished before the connection was made will not signal again, and the waiting
    // thread would poll on without end.
    if (newReply->isFinished())
        replyFinished = true;
}

void Connection_HTTP_Sync_Private::getRequest(const QUrl &url)
{
    request.setUrl(url);
    makeCurrent(network()->get(request));
}

void Connection_HTTP_Sync_Private::deleteResource(const QUrl &url)
{
    request.setUrl(url);
    makeCurrent(network()->deleteResource(request));
}

void Connection_HTTP_Sync_Private::postJson(const QUrl &url, const QJsonObject &bodyObj)
{
    request.setUrl(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    makeCurrent(network()->post(request, QJsonDocument(bodyObj).toJson(QJsonDocument::Indented)));
}

void Connection_HTTP_Sync_Private::postFile(const QUrl &url, const QByteArray &filename, const QByteArray &fileData)
{
    request.setUrl(url);
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"data\"; filename=\"") + quotedFormName(filename) + '"');
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    part.setBody(fileData);
    multipart->append(part);
    // A copy, so that clearing the header leaves the shared request alone. A JSON type set there
    // by postJson would otherwise be sent with the upload.
    QNetworkRequest fileRequest = request;
    // The multipart object sets its own content type with the boundary.
    fileRequest.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    QNetworkReply *newReply = network()->post(fileRequest, multipart);
    // The upload reads from the multipart object while it runs, so it has to live as long as the
    // reply and is deleted with it.
    multipart->setParent(newReply);
    makeCurrent(newReply);
}

void Connection_HTTP_Sync_Private::setReplyNull(QObject *object)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Only the address is compared, as the object is already being destroyed. A reply that is no
    // longer current leaves the state untouched.
    if (object && reply == object) {
        reply = nullptr;
        replyFinished = false;
    }
}

void Connection_HTTP_Sync_Private::abortCurrent()
{
    QNetworkReply *current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = reply;
    }
    // Called without the lock, because abort emits finished and that handler takes the same mutex.
    if (current)
        current->abort();
}

void Connection_HTTP_Sync_Private::shutDown()
{
    QNetworkReply *current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = reply;
        reply = nullptr;
        replyFinished = false;
    }
    if (current) {
        // Without this, abort and delete would call back into the handlers during the shutdown.
        current->disconnect(this);
        current->abort();
        delete current;
    }
    delete manager;
    manager = nullptr;
}
