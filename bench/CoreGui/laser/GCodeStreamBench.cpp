#include "Connection_Serial_Async.h"
#include "DeviceProfile.h"
#include "GrblResponder.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GRBL.h"
#include "connection/PtyPair.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QThread>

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

// Lines per second to a controller that answers at once; the sender should keep its buffer
// full, so the rate is the responder's, not the sender's polling.
void StreamToInstantResponder(benchmark::State &state)
{
    const int length = int(state.range(0));
    const int lines = 5000;
    PtyPair pty;
    GrblResponder responder(pty.master, 128);
    responder.lineMicros = 0;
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
    const QByteArray job = jobOf(lines, length);
    for (auto _ : state) {
        if (grbl.SendJob(job, 0, false) != 0
            || !waitFor([&] { return grbl.transferDone && !grbl.IsBusy(); }, 120000)) {
            state.SkipWithError("stream did not finish");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * job.size());
    grbl.StopThread();
    responder.stop();
    serial.Close();
}

} // namespace

BENCHMARK(StreamToInstantResponder)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();
