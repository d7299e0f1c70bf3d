// The library's 1 ms sleep after utils::load against the standard one, in the same run: the
// executor and transfer poll with it, so any extra it adds comes on top of every job. The
// library's mean should stay within 1.1 times the standard one.
#include "UtilsStartup.h"
#include "log/LogMgr.h"
#include "thread/Thread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

void BM_UtilsThreadSleep1ms(benchmark::State &state)
{
    utils::InitParam param;
    param.logType = LogType_Console;
    param.isGDIPlusGlobalInited = false;
    utils::load(param);
    LogMgr::instance()->setLogLevel(LogLevel_Error);
    for (auto _ : state)
        utils::Thread::sleep(1);
    utils::unload();
}

void BM_StdSleepFor1ms(benchmark::State &state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

BENCHMARK(BM_UtilsThreadSleep1ms)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StdSleepFor1ms)->Unit(benchmark::kMicrosecond)->UseRealTime();
