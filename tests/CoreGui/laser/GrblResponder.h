#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

#include <poll.h>
#include <unistd.h>

// Plays a GRBL controller on the master side of a pseudo-terminal: a receive buffer of its own
// size that it checks for overflow, "ok" per line after a small processing time, the "$I"
// banner with the buffer size, and real-time bytes taken out of the stream unacknowledged.
class GrblResponder
{
public:
    explicit GrblResponder(int masterFd, int bufferSize = 128)
        : fd(masterFd), bufferSize(bufferSize)
    {
    }
    ~GrblResponder() { stop(); }

    void start()
    {
        running = true;
        worker = std::thread([this] { loop(); });
    }
    void stop()
    {
        running = false;
        if (worker.joinable())
            worker.join();
    }

    // Job lines seen since the last reset (the probe and wake-up lines excluded).
    QList<QByteArray> jobLines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return job;
    }
    QByteArray realtimeBytes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return realtime;
    }
    void resetJob()
    {
        std::lock_guard<std::mutex> lock(mutex);
        job.clear();
        realtime.clear();
        counting = true;
    }

    std::atomic<int> errorAtLine{-1}; // 1-based job line answered with errorReply
    QByteArray errorReply = "error:20";
    std::atomic<int> lineMicros{30};  // processing time per line
    std::atomic<int> maxBuffered{0};
    std::atomic<int> overflows{0};
    std::atomic<int> settingsIntoBusyBuffer{0};
    std::atomic<bool> held{false}; // feed hold: nothing is processed

private:
    void reply(const QByteArray &bytes)
    {
        int done = 0;
        while (done < bytes.size() && running) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += int(n);
            else
                usleep(200);
        }
    }

    static bool isRealtime(unsigned char c)
    {
        return c == '?' || c == '!' || c == '~' || c == 0x18 || c >= 0x80;
    }

    void take(unsigned char c)
    {
        if (isRealtime(c)) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (counting)
                    realtime.append(char(c));
            }
            if (c == '?')
                reply("<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
            else if (c == '!')
                held = true;
            else if (c == '~')
                held = false;
            else if (c == 0x18)
                reply("\r\nGrbl 1.1h ['$' for help]\r\n");
            return;
        }
        if (c == '$' && (rx.isEmpty() || rx.endsWith('\n')) && rx.size() > 0)
            ++settingsIntoBusyBuffer;
        rx.append(char(c));
        if (rx.size() > maxBuffered)
            maxBuffered = rx.size();
        if (rx.size() > bufferSize)
            ++overflows;
    }

    void processOne()
    {
        const int end = rx.indexOf('\n');
        if (end < 0)
            return;
        QByteArray line = rx.left(end);
        rx.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line == "$X")
            alarmed = false;
        if (line == "$I") {
            reply("[VER:1.1h.20190825:]\r\n[OPT:V,15," + QByteArray::number(bufferSize)
                  + "]\r\nok\r\n");
            return;
        }
        if (!bannerSent) {
            bannerSent = true;
            reply("Grbl 1.1h ['$' for help]\r\n");
        }
        int number = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (counting) {
                job.append(line);
                number = job.size();
            }
        }
        if (lineMicros > 0)
            usleep(useconds_t(lineMicros.load()));
        if (number > 0 && number == errorAtLine) {
            reply(errorReply + "\r\n");
            alarmed = errorReply.startsWith("ALARM");
        } else if (alarmed) {
            reply("error:9\r\n"); // locked until unlocked
        } else {
            reply("ok\r\n");
        }
    }

    void loop()
    {
        char buf[512];
        while (running) {
            pollfd p{fd, POLLIN, 0};
            // With a whole line waiting there is no reason to wait for more bytes.
            const int wait = (!held && rx.contains('\n')) ? 0 : 1;
            if (::poll(&p, 1, wait) > 0 && (p.revents & POLLIN)) {
                const ssize_t n = ::read(fd, buf, sizeof buf);
                for (ssize_t i = 0; i < n; ++i)
                    take(static_cast<unsigned char>(buf[i]));
            }
            if (!held)
                processOne();
        }
    }

    int fd;
    int bufferSize;
    std::atomic<bool> running{false};
    std::thread worker;
    std::mutex mutex;
    QList<QByteArray> job;
    QByteArray realtime;
    QByteArray rx;
    bool counting = false;
    bool bannerSent = false;
    bool alarmed = false;
};
