// Protocol threads queue their reports for the window: trailing white space goes, nothing is
// lost and each thread's order is kept when several threads post at once.
#include "ProtocolMessageQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(ProtocolMessageQueue, DropsTrailingWhiteSpaceOnly)
{
    const struct { const char *in; const char *out; } rows[] = {
        {"abc \r\n", "abc"},
        {"  lead kept\t", "  lead kept"},
        {" \r\n\t ", ""},
        {"", ""},
        {"ok", "ok"},
    };
    ProtocolMessageQueue queue;
    for (const auto &r : rows)
        queue.post(QString::fromLatin1(r.in), 3);
    const QList<ProtocolMessage> taken = queue.takeAll();
    ASSERT_EQ(taken.size(), int(std::size(rows)));
    for (int i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken.at(i).text, QString::fromLatin1(rows[i].out)) << rows[i].in;
        EXPECT_EQ(taken.at(i).kind, 3);
    }
    EXPECT_EQ(queue.size(), 0);
}

TEST(ProtocolMessageQueue, FourThreadsLoseNothingAndKeepTheirOrder)
{
    constexpr int threads = 4;
    constexpr int perThread = 10000;
    ProtocolMessageQueue queue;
    QList<ProtocolMessage> drained;
    std::atomic<bool> done{false};
    // The GUI thread drains while the others post, as the heartbeat does.
    std::thread consumer([&] {
        while (!done.load()) {
            drained.append(queue.takeAll());
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < threads; ++t)
        producers.emplace_back([&queue, t] {
            for (int i = 0; i < perThread; ++i)
                queue.post(QString::number(i) + QStringLiteral("\n"), t);
        });
    for (std::thread &p : producers)
        p.join();
    done = true;
    consumer.join();
    drained.append(queue.takeAll());

    ASSERT_EQ(drained.size(), threads * perThread);
    int next[threads] = {};
    for (const ProtocolMessage &m : drained) {
        ASSERT_GE(m.kind, 0);
        ASSERT_LT(m.kind, threads);
        ASSERT_EQ(m.text, QString::number(next[m.kind])) << "thread " << m.kind;
        ++next[m.kind];
    }
}
