// One status tick that drains 1,000 queued console lines of a G-code machine into the console,
// which must fit one 60 Hz frame (16 ms).
#include "BenchSupport.h"
#include "WidgetBenchMain.h"

#include "ConsoleWidget.h"
#include "Heartbeat.h"
#include "LaserStatus.h"
#include "Protocol_Dummy.h"
#include "ProtocolMessageQueue.h"
#include "WindowPollHost.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

namespace {

// Both answers are fixed at true, so the machine's state stays the same from tick to tick.
class TextMachine : public Protocol_Dummy
{
public:
    bool IsGCodeBased() override { return true; }
    bool IsBusy() override { return true; }
};

void StatusTickDrainsConsoleLines(benchmark::State &state)
{
    QMainWindow window;
    auto *console = new ConsoleWidget(nullptr, &window);
    window.setCentralWidget(console);
    auto *status = new LaserStatus(&window);
    status->setObjectName(QStringLiteral("lsLaserStatus"));
    TextMachine machine;
    ProtocolMessageQueue messages;
    WindowPollHost host;
    host.window = &window;
    Heartbeat::Context c;
    // The context holds references to these locals. They are declared before the Heartbeat, so
    // they are destroyed after it.
    c.protocol = [&] { return &machine; };
    c.messages = &messages;
    c.host = &host;
    Heartbeat beat(std::move(c));
    const int lines = int(state.range(0));
    for (auto _ : state) {
        // Emptying the console and filling the queue stay off the clock. Without the clear, the
        // text would grow from one iteration to the next.
        state.PauseTiming();
        console->consoleText()->clear();
        // The changing X value makes each line different. Every fiftieth message gets 1 as its
        // second argument, so 1,000 lines hold 20 with 1 and 980 with 0.
        for (int i = 0; i < lines; ++i)
            messages.post(QStringLiteral("<Run|MPos:%1.000,20.000,0.000|FS:3000,1000>").arg(i), i % 50 ? 0 : 1);
        state.ResumeTiming();
        beat.statusTick();
        benchmark::DoNotOptimize(console->consoleText()->blockCount());
    }
}
BENCHMARK(StatusTickDrainsConsoleLines)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
