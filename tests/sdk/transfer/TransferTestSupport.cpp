/*
 * Puts a loopback network and a simulated USB backend under the transfer tests and supplies their
 * frames, commands and exchanges. The backends are installed once for the whole run and again
 * around each fixture test, so settings made in one test do not reach the next. A UDP test calls
 * startUdpBoard before openUdpTransfer, because the transfer is aimed at the port the running
 * board reports. The exchange helpers then drive that open transfer.
 */
#include "TransferTestSupport.h"

#include "UsbBackend.h"

#include <arpa/inet.h>

namespace {

// Installed before the first test, so a test that forgets its fixture still stays on loopback.
class LoopbackOnly : public testing::Environment
{
public:
    void SetUp() override
    {
        NetEnv::install(std::make_shared<LoopbackNetEnv>());
        UsbBackend::install(std::make_shared<SimUsbBackend>());
    }
};

// Registration has to happen during static initialisation, before the tests run; googletest owns
// the environment and deletes it.
const testing::Environment *const s_loopbackOnly = testing::AddGlobalTestEnvironment(new LoopbackOnly);

} // namespace

std::vector<std::uint8_t> frameOf(const std::vector<std::uint8_t> &payload, std::uint8_t seqByte, std::uint8_t flagByte)
{
    const std::size_t l = payload.size() + 8;
    std::vector<std::uint8_t> out = {0xFE, 0xFF, std::uint8_t(l >> 8), std::uint8_t(l), seqByte, flagByte};
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(0);
    // The tail must be in place first, since with a one-byte payload offset 7 is the tail. The
    // payload needs at least one byte for these offsets to exist. From two bytes up, l - 4 and l -
    // 3 are its last two bytes.
    out.push_back(std::uint8_t(out[6] + out[7] + out[l - 4] + out[l - 3]));
    return out;
}

std::vector<std::uint8_t> command(std::uint16_t code)
{
    std::vector<std::uint8_t> cmd(12, 0);
    cmd[0] = std::uint8_t(code >> 8);
    cmd[1] = std::uint8_t(code);
    return cmd;
}

bool exchangeCmd(Transfer &transfer, std::uint16_t code, std::vector<std::uint8_t> &reply, bool checkCode)
{
    std::vector<std::uint8_t> cmd = command(code);
    reply.assign(256, 0);
    // Goes in as the buffer's capacity and comes back as the length of the reply.
    int replyLen = 256;
    const bool ok = transfer.writeAndReadCmd(cmd.data(), int(cmd.size()), reply.data(), replyLen, checkCode);
    reply.resize(std::size_t(ok ? replyLen : 0));
    return ok;
}

bool exchangeData(Transfer &transfer, std::vector<std::uint8_t> chunk)
{
    std::uint8_t reply[256];
    int replyLen = 256;
    return transfer.writeAndReadData(chunk.data(), int(chunk.size()), reply, replyLen, false);
}

std::uint32_t hostOrder(const char *dotted)
{
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return ntohl(address.s_addr);
}

void TransferTest::SetUp()
{
    CapturedLogTest::SetUp();
    env = std::make_shared<LoopbackNetEnv>();
    NetEnv::install(env);
    UsbBackend::install(std::make_shared<SimUsbBackend>());
    // A card that is there answers within it on any load; a search always waits it out.
    UdpTransfer::setSearchCardTimeout(2000);
}

void TransferTest::TearDown()
{
    board.stop();
    // Replaces the test's own environment, whose interfaces, card port or timeout it may have
    // changed.
    NetEnv::install(std::make_shared<LoopbackNetEnv>());
    UsbBackend::install(std::make_shared<SimUsbBackend>());
    CapturedLogTest::TearDown();
}

void TransferTest::startUdpBoard()
{
    ASSERT_TRUE(board.startUdp("127.0.0.1"));
    env->setCardPort(board.udpPort());
}

std::unique_ptr<Transfer> TransferTest::openUdpTransfer(BOARD_PROTOCOL protocol)
{
    UdpControlParam param;
    param.hostAddr = hostOrder("127.0.0.1");
    param.hostPort = 0;
    param.cardAddr = hostOrder("127.0.0.1");
    param.cardPort = board.udpPort();
    std::unique_ptr<Transfer> transfer(Transfer::create(COMM_UDP, &param, protocol));
    // A transfer that cannot be opened is returned as null, so callers have one condition to
    // check.
    if (transfer && !transfer->openDev())
        transfer.reset();
    return transfer;
}
