#include "Connection_Serial_Async.h"
#include "DeviceProfile.h"
#include "GrblResponder.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GRBL.h"
#include "ThreadLatency.h"
#include "connection/PtyPair.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

class BenchGrbl : public Protocol_GRBL
{
public:
    using Protocol_GRBL::StopThread;
};

template <class Predicate>
bool waitFor(Predicate done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Lines of exactly `length` bytes including the line feed.
QByteArray jobOf(int lines, int length)
{
    QByteArray job;
    job.reserve(lines * length);
    for (int i = 0; i < lines; ++i) {
        QByteArray line = "G1 X" + QByteArray::number(i % 1000);
        if (line.size() < length - 1) {
            line += 'F';
            line += QByteArray(length - 1 - line.size(), '1');
        }
        line.truncate(length - 1);
        job += line + '\n';
    }
    return job;
}

long long steadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Streams to a controller that spends lineMicros on each line; lines per second.
void streamTo(benchmark::State &state, int length, int lineMicros)
{
    const int lines = 5000;
    PtyPair pty;
    GrblResponder responder(pty.master, 128);
    responder.lineMicros = lineMicros;
    responder.start();
    DeviceProfile profile;
    profile.HomeOnStartup = false;
    BenchGrbl grbl;
    grbl.SetDeviceProfile(&profile);
    Connection_Serial_Async serial;
    serial.SetPortName(pty.path);
    grbl.SetConnection(&serial);
    grbl.Start();
    if (!waitFor([&] { return grbl.IsConnected() && !grbl.IsBusy()
                            && grbl.streamThread->connectProbeStage == 2; }, 10000)) {
        state.SkipWithError("controller did not connect");
        return;
    }
    // The first job of a connection reads the controller's settings first: a one-time
    // round trip of the set-up, not part of streaming.
    if (!grbl.SendRawCommand("$$\n", true)) {
        state.SkipWithError("controller did not answer the settings query");
        return;
    }
    const QByteArray job = jobOf(lines, length);
    double busy = 0.0;
    double lineTime = 0.0;
    double span = 0.0;
    double startDelay = 0.0;
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        responder.busyNanos = 0;
        responder.lineNanos = 0;
        responder.firstLineAt = 0;
        responder.lastLineEndAt = 0;
        const long long sent = steadyNanos();
        if (grbl.SendJob(job, 0, false) != 0
            || !waitFor([&] { return grbl.transferDone && !grbl.IsBusy(); }, 120000)) {
            state.SkipWithError("stream did not finish");
            break;
        }
        busy += double(responder.busyNanos.load());
        lineTime += double(responder.lineNanos.load());
        span += double(responder.lastLineEndAt.load() - responder.firstLineAt.load());
        startDelay += double(responder.firstLineAt.load() - sent);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * job.size());
    if (lineMicros > 0 && busy > 0.0 && span > 0.0) {
        // The controller's own rate in this run, and the share of it the sender reached while
        // the job streamed: from the first line's start at the controller to the last line's
        // end. The time before the first line is the job's start, reported on its own; the
        // time after the last is this bench noticing the end.
        state.counters["controller_lines_per_second"] =
                double(state.iterations()) * lines * 1e9 / busy;
        state.counters["share_of_controller_rate"] = busy / span;
        // The line processing alone over the span: below the share by the controller's own
        // port handling between lines, which no sender can remove.
        state.counters["share_of_processing_time"] = lineTime / span;
        state.counters["share_of_wall_time"] = busy / double(wall.nsecsElapsed());
        state.counters["job_start_ms"] = startDelay / 1e6 / double(state.iterations());
    }
    grbl.StopThread();
    responder.stop();
    serial.Close();
}

// Streams a job on the raw descriptor from one thread that asks for the same short time slice as
// the protocol's threads, waits in poll for each reply and counts characters as the protocol does;
// empty, or what went wrong.
const char *streamRaw(int fd, const QByteArray &job, int length)
{
    RequestShortTimeSlice();
    QList<int> inFlight;
    int bytesInFlight = 0;
    int pos = 0;
    QByteArray replies;
    while (pos < job.size() || !inFlight.isEmpty()) {
        while (pos < job.size() && bytesInFlight + length < 128) {
            if (::write(fd, job.constData() + pos, size_t(length)) != length)
                return "write failed";
            pos += length;
            inFlight.append(length);
            bytesInFlight += length;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return "no reply";
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            replies.append(buf, int(n));
        for (int end = replies.indexOf('\n'); end >= 0; end = replies.indexOf('\n')) {
            if (replies.startsWith("ok") && !inFlight.isEmpty())
                bytesInFlight -= inFlight.takeFirst();
            replies.remove(0, end + 1);
        }
    }
    return "";
}

// The link's own limit, for comparison with StreamToBusyResponder: nothing but a poll sits between
// a reply and the next line, so what this loses to the busy controller is the pseudo-terminal's
// and the scheduler's, which no sender removes.
void RawSenderToBusyResponder(benchmark::State &state)
{
    const int length = int(state.range(0));
    const int lines = 5000;
    PtyPair pty;
    GrblResponder responder(pty.master, 128);
    responder.lineMicros = int(state.range(1));
    responder.start();
    const int fd = ::open(pty.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        state.SkipWithError("port did not open");
        return;
    }
    const QByteArray job = jobOf(lines, length);
    double busy = 0.0;
    double span = 0.0;
    for (auto _ : state) {
        responder.busyNanos = 0;
        responder.firstLineAt = 0;
        responder.lastLineEndAt = 0;
        const char *failure = "";
        std::thread sender([&] { failure = streamRaw(fd, job, length); });
        sender.join();
        if (*failure != '\0') {
            state.SkipWithError(failure);
            break;
        }
        busy += double(responder.busyNanos.load());
        span += double(responder.lastLineEndAt.load() - responder.firstLineAt.load());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    if (busy > 0.0 && span > 0.0)
        state.counters["share_of_controller_rate"] = busy / span;
    ::close(fd);
    responder.stop();
}

// Lines per second to a controller that answers at once; the sender should keep its buffer
// full, so the rate is the responder's, not the sender's polling.
void StreamToInstantResponder(benchmark::State &state)
{
    streamTo(state, int(state.range(0)), 0);
}

// A controller that takes its time per line: a sender that keeps the buffer full streams at
// close to the controller's own rate, measured in the same run as controller_lines_per_second;
// share_of_controller_rate is the part of it the sender reached.
void StreamToBusyResponder(benchmark::State &state)
{
    const int micros = int(state.range(1));
    streamTo(state, int(state.range(0)), micros);
}

} // namespace

BENCHMARK(StreamToInstantResponder)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StreamToBusyResponder)
    ->Args({10, 100})
    ->Args({40, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RawSenderToBusyResponder)
    ->Args({10, 100})
    ->Args({40, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
