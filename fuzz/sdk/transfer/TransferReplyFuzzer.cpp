// Replies from a board or a card are outside input: the first byte picks the reader and its
// flags, the rest is the datagram. readPort, the acknowledgement tests and the search and bind
// handlers may refuse it, but never read past it or crash.
#include "TransferPackage.h"
#include "UdpTransfer.h"

#include "log/LogMgr.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A transfer whose one receive is the fuzzer's datagram, cut to the package's capacity as a
// socket would cut it.
class FuzzTransfer : public Transfer
{
public:
    FuzzTransfer(const std::uint8_t *data, std::size_t size)
        : m_data(data, data + size)
    {
        m_eType = COMM_UDP;
    }
    bool isOpen() const override { return true; }
    bool openDev() override { return true; }
    void closeDev() override {}

protected:
    bool readPortCore(PortType, TransferPackage *package) override
    {
        const std::size_t n = std::min<std::size_t>(m_data.size(), package->getCapacity());
        if (n > 0)
            std::memcpy(package->getDataPtr(), m_data.data(), n);
        package->setPackageLenCore(static_cast<std::uint16_t>(n));
        return true;
    }
    bool writePortCore(PortType, TransferPackage *) override { return true; }

private:
    std::vector<std::uint8_t> m_data;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Above every level: refused replies log, and the log is no part of what is fuzzed.
    LogMgr::instance()->setLogLevel(static_cast<LogLevel>(4));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t selector = data[0];
    // A heap copy of exactly the datagram, so the sanitizer sees any read past it.
    const std::vector<std::uint8_t> reply(data + 1, data + size);
    const int length = static_cast<int>(std::min<std::size_t>(reply.size(), 0xFFFF));
    switch (selector & 3) {
    case 0: {
        FuzzTransfer transfer(reply.data(), reply.size());
        transfer.setHeadTail((selector & 4) != 0, (selector & 8) != 0);
        std::uint8_t dst[256];
        int outLen = 0;
        std::uint8_t seq = 0;
        bool ok = false;
        const Transfer::PortType port = (selector & 16) ? Transfer::PORT_DATA : Transfer::PORT_CMD;
        transfer.readPort(port, dst, static_cast<int>(sizeof dst), outLen, seq, ok, (selector & 32) == 0);
        if (outLen < 0 || outLen > static_cast<int>(sizeof dst))
            __builtin_trap();
        break;
    }
    case 1: {
        TransferPackage package;
        if (length > 0)
            package.setData(reply.data(), static_cast<std::uint32_t>(length));
        package.setPackageLenCore(static_cast<std::uint16_t>(length));
        const bool enlarge = (selector & 4) != 0;
        package.isPackageOK();
        package.isMsgReceivedFirst(enlarge);
        package.isMsgReceivedNotFirst(enlarge);
        package.isMsgAskResend(enlarge);
        break;
    }
    case 2: {
        DevPar card;
        UdpTransfer::readSearchReply(reply.empty() ? nullptr : reply.data(), length, "127.0.0.1", card);
        break;
    }
    default:
        UdpTransfer::isBindReplyOK(reply.empty() ? nullptr : reply.data(), length);
        break;
    }
    return 0;
}
