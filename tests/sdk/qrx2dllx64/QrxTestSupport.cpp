/*
 * Swaps the library's network and USB access for simulated ones before a test and puts empty ones
 * back afterwards. A test adds boards after the base set-up and before init_dll(), then drives the
 * library through its public calls and polls for what its threads and the boards do.
 */
#include "QrxTestSupport.h"

#include "NetEnv.h"
#include "UsbBackend.h"

#include "network/IPv4Helper.h"


void QrxTest::SetUp()
{
    folder = std::make_unique<WorkingFolder>();
    env = std::make_shared<LoopbackNetEnv>();
    env->setInterfaces({"127.0.0.1"});
    NetEnv::install(env);
    UsbBackend::install(std::make_shared<SimUsbBackend>());
    qrx::setCurrentCard(-1);
}

// The library stops first, while the backends, boards and log folder it may still use exist. The
// folder goes last.
void QrxTest::TearDown()
{
    if (qrx::mark())
        free_dll();
    qrx::setCurrentCard(-1);
    UsbBackend::install(std::make_shared<SimUsbBackend>());
    NetEnv::install(std::make_shared<LoopbackNetEnv>());
    for (SimGalvoBoard &b : boards)
        b.stop();
    folder.reset();
}

// The entries point into boards, which has two elements, so count may be at most 2. Paths run from
// usb:1-1.
void QrxTest::attachUsbBoards(int count, bool opens)
{
    std::vector<SimUsbBackend::Entry> entries;
    for (int i = 0; i < count; ++i) {
        SimUsbBackend::Entry entry;
        entry.board = &boards[i];
        entry.path = "usb:1-" + std::to_string(i + 1);
        entry.opens = opens;
        entries.push_back(entry);
    }
    UsbBackend::install(std::make_shared<SimUsbBackend>(entries));
}

void QrxTest::startNetworkBoard()
{
    ASSERT_TRUE(boards[0].startUdp("127.0.0.1"));
    SimGalvoBoard::Card card;
    card.ip = "127.0.0.1";
    boards[0].setCards({card});
    env->setCardPort(boards[0].udpPort());
}

void QrxTest::runList1()
{
    ASSERT_EQ(execute_list(1), 0);
    ASSERT_TRUE(waitUntil([] {
        // Bit 0x100 stays set while the list is running.
        int bits = 0;
        read_status(&bits);
        return (bits & 0x100) == 0;
    }));
    // The worker clears the flag before it lets go of the run; the next list waits for it anyway.
    std::lock_guard<std::mutex> idle(engine().runMutex);
}

bool waitUntil(const std::function<bool()> &done, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::uint16_t field(const SimGalvoBoard::Command &c, std::size_t at)
{
    // Bytes 0x12 0x34 at the offset give 0x1234. A field that would run past the end reads as 0:
    // with 4 bytes, offset 3 fails since 3 + 1 is not below 4.
    return at + 1 < c.bytes.size() ? std::uint16_t(c.bytes[at] << 8 | c.bytes[at + 1]) : 0;
}

std::vector<std::uint16_t> codesOf(const std::vector<SimGalvoBoard::Command> &commands)
{
    std::vector<std::uint16_t> codes;
    for (const auto &c : commands)
        codes.push_back(c.code);
    return codes;
}

unsigned networkOrder(const char *dotted)
{
    unsigned value = 0;
    utils::IPv4Helper::strIP2NetworkInt(dotted, value);
    return value;
}
