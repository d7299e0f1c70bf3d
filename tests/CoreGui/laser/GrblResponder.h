#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <poll.h>
#include <unistd.h>

// Plays a GRBL controller on the master side of a pseudo-terminal: a receive buffer of its own
// size that it checks for overflow, "ok" per line after a small processing time, the "$I"
// banner with the buffer size, and real-time bytes taken out of the stream unacknowledged.
// It also reports its position in status reports, answers "$$" with its settings lines and
// holds back the "ok" of chosen lines; with other replies set it plays a Marlin board.
class GrblResponder
{
public:
    explicit GrblResponder(int masterFd, int bufferSize = 128)
        : fd(masterFd), bufferSize(bufferSize)
    {
    }
    // A subclass stops the worker in its own destructor, before its members go.
    virtual ~GrblResponder() { stop(); }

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
    // Text sent before the "ok" of a line that equals line exactly (lines end in "\r\n").
    void setReply(const QByteArray &line, const QByteArray &text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        replies.insert(line, text);
    }
    // The position of the status reports, as work coordinates.
    void setPosition(float x, float y, float z = 0.0f, float a = 0.0f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        position[0] = x;
        position[1] = y;
        position[2] = z;
        position[3] = a;
    }
    // The answer to "$$", one "$n=value" line each.
    void setSettings(const QList<QByteArray> &lines)
    {
        std::lock_guard<std::mutex> lock(mutex);
        settings = lines;
    }
    // The status report sent for '?' instead of the GRBL 1.1 one (as the older boards write it).
    void setStatusReport(const QByteArray &report)
    {
        std::lock_guard<std::mutex> lock(mutex);
        statusReport = report;
    }
    // Lines starting with this get no "ok" (Smoothieware does not answer "fire" lines).
    void setSilentPrefix(const QByteArray &prefix)
    {
        std::lock_guard<std::mutex> lock(mutex);
        silentPrefix = prefix;
    }
    // xTool firmware: the acknowledgement of a line that equals line exactly, in place of "ok"
    // (it carries the machine's status word, as in "ok:WORKING_ONLINE").
    void setOkText(const QByteArray &line, const QByteArray &ok)
    {
        std::lock_guard<std::mutex> lock(mutex);
        okTexts.insert(line, ok);
    }
    // A slow board: the line that equals line is answered only ms later, text first and then
    // its "ok", and nothing more is read meanwhile. lateAnswers counts those answers sent.
    void setLateAnswer(const QByteArray &line, const QByteArray &text, int ms)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lateLine = line;
        lateText = text;
        lateMs = ms;
    }
    std::atomic<int> lateAnswers{0};
    // '?' read as part of its line and answered in its turn, not at once as a real-time byte.
    std::atomic<bool> queryInLine{false};
    // Bytes read and dealt with: recorded (a line once it is in jobLines), consumed by a
    // subclass, or dropped by a soft reset. Once it reaches the count the sender wrote, every
    // line written is in jobLines.
    long long bytesHandled() const { return handled.load(); }
    // Nanoseconds on the steady clock when the last real-time byte arrived.
    long long lastRealtimeNanos() const { return realtimeAt.load(); }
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
    // Time the controller had work: on lines, replies included, and on its own port while a
    // further line already waited in its buffer (that time is the controller's, not the sender's).
    std::atomic<long long> busyNanos{0};
    std::atomic<long long> lineNanos{0}; // time spent on lines alone, replies included
    // On the steady clock: the start of the first line and the end of the last line processed
    // since the busy time was last reset (zero: none yet), the span the controller worked in.
    std::atomic<long long> firstLineAt{0};
    std::atomic<long long> lastLineEndAt{0};
    std::atomic<int> maxBuffered{0};
    std::atomic<int> overflows{0};
    std::atomic<int> settingsIntoBusyBuffer{0};
    std::atomic<bool> held{false}; // feed hold: nothing is processed
    std::atomic<int> okDelayMs{0};  // time before the "ok" of a line that starts with delayPrefix
    std::atomic<int> statusDelayMs{0}; // a slow board: the report, as it was when asked, comes this late
    QByteArray delayPrefix = "$J=";
    QByteArray banner = "Grbl 1.1h ['$' for help]";
    // A board that leaves the connect query "$I" unanswered; the queries it got.
    std::atomic<bool> answersBuildInfo{true};
    std::atomic<int> buildInfoQueries{0};
    // Some GRBL-like boards say nothing after a soft reset.
    std::atomic<bool> bannerOnReset{true};
    QByteArray resetGreeting = "Grbl 1.1h ['$' for help]"; // set before the stream starts

protected:
    // Hooks of a subclass that plays a firmware with more commands: a byte taken first (true: it
    // is consumed), and a line after it was recorded (true: answered, nothing more is sent).
    virtual bool takeByte(unsigned char) { return false; }
    virtual bool answerLine(const QByteArray &) { return false; }
    // A subclass that holds back the answer of a line: no further line is taken meanwhile
    // (bytes still are read), and poll runs at every turn of the loop to send it in time.
    virtual bool takesLines() { return true; }
    virtual void poll() {}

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

