/*
 * Runs the HTTP transport against a small local server and checks the URLs it builds, the requests
 * it sends and the ways a wait can end. Get and the Post calls block until the reply has finished,
 * then hand it back, while the server keeps the raw request for comparison. A peer built with
 * false never answers, which drives the timeout, abort and destruction tests.
 */
#include "Connection_HTTP_Sync.h"
#include "HttpPeer.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QUrlQuery>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

TEST(HttpUrls, BaseSlashPathAndSortedQuery)
{
    Connection_HTTP_Sync http;
    http.SetHost(QStringLiteral("203.0.113.7"));
    EXPECT_EQ(http.baseUrl, QByteArray("http://203.0.113.7"));
    EXPECT_EQ(http.FileUrl("status").toString(), QStringLiteral("http://203.0.113.7/status"));
    // A complete URL passes through unchanged instead of being appended to the base.
    EXPECT_EQ(http.FileUrl("http://203.0.113.7/files/a").toString(), QStringLiteral("http://203.0.113.7/files/a"));
    const QMap<QByteArray, QByteArray> query{{"b", "2"}, {"a", "1"}};
    // QMap iterates in key order, so the parameters come out as a, b although b was entered first.
    EXPECT_EQ(http.MakeUrl("cmd", query).toString(), QStringLiteral("http://203.0.113.7/cmd?a=1&b=2"));
}

TEST(HttpUrls, QueryValuesCannotAddParametersOrAFragment)
{
    Connection_HTTP_Sync http;
    http.SetHost(QStringLiteral("203.0.113.7"));
    // Left unescaped, the & would begin a second parameter and the # a fragment, cutting the file
    // name short at "a".
    const QUrl url = http.MakeUrl("cmd", {{"file", "a&laser=1#x y"}});
    const QUrlQuery parsed(url);
    EXPECT_TRUE(url.fragment().isEmpty());
    ASSERT_EQ(parsed.queryItems().size(), 1);
    EXPECT_EQ(parsed.queryItemValue(QStringLiteral("file"), QUrl::FullyDecoded), QStringLiteral("a&laser=1#x y"));
}

TEST(HttpStream, StreamOperationsAnswerClosed)
{
    Connection_HTTP_Sync http;
    QByteArray data;
    EXPECT_EQ(http.Kind(), 7);
    EXPECT_TRUE(http.DevicePresent());
    // Requests need no open stream, so the stream calls report a closed connection while the
    // device still counts as present.
    EXPECT_FALSE(http.Open(100));
    EXPECT_FALSE(http.IsOpen());
    EXPECT_EQ(http.Write("x", 1), 0);
    EXPECT_FALSE(http.Read(data));
    EXPECT_FALSE(http.ReadLine(data));
}

TEST(HttpLoopback, GetReturnsTheFinishedReply)
{
    HttpPeer peer(true);
    ASSERT_TRUE(peer.ok);
    Connection_HTTP_Sync http;
    http.SetHost(QStringLiteral("127.0.0.1:") + QString::number(peer.server.port));
    QNetworkReply *reply = http.Get("status", {{"z", "9"}, {"m", "5"}});
    ASSERT_NE(reply, nullptr);
    // Already finished on return, so the caller can read the body without running an event loop.
    EXPECT_TRUE(reply->isFinished());
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(reply->readAll(), QByteArray("hello"));
    EXPECT_TRUE(peer.lastRequest().startsWith("GET /status?m=5&z=9 HTTP/1.1\r\n"));
    EXPECT_FALSE(http.IsOpen());
}

TEST(HttpLoopback, PostFileSendsOneFormDataPart)
{
    HttpPeer peer(true);
    ASSERT_TRUE(peer.ok);
    Connection_HTTP_Sync http;
    http.SetHost(QStringLiteral("127.0.0.1:") + QString::number(peer.server.port));
    QNetworkReply *reply = http.PostFile("upload", "a.txt", "G0 X0\n");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    const QByteArray request = peer.lastRequest();
    EXPECT_TRUE(request.startsWith("POST /upload HTTP/1.1\r\n"));
    EXPECT_TRUE(request.contains("multipart/form-data; boundary="));
    EXPECT_TRUE(request.contains("Content-Disposition: form-data; name=\"data\"; filename=\"a.txt\""));
    EXPECT_TRUE(request.contains("Content-Type: text/plain"));
    // The blank line ends the part's headers; the file content follows unaltered, and the last
    // CRLF belongs to the boundary after it.
    EXPECT_TRUE(request.contains("\r\n\r\nG0 X0\n\r\n"));
}

TEST(HttpLoopback, FileNameCannotAddHeadersToThePart)
{
    HttpPeer peer(true);
    ASSERT_TRUE(peer.ok);
    Connection_HTTP_Sync http;
    http.SetHost(QStringLiteral("127.0.0.1:") + QString::number(peer.server.port));
    QNetworkReply *reply = http.PostFile("upload", "a\".txt\r\nX-Injected: 1", "G0\n");
    ASSERT_NE(reply, nullptr);
    const QByteArray request = peer.lastRequest();
    EXPECT_FALSE(request.contains("\r\nX-Injected"));
    // The quote, CR and LF are percent-encoded as %22, %0D and %0A, so the name stays inside its
    // quotes on one line and X-Injected is just part of it.
    EXPECT_TRUE(request.contains("filename=\"a%22.txt%0D%0AX-Injected: 1\"\r\n"));
}

