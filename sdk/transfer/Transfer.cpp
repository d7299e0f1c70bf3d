#include "Transfer.h"

#include "TcpTransfer.h"
#include "TransferInternal.h"
#include "TransferPackage.h"
#include "UdpTransfer.h"
#include "UsbTransfer.h"

#include "log/Logger.h"
#include "thread/Thread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>

using transfer_internal::Hold;
using transfer_internal::Module;

utils::Mutex Transfer::m_mtxList;

namespace {

std::atomic<int> s_lastUdpCount{0};
std::atomic<int> s_lastUsbCount{0};

// The board needs this long after a boot or application mode switch before it answers.
constexpr unsigned ModeSwitchPauseMs = 30;
constexpr std::uint16_t ModeSwitchCode = 0x0141;
constexpr int ReadsPerSend = 3;
constexpr int CmdSends = 2;
constexpr int DataSends = 6;

std::uint16_t leadingCode(const std::uint8_t *bytes, int size)
{
    if (bytes == nullptr || size < 1)
        return 0;
    return static_cast<std::uint16_t>(bytes[0] << 8 | (size >= 2 ? bytes[1] : 0));
}

// The texts one kind of exchange logs; every one takes the arguments its format names.
struct ExchangeTexts
{
    const char *timeout;
    const char *headFail;
    const char *codeFail;
    const char *seqFail;
    const char *finalFail;
    const char *error;
};

const ExchangeTexts CmdTexts = {
    "Transfer WriteAndReadCmd recv %04X:time out, send seq=%d trysend=%d tryrecv=%d",
    "Transfer WriteAndReadCmd head check fail, send seq=%d trysend=%d tryrecv=%d",
    "Transfer WriteAndReadCmd cmd check fail %04X<=>%04X, send seq=%d trysend=%d tryrecv=%d",
    "Transfer WriteAndReadCmd %04X: seq check fail recv seq:%d<=>send seq:%d, trysend=%d tryrecv=%d",
    "Transfer WriteAndReadCmd %04X: final fail send seq=%d trysend=%d",
    "Transfer WriteAndReadCmd error %04X: send seq=%d devCount=%d errCount=%d",
};

const ExchangeTexts DataTexts = {
    "Transfer::WriteAndReadData recv:%04X:time out, send seq=%d trysend=%d tryrecv=%d",
    "Transfer writeAndReadData head check fail, send seq=%d trysend=%d tryrecv=%d",
    "Transfer WriteAndReadData cmd check fail %04X<=>%04X, send seq=%d trysend=%d tryrecv=%d",
    "Transfer::WriteAndReadData %04X: seq check fail recv seq:%d<=>send seq:%d,trysend=%d tryrecv=%d",
    "Transfer WriteAndReadData %04X: final fail send seq=%d trysend=%d",
    "Transfer::WriteAndReadData error %04X: send seq=%d devCount=%d errCount=%d",
};

} // namespace

namespace transfer_internal {

void rememberDeviceCount(CommType type, int count)
{
    if (type == COMM_UDP)
        s_lastUdpCount = count;
    else if (type == COMM_USB)
        s_lastUsbCount = count;
}

int lastDeviceCount(CommType type)
{
    if (type == COMM_UDP)
        return s_lastUdpCount;
    if (type == COMM_USB)
        return s_lastUsbCount;
    return 0;
}

std::string hostOrderText(std::uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24 & 0xFF, address >> 16 & 0xFF, address >> 8 & 0xFF,
                  address & 0xFF);
    return text;
}

} // namespace transfer_internal

Transfer *Transfer::create(CommType type, TransferParamBase *param, BOARD_PROTOCOL protocol)
{
    Transfer *transfer = nullptr;
    if (type == COMM_UDP) {
        if (auto *udp = dynamic_cast<UdpControlParam *>(param))
            transfer = new UdpTransfer(*udp);
    } else if (type == COMM_USB) {
        if (auto *usb = dynamic_cast<UsbControlParam *>(param))
            transfer = new UsbTransfer(*usb);
    } else if (type == COMM_TCP) {
        if (auto *tcp = dynamic_cast<TcpControlParam *>(param))
            transfer = new TcpTransfer(*tcp);
    }
    if (transfer != nullptr)
        transfer->setHeadTail(type == COMM_UDP || protocol == BOARD_PROTOCOL_1, protocol == BOARD_PROTOCOL_1);
    return transfer;
}

int Transfer::getDeviceList(CommType type, std::map<std::string, DevPar> &list, bool open, std::uint16_t localPort)
{
    Hold hold(m_mtxList);
    if (type == COMM_UDP)
        return UdpTransfer::getDeviceList(list, localPort);
    if (type == COMM_USB)
        return UsbTransfer::getDeviceList(list, open);
    if (type == COMM_VIRTUAL) {
        DevPar card;
        card.type = COMM_VIRTUAL;
        card.bound = true;
        card.protocol = BOARD_PROTOCOL_1;
        list["Single Virtual Card"] = card;
        return 1;
    }
    return -1;
}