private:
    static long long nanosBetween(std::chrono::steady_clock::time_point from,
                                  std::chrono::steady_clock::time_point to)
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
    }

    static long long sinceEpoch(std::chrono::steady_clock::time_point t)
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    }

    bool isRealtime(unsigned char c) const
    {
        return (c == '?' && !queryInLine) || c == '!' || c == '~' || c == 0x18 || c >= 0x80;
    }

    void take(unsigned char c)
    {
        if (takeByte(c)) {
            ++handled;
            return;
        }
        if (isRealtime(c)) {
            realtimeAt = sinceEpoch(std::chrono::steady_clock::now());
            QByteArray status;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (counting)
                    realtime.append(char(c));
                status = "<Idle|WPos:" + QByteArray::number(double(position[0]), 'f', 3) + ','
                    + QByteArray::number(double(position[1]), 'f', 3) + ','
                    + QByteArray::number(double(position[2]), 'f', 3) + ','
                    + QByteArray::number(double(position[3]), 'f', 3) + "|FS:0,0>\r\n";
                if (!statusReport.isEmpty())
                    status = statusReport + "\r\n";
            }
            if (c == '?') {
                if (statusDelayMs > 0)
                    usleep(useconds_t(statusDelayMs.load()) * 1000);
                reply(status);
            }
            else if (c == '!')
                held = true;
            else if (c == '~')
                held = false;
            else if (c == 0x18) {
                // A soft reset drops whatever waits in the receive buffer.
                handled += rx.size();
                rx.clear();
                okPending = false;
                if (bannerOnReset)
                    reply("\r\n" + resetGreeting + "\r\n");
            }
            ++handled;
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
        // The time this line keeps the controller busy, for the rate it could reach.
        struct BusyClock
        {
            GrblResponder &r;
            const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
            ~BusyClock()
            {
                const auto end = std::chrono::steady_clock::now();
                const long long n = nanosBetween(start, end);
                r.lineNanos += n;
                r.busyNanos += n;
                long long none = 0;
                r.firstLineAt.compare_exchange_strong(none, sinceEpoch(start));
                r.lastLineEndAt = sinceEpoch(end);
                r.fedSince = r.rx.contains('\n') ? end : std::chrono::steady_clock::time_point{};
            }
        } busy{*this};
        if (fedSince != std::chrono::steady_clock::time_point{})
            busyNanos += nanosBetween(fedSince, busy.start);
        fedSince = {};
        QByteArray line = rx.left(end);
        rx.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line == "$X")
            alarmed = false;
        if (line == "$I") {
            handled += end + 1;
            ++buildInfoQueries;
            if (!answersBuildInfo)
                return;
            reply("[VER:1.1h.20190825:]\r\n[OPT:V,15," + QByteArray::number(bufferSize)
                  + "]\r\nok\r\n");
            return;
        }
        if (!bannerSent) {
            bannerSent = true;
            reply(banner + "\r\n");
        }
        // The line is recorded before any reply to it goes out: a test that acts on the reply
        // must find the line already taken.
        QByteArray before;
        int number = 0;
        bool silent = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (counting) {
                job.append(line);
                number = job.size();
            }
            silent = !silentPrefix.isEmpty() && line.startsWith(silentPrefix);
            if (line == "$$") {
                for (const QByteArray &s : settings)
                    before += s + "\r\n";
            }
            before += replies.value(line);
        }
        handled += end + 1;
        if (!before.isEmpty())
            reply(before);
        if (silent)
            return;
        if (answerLine(line))
            return;
        QByteArray late;
        int lateWait = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (lateMs > 0 && line == lateLine) {
                late = lateText;
                lateWait = lateMs;
            }
        }
        if (lateWait > 0) {
            usleep(useconds_t(lateWait) * 1000);
            // Counted before it goes out: the sender may act on it before this thread runs again.
            ++lateAnswers;
            reply(late + "ok\r\n");
            return;
        }
        if (lineMicros > 0)
            usleep(useconds_t(lineMicros.load()));
        if (okDelayMs > 0 && line.startsWith(delayPrefix) && !alarmed) {
            // Answered later; bytes keep being read meanwhile, so real-time bytes get through.
            okAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(okDelayMs.load());
            okPending = true;
            return;
        }
        if (number > 0 && number == errorAtLine) {
            reply(errorReply + "\r\n");
            alarmed = errorReply.startsWith("ALARM");
        } else if (alarmed) {
            reply("error:9\r\n"); // locked until unlocked
        } else {
            QByteArray ok = "ok";
            {
                std::lock_guard<std::mutex> lock(mutex);
                ok = okTexts.value(line, ok);
            }
            reply(ok + "\r\n");
        }
    }

    void loop()
    {
        char buf[512];
        while (running) {
            pollfd p{fd, POLLIN, 0};
            // With a whole line waiting there is no reason to wait for more bytes.
            const int wait = (!held && !okPending && takesLines() && rx.contains('\n')) ? 0 : 1;
            if (::poll(&p, 1, wait) > 0 && (p.revents & POLLIN)) {
                const ssize_t n = ::read(fd, buf, sizeof buf);
                for (ssize_t i = 0; i < n; ++i)
                    take(static_cast<unsigned char>(buf[i]));
            }
            if (okPending && std::chrono::steady_clock::now() >= okAt) {
                okPending = false;
                reply("ok\r\n");
            }
            poll();
            if (!held && !okPending && takesLines())
                processOne();
            else
                fedSince = {}; // a hold is no work
        }
    }

    int fd;
    int bufferSize;
    std::atomic<bool> running{false};
    std::thread worker;
    std::mutex mutex;
    QList<QByteArray> job;
    QByteArray realtime;
    QMap<QByteArray, QByteArray> replies;
    QMap<QByteArray, QByteArray> okTexts;
    // A controller in laser mode; tests of the maximum S value set their own.
    QList<QByteArray> settings = {"$32=1"};
    QByteArray statusReport;
    QByteArray silentPrefix;
    QByteArray lateLine;
    QByteArray lateText;
    int lateMs = 0;
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::atomic<long long> realtimeAt{0};
    std::atomic<long long> handled{0};
    bool okPending = false;
    std::chrono::steady_clock::time_point okAt;
    // When the last line ended with another one waiting; zero when none waited.
    std::chrono::steady_clock::time_point fedSince;
    QByteArray rx;
    bool counting = false;
    bool bannerSent = false;
    bool alarmed = false;
};
