#include "Connection_Serial_Async.h"
#include "DeviceProfile.h"
#include "GrblResponder.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GRBL.h"
#include "connection/PtyPair.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QThread>

#include <chrono>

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
        QThread::usleep(50);
    }
    return true;
}

long long nowNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// From the release of a jog button (StopJog) to the jog cancel at the controller. At 50 mm/s
// every 20 ms is 1 mm that the head runs on; the budget is shown as overrun_mm_at_50.
// With held_ok the jog line's answer is still outstanding, so the channel is occupied.
void StopJogToCancel(benchmark::State &state)
{
    const bool heldOk = state.range(0) != 0;
    PtyPair pty;
    GrblResponder responder(pty.master, 128);
    responder.start();
    DeviceProfile profile;
    profile.HomeOnStartup = false;
    profile.Width = 400.0f;
    profile.Height = 300.0f;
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
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        responder.okDelayMs = heldOk ? 60000 : 0;
        if (!heldOk)
            grbl.Jog('X', 1.0f, 50.0f); // answered at once
        else
            grbl.jogActive = true; // the jog line waits for its answer below
        if (heldOk && grbl.transferDone) {
            grbl.SetPendingData("$J=G21 G90 X400 F3000\n");
            grbl.transferDone = false;
            grbl.sendRequested = true;
            QThread::msleep(20);
        }
        state.ResumeTiming();
        const long long start = nowNanos();
        grbl.StopJog('X', 1.0f);
        if (!waitFor([&] { return responder.lastRealtimeNanos() >= start; }, 5000)) {
            state.SkipWithError("no jog cancel arrived");
            break;
        }
        const double seconds = double(responder.lastRealtimeNanos() - start) * 1e-9;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["overrun_mm_at_50"] = worst * 50.0;
    responder.okDelayMs = 0;
    grbl.StopThread();
    responder.stop();
    serial.Close();
}

} // namespace

BENCHMARK(StopJogToCancel)->Arg(0)->Arg(1)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
