#include "network/HttpClient.h"

#include "string/StringUtils.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <iostream>

namespace {

constexpr unsigned HttpDefaultTimeoutMs = 30000;

// Runs the one pending operation to its end and throws what it failed with.
void httpRunStep(boost::asio::io_context &context, const boost::system::error_code &result)
{
    context.run();
    context.restart();
    if (result)
        throw boost::system::system_error(result);
}

} // namespace

HttpClient::HttpClient(const std::string &host, unsigned short port, bool keepAlive)
    : m_host(host), m_port(utils::format("%d", static_cast<int>(port))), m_keepAlive(keepAlive),
      m_timeoutMs(HttpDefaultTimeoutMs)
{
}

HttpClient::HttpClient(const HttpClient &other) = default;
HttpClient &HttpClient::operator=(const HttpClient &other) = default;
HttpClient::~HttpClient() = default;

SdkError HttpClient::get(const std::string &target, std::string &response)
{
    return request(false, target, std::string(), response);
}

SdkError HttpClient::post(const std::string &target, const std::string &body, std::string &response)
{
    return request(true, target, body, response);
}

void HttpClient::setTimeout(unsigned ms)
{
    m_timeoutMs = ms == 0 ? HttpDefaultTimeoutMs : ms;
}

// The stream's own timer bounds each step, which only its asynchronous operations honour: each
// step is started and then run to its end on this thread.
SdkError HttpClient::request(bool isPost, const std::string &target, const std::string &body, std::string &response)
{
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    namespace http = boost::beast::http;
    try {
        asio::io_context context;
        asio::ip::tcp::resolver resolver(context);
        beast::tcp_stream stream(context);
        const auto endpoints = resolver.resolve(m_host, m_port);
        const std::chrono::milliseconds limit(m_timeoutMs);
        boost::system::error_code result;

        stream.expires_after(limit);
        stream.async_connect(endpoints, [&result](const boost::system::error_code &error,
                                                  const asio::ip::tcp::endpoint &) { result = error; });
        httpRunStep(context, result);

        http::request<http::string_body> message(isPost ? http::verb::post : http::verb::get, target, 11);
        message.set(http::field::host, m_host);
        message.set(http::field::user_agent, "HTTP Client");
        message.set(http::field::content_type, "text/plain");
        if (m_keepAlive)
            message.set(http::field::connection, "keep-alive");
        if (isPost)
            message.body() = body;
        message.prepare_payload();

        stream.expires_after(limit);
        http::async_write(stream, message,
                          [&result](const boost::system::error_code &error, std::size_t) { result = error; });
        httpRunStep(context, result);

        // The parser's own body limit (8 MB) refuses larger answers.
        beast::flat_buffer buffer;
        http::response<http::string_body> answer;
        stream.expires_after(limit);
        http::async_read(stream, buffer, answer,
                         [&result](const boost::system::error_code &error, std::size_t) { result = error; });
        httpRunStep(context, result);

        if (!m_keepAlive) {
            boost::system::error_code ignored;
            stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            stream.socket().close(ignored);
        }
        response = answer.body();
        return SdkError_Ok;
    } catch (const std::exception &error) {
        std::cerr << "Error: " << error.what() << std::endl;
        return SdkError_Failed;
    }
}

std::string HttpClient::urlEncode(const std::string &text)
{
    static const char digits[] = "0123456789abcdef";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool alphanumeric = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
        if (alphanumeric || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            encoded += c;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0xF];
        }
    }
    return encoded;
}