int Transfer::getDeviceCount(CommType type, std::uint16_t localPort)
{
    Hold hold(m_mtxList);
    if (type == COMM_UDP)
        return UdpTransfer::getDeviceCount(localPort);
    if (type == COMM_USB)
        return UsbTransfer::getDeviceCount();
    return 0;
}

bool Transfer::readPort(PortType port, std::uint8_t *dst, int capacity, int &outLen, std::uint8_t &outSeq, bool &outOk,
                        bool check)
{
    outOk = true;
    TransferPackage package;
    if (!readPortCore(port, &package)) {
        Logger(LogLevel_Error, Module, "Transfer::readPort fail");
        return false;
    }
    // A transport never reports more than the buffer holds; nothing past it is read.
    const int length = std::min<int>(package.getPackageLen(), static_cast<int>(package.getCapacity()));
    const std::uint8_t *bytes = package.getDataPtr();
    if (m_bLogData)
        Logger(LogLevel_Info, Module).write("Transfer::readPort:").write(static_cast<const void *>(bytes), length);
    capacity = std::max(capacity, 0);
    if (!m_bHeadTail) {
        outLen = std::min(capacity, length);
        if (dst != nullptr && outLen > 0)
            std::memcpy(dst, bytes, static_cast<std::size_t>(outLen));
        outSeq = 0;
        return true;
    }
    if (check && !package.isPackageOK()) {
        outOk = false;
        Logger(LogLevel_Error, Module, "Transfer::ReadPort isPackageOK fail");
        return true;
    }
    outLen = std::min(capacity, std::max(length - TransferPackage::FrameBytes, 0));
    if (dst != nullptr && outLen > 0)
        std::memcpy(dst, bytes + 6, static_cast<std::size_t>(outLen));
    outSeq = length > 4 ? bytes[4] & 15 : 0;
    const int netErr = length > 5 ? (bytes[5] >> 1) & 7 : 0;
    if (netErr != 0) {
        outOk = false;
        Logger(LogLevel_Error, Module, "Transfer::readPort NetERR check fail, NetErr:%d", netErr);
    } else if (port == PORT_DATA && !package.isMsgReceived(m_bEnlarge)) {
        outOk = false;
        Logger(LogLevel_Error, Module, "Transfer::readPort isMsgReceived error");
    }
    return true;
}

namespace {

// Builds the package of one send; false (with the caller's message logged) when there is nothing to send.
bool buildPackage(TransferPackage &package, const std::uint8_t *data, int size, bool headTail, bool enlarge,
                  const char *initError, const char *setDataError)
{
    if (headTail) {
        package.init();
        if (data == nullptr || size <= 0 || !package.init(data, size, enlarge)) {
            Logger(LogLevel_Error, Module, "%s", initError);
            return false;
        }
        return true;
    }
    if (data == nullptr || size <= 0 || size > 0xFFFF || !package.setData(data, static_cast<std::uint32_t>(size))) {
        Logger(LogLevel_Error, Module, "%s", setDataError);
        return false;
    }
    return true;
}

} // namespace

bool Transfer::writeData(const std::uint8_t *data, int size, int retry)
{
    TransferPackage package;
    if (!buildPackage(package, data, size, m_bHeadTail, m_bEnlarge, "Transfer::writeData package.init error",
                      "Transfer::writeData package.setData error"))
        return false;
    if (m_bHeadTail) {
        if (retry == 0 && ++m_dwSeqData >= 16)
            m_dwSeqData = 1;
        package.setSeqReCh(0, static_cast<std::uint8_t>(m_dwSeqData), static_cast<std::uint8_t>(retry));
    }
    if (m_bLogData)
        Logger(LogLevel_Info, Module)
            .write("Transfer::writeData:")
            .write(static_cast<const void *>(package.getDataPtr()), package.getPackageLen());
    if (m_bVirtual)
        return true;
    return writePortCore(PORT_DATA, &package);
}

bool Transfer::writeCmd(const std::uint8_t *data, int size, int retry)
{
    TransferPackage package;
    if (!buildPackage(package, data, size, m_bHeadTail, m_bEnlarge, "Transfer::writeCmd package.init error",
                      "Transfer::writeCmd package.setData error"))
        return false;
    if (m_bHeadTail)
        package.setSeqReCh(1, static_cast<std::uint8_t>(m_dwSeqCmd), static_cast<std::uint8_t>(retry));
    if (m_bLogData)
        Logger(LogLevel_Info, Module)
            .write("Transfer::writeCmd:")
            .write(static_cast<const void *>(package.getDataPtr()), package.getPackageLen());
    if (m_bVirtual)
        return true;
    return writePortCore(PORT_CMD, &package);
}

