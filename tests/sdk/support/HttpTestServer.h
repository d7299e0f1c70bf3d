/*
 * Plays the server side of an HTTP exchange on a thread of its own, which starts with the object
 * and is joined when it is destroyed. The thread takes one connection at a time, reads one
 * request, stores it under the lock and then replies or holds the connection open. Each connection
 * is closed after its one request.
 */
#pragma once

// An HTTP server on 127.0.0.1 for one test: records each request as it came and answers with a
// canned reply, or stays silent after the request until stopped. Every wait is bounded.
#include "LoopbackListener.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HttpTestServer
{
public:
    enum Mode { Answer, Silent };

    explicit HttpTestServer(std::string reply, Mode mode = Answer) : m_reply(std::move(reply)), m_mode(mode)
    {
        if (m_listener.valid())
            m_thread = std::thread([this] { serve(); });
    }
    // The flag ends the serving loop, and the join keeps the members alive until the thread has
    // let go of them.
    ~HttpTestServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    unsigned short port() const { return m_listener.port; }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }

    static std::string reply(int status, const std::string &reason, const std::string &body)
    {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nContent-Type: text/plain\r\n\r\n" + body;
    }

private:
    // Head and body as Content-Length says, or what came before the peer stopped.
    static std::string readRequest(int fd)
    {
        std::string got;
        std::size_t headEnd;
        while ((headEnd = got.find("\r\n\r\n")) == std::string::npos) {
            // Asks for at least one byte but takes whatever has arrived, so part of the body may
            // already come along with the head.
            const std::string more = peer::receive(fd, 1, 2000);
            if (more.empty())
                return got;
            got += more;
        }
        std::size_t length = 0;
        const std::size_t field = got.find("Content-Length: ");
        // A match past the head belongs to the body and is ignored; without the header the length
        // stays 0. The number starts 16 characters on, after "Content-Length: ".
        if (field != std::string::npos && field < headEnd)
            length = std::stoul(got.substr(field + 16));
        // With the blank line at offset 50 and a length of 5, the request is 50 + 4 + 5 = 59
        // bytes.
        const std::size_t want = headEnd + 4 + length;
        if (got.size() < want)
            got += peer::receive(fd, want - got.size(), 2000);
        return got;
    }

    void serve()
    {
        // Bounded: about a minute of idle polling at most.
        for (int idle = 0; !m_stop && idle < 1200;) {
            const int fd = m_listener.acceptOne(50);
            if (fd < 0) {
                // Only waits without a connection count: 1200 of 50 ms make 60 seconds.
                ++idle;
                continue;
            }
            const std::string request = readRequest(fd);
            {
                std::lock_guard<std::mutex> hold(m_lock);
                // Stored before the reply goes out, so a client that has its answer finds the
                // request in requests().
                m_requests.push_back(request);
            }
            if (m_mode == Answer)
                peer::sendAll(fd, m_reply);
            else
                for (int i = 0; !m_stop && i < 1200; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::close(fd);
        }
    }

    LoopbackListener m_listener;
    std::string m_reply;
    Mode m_mode;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};
