/*
 * Runs an HTTP server on a thread of its own, so that a test can point a client at it and look
 * afterwards at what was sent. The constructor listens and then starts serve(), which reads a
 * request, records it, picks a reply and closes the link. Test and worker share the routes and the
 * recorded requests under one mutex. A path's reply must be set before its request has fully
 * arrived, because it is chosen then.
 */
#pragma once

#include "LoopbackPeer.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// A small web server on the loopback listener: each request is answered with the reply set for
// its path (or the default one), or never, and is kept as it was sent. One request per
// connection; a request left unanswered holds the server until the client gives up.
class HttpPeer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        bool silent = false;
    };
    // One request as the server saw it.
    struct Request
    {
        QByteArray method;
        QByteArray path;  // without the leading slash and the query
        QByteArray query; // as sent, without the '?'
        QByteArray raw;   // head and body
        QByteArray body;
    };

    // The thread starts last, when the port is known and the fallback is set, so neither changes
    // while serve() runs.
    explicit HttpPeer(bool answer = true)
    {
        fallback.body = "hello";
        fallback.silent = !answer;
        ok = server.listenTcp();
        worker = std::thread([this] { serve(); });
    }
    // Joins before the members go, as the worker uses them. Its waits are short slices (50, 20 and
    // 10 ms), so it soon sees stop.
    ~HttpPeer()
    {
        stop = true;
        worker.join();
    }
    // The path is given as parse() yields it, "upload" and not "/upload?x=1". A second call for a
    // path replaces its reply, also one made by setSilent().
    void setReply(const QByteArray &path, const QByteArray &body, int status = 200)
    {
        std::lock_guard<std::mutex> lock(mutex);
        routes.insert(path, Reply{status, body, false});
    }
    void setSilent(const QByteArray &path)
    {
        std::lock_guard<std::mutex> lock(mutex);
        routes.insert(path, Reply{200, {}, true});
    }
    QString host() const { return QStringLiteral("127.0.0.1:") + QString::number(server.port); }
    QByteArray lastRequest()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests.isEmpty() ? QByteArray() : requests.last().raw;
    }
    QList<QByteArray> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QList<QByteArray> out;
        for (const Request &r : requests)
            out.append(r.raw);
        return out;
    }
    QList<Request> received()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    // The requests of one path, oldest first.
    QList<Request> receivedFor(const QByteArray &path)
    {
        // received() takes the lock and returns a copy; holding the mutex here as well would
        // deadlock, since it is not recursive.
        QList<Request> out;
        for (const Request &r : received())
            if (r.path == path)
                out.append(r);
        return out;
    }

    bool ok = false;
    LoopbackPeer server;

private:
    // headEnd is the index of the blank line's "\r\n\r\n", so the body starts 4 bytes later. "POST
    // /upload?x=1 HTTP/1.1" gives method "POST", path "upload" and query "x=1". Missing words come
    // out empty, because value() tolerates an index past the end.
    static Request parse(const QByteArray &raw, int headEnd)
    {
        Request r;
        r.raw = raw;
        const QByteArray first = raw.left(raw.indexOf("\r\n"));
        const QList<QByteArray> words = first.split(' ');
        r.method = words.value(0);
        QByteArray target = words.value(1);
        if (target.startsWith('/'))
            target.remove(0, 1);
        const int q = target.indexOf('?');
        r.path = q < 0 ? target : target.left(q);
        r.query = q < 0 ? QByteArray() : target.mid(q + 1);
        r.body = raw.mid(headEnd + 4);
        return r;
    }

    // Waits until the client closes the connection (or the server stops).
    void waitForClose()
    {
        while (!stop) {
            pollfd p{server.peer, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                // Whatever the client still sends is thrown away; 0 or an error from recv ends the
                // wait.
                char buf[4096];
                if (::recv(server.peer, buf, sizeof buf, 0) <= 0)
                    return;
            }
        }
    }

    void serve()
    {
        while (!stop) {
            if (!server.accept(50))
                continue;
            QByteArray got;
            while (!stop) {
                const QByteArray more = server.receive(1, 20);
                got += more;
                const int end = got.indexOf("\r\n\r\n");
                if (end < 0)
                    continue;
                int length = 0;
                // Header names are matched in any case. "Content-Length: 12\r" leaves " 12\r"
                // after 15 characters, and trimming makes it 12. Without the header the length
                // stays 0 and no body is awaited.
                for (const QByteArray &line : got.left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toInt();
                while (!stop && got.size() < end + 4 + length)
                    got += server.receive(end + 4 + length - got.size(), 20);
                const Request request = parse(got, end);
                Reply reply;
                {
                    // The request is recorded before the reply goes out, so a client that has its
                    // answer finds its request in the list. The reply is copied, so that sending
                    // or staying silent does not hold the lock.
                    std::lock_guard<std::mutex> lock(mutex);
                    requests.append(request);
                    reply = routes.value(request.path, fallback);
                }
                if (reply.silent) {
                    waitForClose();
                } else {
                    server.send("HTTP/1.1 " + QByteArray::number(reply.status)
                                + (reply.status < 300 ? " OK" : " Error") + "\r\nContent-Length: "
                                + QByteArray::number(reply.body.size())
                                + "\r\nConnection: close\r\n\r\n" + reply.body);
                }
                server.closePeer();
                break;
            }
        }
    }

    std::atomic<bool> stop{false};
    std::thread worker;
    std::mutex mutex;
    Reply fallback;
    QMap<QByteArray, Reply> routes;
    QList<Request> requests;
};