TEST(HttpLoopback, JsonContentTypeStaysForLaterRequests)
{
    HttpPeer peer(true);
    ASSERT_TRUE(peer.ok);
    Connection_HTTP_Sync http;
    http.SetHost(QStringLiteral("127.0.0.1:") + QString::number(peer.server.port));
    ASSERT_NE(http.PostJson(http.FileUrl("cmd"), QJsonObject{{QStringLiteral("laser"), 1}}), nullptr);
    // The space after the colon comes from Qt's indented JSON form; the compact form has none.
    EXPECT_TRUE(peer.lastRequest().contains("\"laser\": 1"));
    // This request has no body of its own, yet it carries the content type that the JSON post left
    // on the connection.
    ASSERT_NE(http.Get("status"), nullptr);
    EXPECT_TRUE(peer.lastRequest().contains("Content-Type: application/json"));
}

TEST(HttpLoopback, SilentServerEndsTheWaitAtTheTransferTimeout)
{
    HttpPeer peer(false);
    ASSERT_TRUE(peer.ok);
    Connection_HTTP_Sync http;
    http.SetHost(QStringLiteral("127.0.0.1:") + QString::number(peer.server.port));
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = http.Get("status");
    const qint64 waited = timer.elapsed();
    ASSERT_NE(reply, nullptr);
    // A request that timed out still yields a reply object, so a caller has to look at the error
    // and not only for null.
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    EXPECT_GE(waited, 900);
    EXPECT_LT(waited, 3000);
}

TEST(HttpLoopback, AbortFromAnotherThreadEndsAHangingRequest)
{
    HttpPeer peer(false);
    ASSERT_TRUE(peer.ok);
    Connection_HTTP_Sync http;
    http.SetHost(QStringLiteral("127.0.0.1:") + QString::number(peer.server.port));
    // Aborted once the server holds the request, not after a fixed sleep that a busy machine
    // stretches towards the transfer timeout (1 s), which would end the request as well.
    std::thread aborter([&] {
        waitUntil([&] { return !peer.received().isEmpty(); });
        http.abort();
    });
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = http.Get("status");
    // Joined before the assertion below, which may leave the test early: destroying a thread that
    // is still joinable would terminate the program.
    aborter.join();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    // Staying below the 1 s transfer timeout shows that the abort ended the request.
    EXPECT_LT(timer.elapsed(), 900);
}

TEST(HttpLoopback, DestroyingWithAHangingRequestReturns)
{
    HttpPeer peer(false);
    ASSERT_TRUE(peer.ok);
    auto *http = new Connection_HTTP_Sync;
    http->SetHost(QStringLiteral("127.0.0.1:") + QString::number(peer.server.port));
    // Emitting the signal directly starts the request without the blocking wait of Get, so it is
    // still pending when the object is deleted.
    emit http->internalGetRequest(http->FileUrl("status"));
    QElapsedTimer timer;
    timer.start();
    delete http;
    EXPECT_LT(timer.elapsed(), 1500);
}

}

namespace {

// Replies of a controller are small: a body over the limit is refused, one at it is read whole,
// and an error status is no body to parse.
TEST(HttpLoopback, ReadBodyRefusesOversizedAndFailedReplies)
{
    struct Case
    {
        const char *name;
        int status;
        qint64 size;
        bool accepted;
    };
    const Case cases[] = {
        {"small", 200, 17, true},
        {"exactly the limit", 200, Connection_HTTP_Sync::MaxBodyBytes, true},
        {"one byte over", 200, Connection_HTTP_Sync::MaxBodyBytes + 1, false},
        {"not found", 404, 9, false},
        {"server error", 500, 9, false},
    };
    for (const Case &c : cases) {
        // A new server and connection for each case keep one case's reply from affecting the next.
        HttpPeer peer;
        ASSERT_TRUE(peer.ok);
        peer.setReply("status", QByteArray(int(c.size), 'x'), c.status);
        Connection_HTTP_Sync http;
        http.SetHost(peer.host());
        // Old content shows that a refused reply empties the body rather than leaving it as it
        // was.
        QByteArray body("stale");
        EXPECT_EQ(Connection_HTTP_Sync::ReadBody(http.Get("status"), body), c.accepted) << c.name;
        EXPECT_EQ(body.size(), c.accepted ? c.size : 0) << c.name;
    }
    QByteArray body("stale");
    // A null reply is refused in the same way, so the result of Get can be passed on without a
    // check.
    EXPECT_FALSE(Connection_HTTP_Sync::ReadBody(nullptr, body));
    EXPECT_TRUE(body.isEmpty());
}

} // namespace
