#pragma once

// A running instance's command port as the hand-off meets it, on 127.0.0.1: it records every
// datagram and answers each from a script, one port above its own, the way the program's
// command port does. An empty answer stays silent. It answers from a thread of its own, since
// the hand-off blocks while it waits.
#include "LoopbackPeer.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

class AnsweringPeer
{
public:
    // The answers in turn; the last one stands for every later datagram.
    explicit AnsweringPeer(QList<QByteArray> script) : m_script(std::move(script))
    {
        // A port whose neighbour above is free too, for the answers.
        for (int attempt = 0; attempt < 50 && !m_bound; ++attempt) {
            m_link.closePeer();
            if (!m_link.bindUdp() || m_link.port == 65535)
                continue;
            LoopbackPeer above;
            m_bound = above.bindUdp(quint16(m_link.port + 1));
        }
        if (m_bound)
            m_thread = std::thread([this] { run(); });
    }
    ~AnsweringPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    AnsweringPeer(const AnsweringPeer &) = delete;
    AnsweringPeer &operator=(const AnsweringPeer &) = delete;

    bool listening() const { return m_bound; }
    quint16 port() const { return m_link.port; }
    // Answers from a socket of its own instead of the command port, as a stray program would.
    void answerFromElsewhere() { m_elsewhere = true; }
    QList<QByteArray> received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void run()
    {
        while (!m_stop) {
            // One datagram at a time: a datagram is read whole.
            const QByteArray datagram = m_link.receive(1, 50);
            if (datagram.isEmpty())
                continue;
            QByteArray answer;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                const int index = m_received.size();
                m_received << datagram;
                if (!m_script.isEmpty())
                    answer = m_script.value(qMin(index, m_script.size() - 1));
            }
            if (answer.isEmpty())
                continue;
            const quint16 answerPort = quint16(m_link.port + 1);
            if (m_elsewhere) {
                LoopbackPeer stray;
                if (stray.bindUdp())
                    stray.sendTo(answerPort, answer);
            } else {
                m_link.sendTo(answerPort, answer);
            }
        }
    }

    QList<QByteArray> m_script;
    LoopbackPeer m_link;
    bool m_bound = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_elsewhere{false};
    std::mutex m_mutex;
    QList<QByteArray> m_received;
    std::thread m_thread;
};