namespace {

// One kind of exchange: how it sends and reads and which sequence number a reply must carry.
struct ExchangePlan
{
    const ExchangeTexts &texts;
    int sends;
    bool zeroReply;
    bool pauseAfterSend;
    bool isVirtual;
    std::function<bool(int)> send;
    std::function<bool(std::uint8_t *, int, int &, std::uint8_t &, bool &)> read;
    std::function<std::uint32_t()> sequence;
};

bool tryExchange(const ExchangePlan &plan, std::uint16_t code, int size, std::uint8_t *reply, int &replyLen,
                 bool checkCode)
{
    const int capacity = reply != nullptr ? std::max(replyLen, 0) : 0;
    const ExchangeTexts &texts = plan.texts;
    for (int t = 0; t < plan.sends; ++t) {
        if (!plan.send(t))
            return false;
        if (plan.pauseAfterSend)
            utils::Thread::sleep(ModeSwitchPauseMs);
        if (plan.isVirtual)
            return true;
        const int seqSent = static_cast<int>(plan.sequence());
        for (int r = 1; r <= ReadsPerSend; ++r) {
            if (plan.zeroReply && capacity > 0)
                std::memset(reply, 0, static_cast<std::size_t>(capacity));
            std::uint8_t seq = 0;
            bool ok = true;
            if (!plan.read(reply, capacity, replyLen, seq, ok)) {
                Logger(LogLevel_Error, Module, texts.timeout, code, seqSent, t + 1, r);
                break;
            }
            if (!ok) {
                Logger(LogLevel_Error, Module, texts.headFail, seqSent, t + 1, r);
                continue;
            }
            if (checkCode && replyLen >= 2 && size >= 2 && leadingCode(reply, replyLen) != code) {
                Logger(LogLevel_Error, Module, texts.codeFail, code, leadingCode(reply, replyLen), seqSent, t + 1, r);
                continue;
            }
            if (seq != 0 && seq != (seqSent & 15)) {
                Logger(LogLevel_Error, Module, texts.seqFail, code, seq, seqSent, t + 1, r);
                continue;
            }
            return true;
        }
        if (t == plan.sends - 1)
            Logger(LogLevel_Error, Module, texts.finalFail, code, seqSent, t + 1);
    }
    return false;
}

// Up to plan.sends sends, each followed by up to three reads, until a reply passes the checks;
// errCount counts consecutive failures. The caller holds the transfer's lock.
bool runExchange(const ExchangePlan &plan, std::uint16_t code, int size, std::uint8_t *reply, int &replyLen,
                 bool checkCode, CommType type, std::int32_t &errCount)
{
    if (tryExchange(plan, code, size, reply, replyLen, checkCode)) {
        errCount = 0;
        return true;
    }
    // The count comes from the last listing: searching again here would hold this card's lock
    // through a broadcast search and put traffic on the wire that the failure did not ask for.
    Logger(LogLevel_Error, Module, plan.texts.error, code, static_cast<int>(plan.sequence()),
           transfer_internal::lastDeviceCount(type), errCount);
    ++errCount;
    return false;
}

} // namespace

bool Transfer::writeAndReadCmd(std::uint8_t *cmd, int size, std::uint8_t *reply, int &replyLen, bool checkCode)
{
    Hold hold(m_mtx);
    if (!isOpen())
        return false;
    const std::uint16_t code = leadingCode(cmd, size);
    const ExchangePlan plan{CmdTexts,
                            CmdSends,
                            true,
                            code == ModeSwitchCode,
                            m_bVirtual,
                            [&](int t) { return writeCmd(cmd, size, t); },
                            [&](std::uint8_t *dst, int capacity, int &len, std::uint8_t &seq, bool &ok) {
                                return readPort(PORT_CMD, dst, capacity, len, seq, ok, true);
                            },
                            [this] { return m_dwSeqCmd; }};
    return runExchange(plan, code, size, reply, replyLen, checkCode, m_eType, m_nErrCount);
}

bool Transfer::writeAndReadData(std::uint8_t *data, int size, std::uint8_t *reply, int &replyLen, bool checkCode)
{
    Hold hold(m_mtx);
    if (!isOpen())
        return false;
    const std::uint16_t code = leadingCode(data, size);
    const ExchangePlan plan{DataTexts,
                            DataSends,
                            false,
                            false,
                            m_bVirtual,
                            [&](int t) { return writeData(data, size, t); },
                            [&](std::uint8_t *dst, int capacity, int &len, std::uint8_t &seq, bool &ok) {
                                return readPort(PORT_DATA, dst, capacity, len, seq, ok, true);
                            },
                            [this] { return m_dwSeqData; }};
    return runExchange(plan, code, size, reply, replyLen, checkCode, m_eType, m_nErrCount);
}
