// The HTTP client against an in-test server on 127.0.0.1 that records what it was sent.
#include "network/HttpClient.h"

#include "../support/HttpTestServer.h"
#include "StdoutCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// Walks from line start to line start. A last line without a newline is still looked at, and a
// newline at the very end opens no further empty line, because start then equals the size and the
// loop stops.
int countLinesStartingWith(const std::string &text, const std::string &head)
{
    int count = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // compare() shortens the range to what is left of the text, so a last line shorter than
        // head is unequal and does not throw.
        if (text.compare(start, head.size(), head) == 0)
            ++count;
        start = end + 1;
    }
    return count;
}

// Counts newline characters, so text after the last newline is not counted. One here together with
// one "Error: " line means that the message is a single, finished line.
int lineCount(const std::string &text)
{
    int count = 0;
    for (char c : text)
        count += c == '\n';
    return count;
}

} // namespace

TEST(HttpClientTest, RequestsGoOutFieldByField)
{
    struct Case
    {
        const char *name;
        bool keepAlive;
        bool post;
        std::string target;
        std::string body;
        // The whole request byte for byte, so the order of the fields matters too. Content-Length
        // goes out with a POST even when the body is empty, and not with a GET.
        std::string expected;
    } const cases[] = {
        {"get, keep-alive", true, false, "/status?id=3", "",
         "GET /status?id=3 HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: HTTP Client\r\nContent-Type: text/plain\r\n"
         "Connection: keep-alive\r\n\r\n"},
        {"get", false, false, "/", "",
         "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: HTTP Client\r\nContent-Type: text/plain\r\n\r\n"},
        {"post", false, true, "/job", "hello",
         "POST /job HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: HTTP Client\r\nContent-Type: text/plain\r\n"
         "Content-Length: 5\r\n\r\nhello"},
        {"post, keep-alive, empty body", true, true, "/empty", "",
         "POST /empty HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: HTTP Client\r\nContent-Type: text/plain\r\n"
         "Connection: keep-alive\r\nContent-Length: 0\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own server, so the recorded list holds just this row's request.
        HttpTestServer server(HttpTestServer::reply(200, "OK", "done"));
        // No server can be reached on port 0, so going on would only produce misleading failures.
        ASSERT_NE(server.port(), 0);
        HttpClient client("127.0.0.1", server.port(), c.keepAlive);
        // A copy serves as the original does.
        HttpClient copy(client);
        std::string response;
        const SdkError result = c.post ? copy.post(c.target, c.body, response) : copy.get(c.target, response);
        EXPECT_EQ(result, SdkError_Ok);
        EXPECT_EQ(response, "done");
        const std::vector<std::string> requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], c.expected);
    }
}

TEST(HttpClientTest, StatusIsNotLookedAt)
{
    HttpTestServer server(HttpTestServer::reply(404, "Not Found", "<h1>no such page</h1>"));
    HttpClient client("127.0.0.1", server.port(), false);
    // The old text must be replaced by the body, not added to.
    std::string response = "old";
    // SdkError_Ok speaks of the exchange, not of the page: a 404 answer succeeds and hands over
    // its body.
    EXPECT_EQ(client.get("/missing", response), SdkError_Ok);
    EXPECT_EQ(response, "<h1>no such page</h1>");
}

TEST(HttpClientTest, FailuresSayOneLineAndLeaveTheResponse)
{
    // The listener lives only inside the block below. Its port number outlives it and serves as an
    // address where nobody answers.
    unsigned short closed = 0;
    {
        LoopbackListener listener;
        closed = listener.port;
    }
    HttpTestServer silent("", HttpTestServer::Silent);
    struct Case
    {
        const char *name;
        unsigned short port;
    } const cases[] = {{"nothing listening", closed}, {"silent server", silent.port()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client("127.0.0.1", c.port, true);
        // Keeps the wait for the silent server short. The 10 second bound below is far wider, so a
        // slow machine passes while a client that waits on without end does not.
        client.setTimeout(300);
        std::string response = "kept";
        // The capture takes the descriptor it is given, here stderr, and must exist before the
        // request that writes the message.
        StdoutCapture errors(STDERR_FILENO);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.get("/", response), SdkError_Failed);
        const auto took = std::chrono::steady_clock::now() - start;
        const std::string text = errors.text();
        EXPECT_EQ(lineCount(text), 1) << text;
        EXPECT_EQ(countLinesStartingWith(text, "Error: "), 1) << text;
        EXPECT_EQ(response, "kept");
        EXPECT_LT(took, std::chrono::seconds(10));
    }
}

TEST(HttpClientTest, BodiesPastTheLimitAreRefused)
{
    // The limit itself is allowed: 8388608 bytes arrive, one byte more is refused.
    const std::size_t limit = 8 * 1024 * 1024;
    struct Case
    {
        std::size_t size;
        SdkError result;
    } const cases[] = {{limit, SdkError_Ok}, {limit + 1, SdkError_Failed}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        HttpTestServer server(HttpTestServer::reply(200, "OK", std::string(c.size, 'b')));
        HttpClient client("127.0.0.1", server.port(), false);
        client.setTimeout(30000);
        std::string response = "kept";
        StdoutCapture errors(STDERR_FILENO);
        EXPECT_EQ(client.get("/big", response), c.result);
        const std::string text = errors.text();
        // 4 is the length of "kept", the text a refused body must leave in place.
        EXPECT_EQ(response.size(), c.result == SdkError_Ok ? c.size : 4u);
        EXPECT_EQ(countLinesStartingWith(text, "Error: "), c.result == SdkError_Ok ? 0 : 1) << text;
    }
}

TEST(HttpClientTest, UrlEncoding)
{
    struct Case
    {
        // std::string and not a char pointer, because one row holds a NUL byte. Encoding goes byte
        // by byte, so a letter of two UTF-8 bytes becomes two escapes. A space becomes "+", and a
        // real plus sign becomes %2b so that the two stay apart.
        std::string text;
        std::string encoded;
    } const cases[] = {
        {"a b&c/d", "a+b%26c%2fd"},
        {"\xC3\xA4", "%c3%a4"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"", ""},
        {std::string("\0\xFF", 2), "%00%ff"},
        {"100%+=?", "100%25%2b%3d%3f"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HttpClient::urlEncode(c.text), c.encoded) << c.text;
}
