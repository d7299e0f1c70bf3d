// The board API's list engine on a virtual card: 100,000 mark_abs queued into list 1, then the
// run through the worker into the Executor's queue, whose chunks the virtual transport takes
// without I/O. The user waits for this before marking starts: it should stay well under a
// second.
#include "Executor.h"
#include "Qrx2dllx64.h"
#include "QrxMark.h"
#include "Transfer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kMarks = 100000;

// Card 0 on a virtual transport: the engine and Executor as acquire_card makes them.
bool openVirtualCard()
{
    DevPar device;
    device.type = COMM_UDP;
    qrx::enterCard(device, 0);
    UdpControlParam param;
    param.hostAddr = 0;
    param.hostPort = 0;
    param.cardAddr = 0;
    param.cardPort = 2000;
    Transfer *transfer = Transfer::create(COMM_UDP, &param, BOARD_PROTOCOL_0);
    transfer->setVirtual(true);
    Executor *executor = Executor::create(BOARD_TYPE_PROTOCOL0, BOARD_PROTOCOL_0);
    qrx::engineOf(0)->setExecutor(std::shared_ptr<Executor>(executor, [transfer](Executor *e) {
        e->unInit();
        delete e;
        delete transfer;
    }));
    executor->setTransfer(transfer);
    qrx::setCurrentCard(0);
    return executor->init(device, false, false, false) == SdkError_Ok;
}

void waitForRunEnd()
{
    int bits = 0x100;
    while (bits & 0x100) {
        read_status(&bits);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void BM_QrxListHundredThousandMarks(benchmark::State &state)
{
    // The library logs below the working folder.
    char cwd[4096] = {};
    char pattern[] = "/tmp/zt_qrx_bench_XXXXXX";
    if (!getcwd(cwd, sizeof cwd) || !mkdtemp(pattern) || chdir(pattern) != 0) {
        state.SkipWithError("no scratch folder");
        return;
    }
    init_dll();
    if (!openVirtualCard())
        state.SkipWithError("the virtual card does not open");
    for (auto _ : state) {
        set_start_list(1);
        jump_abs(0, 0);
        for (int i = 1; i <= kMarks; ++i)
            mark_abs((i % 100) * 0.5, (i / 100) * 0.01);
        set_end_of_list();
        execute_list(1);
        waitForRunEnd();
    }
    state.SetItemsProcessed(state.iterations() * kMarks);
    free_dll();
    if (chdir(cwd) == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    }
}
BENCHMARK(BM_QrxListHundredThousandMarks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
