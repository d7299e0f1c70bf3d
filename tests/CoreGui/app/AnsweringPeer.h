#pragma once

// A running instance's command port as the hand-off meets it, on 127.0.0.1: it records every
// datagram and answers each from a script, at the sender's host one port above its own, the
// way the program's command port does. An empty answer stays silent.
#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class AnsweringPeer
{
public:
    // The answers in turn; the last one stands for every later datagram.
    explicit AnsweringPeer(QList<QByteArray> script) : m_script(std::move(script))
    {
        // A port whose neighbour above is free too, for the answers.
        for (int attempt = 0; attempt < 50 && m_fd < 0; ++attempt) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in at = loopbackAt(0);
            socklen_t len = sizeof at;
            if (::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0
                || ::getsockname(fd, reinterpret_cast<sockaddr *>(&at), &len) != 0 || ntohs(at.sin_port) == 65535) {
                ::close(fd);
                continue;
            }
            const quint16 port = ntohs(at.sin_port);
            const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in above = loopbackAt(quint16(port + 1));
            const bool free = ::bind(probe, reinterpret_cast<sockaddr *>(&above), sizeof above) == 0;
            ::close(probe);
            if (!free) {
                ::close(fd);
                continue;
            }
            m_fd = fd;
            m_port = port;
        }
        if (m_fd >= 0)
            m_thread = std::thread([this] { run(); });
    }
    ~AnsweringPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    AnsweringPeer(const AnsweringPeer &) = delete;
    AnsweringPeer &operator=(const AnsweringPeer &) = delete;

    bool listening() const { return m_fd >= 0; }
    // Answers from a socket of its own instead of the command port, as a stray program would.
    void answerFromElsewhere() { m_elsewhere = true; }
    quint16 port() const { return m_port; }
    QList<QByteArray> received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    static sockaddr_in loopbackAt(quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    void run()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[8192];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t got = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (got <= 0)
                continue;
            QByteArray answer;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                const int index = m_received.size();
                m_received << QByteArray(buffer, int(got));
                if (!m_script.isEmpty())
                    answer = m_script.value(qMin(index, m_script.size() - 1));
            }
            if (answer.isEmpty())
                continue;
            sockaddr_in to = from;
            to.sin_port = htons(quint16(m_port + 1));
            const int other = m_elsewhere ? ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0) : -1;
            ::sendto(m_elsewhere ? other : m_fd, answer.constData(), size_t(answer.size()), 0,
                     reinterpret_cast<sockaddr *>(&to), sizeof to);
            if (other >= 0)
                ::close(other);
        }
    }

    QList<QByteArray> m_script;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_elsewhere{false};
    std::mutex m_mutex;
    QList<QByteArray> m_received;
    std::thread m_thread;
};
