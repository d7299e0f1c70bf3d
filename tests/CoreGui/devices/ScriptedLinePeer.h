#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include <poll.h>
#include <unistd.h>

// A text controller on the master side of a pseudo-terminal: it repeats its greeting until the
// first byte comes in, then answers each received line (and a bare "?") from its script.
class ScriptedLinePeer
{
public:
    ScriptedLinePeer(int masterFd, QByteArray greeting, QMap<QByteArray, QByteArray> script)
        : fd(masterFd), greeting(std::move(greeting)), script(std::move(script))
    {
        worker = std::thread([this] { run(); });
    }
    ~ScriptedLinePeer()
    {
        running = false;
        worker.join();
    }
    // Once it heard something, this line goes out every few milliseconds without end.
    void setChatter(const QByteArray &line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        chatter = line;
    }
    // The answer to this line comes this late (a board that reads a file from its card first).
    void setAnswerDelay(const QByteArray &line, int ms)
    {
        std::lock_guard<std::mutex> lock(mutex);
        delays.insert(line, ms);
    }
    // Before answering this line the peer asks ready() every millisecond and answers once it
    // says yes (or the peer stops): a board that holds its answer until the test saw something.
    // ready() runs on the peer's thread.
    void setBeforeAnswer(const QByteArray &line, std::function<bool()> ready)
    {
        std::lock_guard<std::mutex> lock(mutex);
        holds.insert(line, std::move(ready));
    }
    QList<QByteArray> received()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

private:
    void send(const QByteArray &bytes)
    {
        int done = 0;
        while (done < bytes.size() && running) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += int(n);
            else
                usleep(500);
        }
    }
    void answer(const QByteArray &line)
    {
        int delayMs = 0;
        std::function<bool()> ready;
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.append(line);
            delayMs = delays.value(line);
            ready = holds.value(line);
        }
        while (ready && running && !ready())
            usleep(1000);
        if (delayMs > 0)
            usleep(useconds_t(delayMs) * 1000);
        const auto it = script.constFind(line);
        if (it != script.constEnd())
            send(it.value());
    }
    void run()
    {
        bool heard = false;
        QByteArray pending;
        int sinceGreeting = 100;
        while (running) {
            if (!heard && !greeting.isEmpty() && ++sinceGreeting >= 100) {
                sinceGreeting = 0;
                send(greeting + "\r\n");
            }
            QByteArray noise;
            {
                std::lock_guard<std::mutex> lock(mutex);
                noise = chatter;
            }
            if (heard && !noise.isEmpty())
                send(noise + "\r\n");
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1) <= 0 || !(p.revents & POLLIN))
                continue;
            char buf[512];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                heard = true;
                const char c = buf[i];
                if (c == '?' && pending.isEmpty()) {
                    answer("?");
                } else if (c == '\n') {
                    if (pending.endsWith('\r'))
                        pending.chop(1);
                    answer(pending);
                    pending.clear();
                } else {
                    pending.append(c);
                }
            }
        }
    }

    int fd;
    QByteArray greeting;
    QMap<QByteArray, QByteArray> script;
    std::atomic<bool> running{true};
    std::thread worker;
    std::mutex mutex;
    QList<QByteArray> lines;
    QMap<QByteArray, int> delays;
    QMap<QByteArray, std::function<bool()>> holds;
    QByteArray chatter;
};
