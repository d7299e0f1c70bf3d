// The base executor's network binding, state accessors, marking control and offline download.
#include "Executor.h"

#include "QrxCmd.h"
#include "card/GpoPar.h"
#include "ExecutorLog.h"
#include "network/IPv4Helper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Network order: the first octet first.
bool putIp(const std::string &text, std::uint8_t *out)
{
    unsigned address = 0;
    if (!utils::IPv4Helper::strIP2NetworkInt(text.c_str(), address))
        return false;
    std::memcpy(out, &address, 4);
    return true;
}

// Six two-digit hexadecimal numbers joined by '-', nothing before or after.
bool putMac(const std::string &text, std::uint8_t *out)
{
    unsigned char b[6];
    int end = 0;
    if (std::sscanf(text.c_str(), "%02hhx-%02hhx-%02hhx-%02hhx-%02hhx-%02hhx%n", &b[0], &b[1], &b[2], &b[3], &b[4],
                    &b[5], &end) != 6 ||
        static_cast<std::size_t>(end) != text.size() || text.size() != 17)
        return false;
    std::memcpy(out, b, 6);
    return true;
}

} // namespace

bool Executor::sendConfigPacket(std::uint8_t *packet, int size)
{
    std::uint8_t reply[256] = {};
    int replyLen = sizeof reply;
    return exchangeCmd(packet, size, reply, replyLen, true, 0);
}

bool Executor::isBind()
{
    if (isVirtual() || (transfer && (transfer->isTypeUSB() || transfer->isTypeTCP())))
        return true;
    return devPar.bound;
}

bool Executor::isBindByMe()
{
    if (isVirtual() || (transfer && (transfer->isTypeUSB() || transfer->isTypeTCP())))
        return true;
    return devPar.bound && devPar.bindIp == devPar.hostIp;
}

bool Executor::setBind(bool on)
{
    if (transfer && (transfer->isTypeUSB() || transfer->isTypeTCP()))
        return true;
    const bool mine = isBindByMe();
    if (mine && on) {
        executorlog::error("Executor::setBind repeat bind");
        return true;
    }
    if (!mine && !on) {
        executorlog::error("Executor::setBind unbind fail not BindByMe");
        return false;
    }
    std::uint8_t packet[18] = {0xF0, 0xFA, static_cast<std::uint8_t>(on ? 1 : 0), 0};
    if (!putMac(devPar.mac, packet + 4) || !putIp(devPar.hostIp, packet + 10) || !putIp(devPar.ip, packet + 14)) {
        executorlog::error("Executor::setBind bad address text");
        return false;
    }
    if (!sendConfigPacket(packet, protVer == 7 ? 14 : 18))
        return false;
    devPar.bindIp = on ? devPar.hostIp : std::string();
    devPar.bound = on;
    return true;
}

bool Executor::setIPAddr(std::string ip)
{
    if (transfer && transfer->isTypeUSB())
        return true;
    if (!isBindByMe()) {
        executorlog::error("Executor::setIPAddr fail not BindByMe");
        return false;
    }
    unsigned target = 0;
    unsigned any = 0;
    if (utils::IPv4Helper::strIP2NetworkInt(ip.c_str(), target) &&
        utils::IPv4Helper::strIP2NetworkInt("0.0.0.0", any) && addressInUse(target, any)) {
        Logger(LogLevel_Error, executorlog::kModule).printf("Executor::setIPAddr fail 目标IP:%s存在", ip.c_str());
        return false;
    }
    std::uint8_t packet[22] = {0xF0, 0x10, 0, 0};
    if (!putMac(devPar.mac, packet + 4) || !putIp(ip, packet + 10) || !putIp(devPar.mask, packet + 14) ||
        !putIp(devPar.gateway, packet + 18)) {
        executorlog::error("Executor::setIPAddr bad address text");
        return false;
    }
    if (!sendConfigPacket(packet, sizeof packet))
        return false;
    devPar.ip = ip;
    return true;
}

bool Executor::setMacAddr(std::string mac)
{
    if (transfer && transfer->isTypeUSB())
        return true;
    if (!isBindByMe()) {
        executorlog::error("Executor::setMacAddr fail not BindByMe");
        return false;
    }
    std::uint8_t packet[16] = {0xF0, 0x11, 0, 0};
    if (!putMac(devPar.mac, packet + 4) || !putMac(mac, packet + 10)) {
        executorlog::error("Executor::setMacAddr bad address text");
        return false;
    }
    if (!sendConfigPacket(packet, sizeof packet))
        return false;
    devPar.mac = mac;
    return true;
}

bool Executor::writeUPort(std::uint8_t *data, int &len)
{
    return transfer && transfer->writeCmd(data, len, 0);
}

bool Executor::readUPort(std::uint8_t *buf, int &len)
{
    if (!transfer)
        return false;
    std::uint8_t seq = 0;
    bool ok = true;
    return transfer->readPort(Transfer::PORT_CMD, buf, len, len, seq, ok, true);
}

bool Executor::getDevOfflineState(bool refresh)
{
    if (refresh && !getDevState(baseState, true))
        return false;
    return baseState.offline;
}

bool Executor::getDevFlashState(bool refresh)
{
    if (refresh && !getDevState(baseState, true))
        return false;
    return baseState.flashBusy;
}

bool Executor::getMarkCount(bool refresh, std::uint32_t &count)
{
    if (refresh && !getDevState(baseState, true)) {
        count = 0;
        return false;
    }
    count = baseState.markCount;
    return true;
}

bool Executor::getInPortState(std::uint32_t &levels, bool refresh)
{
    if (refresh && !getDevState(baseState, true)) {
        levels = 65535;
        return false;
    }
    levels = baseState.inputs;
    return true;
}

bool Executor::getOutPortState(std::uint32_t &levels, bool refresh)
{
    if (refresh && !getDevState(baseState, true)) {
        levels = 0;
        return false;
    }
    levels = baseState.outputs;
    return true;
}

bool Executor::getLaserState(std::uint8_t &state)
{
    if (!getDevExtState(extState, true))
        return false;
    state = extState.laserState;
    return true;
}

bool Executor::isStopRun() { return stopRun; }
std::string Executor::getDevID() { return sysInfo.devId; }

bool Executor::getDevInfo(DevInfo &info)
{
    info.devPar = devPar;
    info.sysInfo = sysInfo;
    info.boardType = boardType;
    info.boardSubType = boardSubType;
    return true;
}

bool Executor::setStartMark()
{
    if (!isBindByMe()) {
        executorlog::error("Executor::setStartMark fail not BindByMe");
        return false;
    }
    if (stopRun)
        clearCmdList();
    commandsLost = false;
    return setRun();
}

bool Executor::setStopMark()
{
    if (!isBindByMe()) {
        executorlog::error("Executor::setStopMark fail not BindByMe");
        return false;
    }
    clearCmdList();
    commandsLost = false;
    return setReset();
}

bool Executor::setGpoPar(GpoPar gpo)
{
    if (!gpo.bEnable)
        return false;
    return setOutPortState(static_cast<std::uint32_t>(gpo.index), gpo.bLevel, gpo.outTime);
}

void Executor::sendGpoPar(GpoPar gpo)
{
    if (gpo.bEnable)
        sendOutPortState(static_cast<std::uint32_t>(gpo.index), gpo.bLevel, gpo.outTime);
}

void Executor::setOfflineMode(bool on)
{
    offlineMode = on;
    offlineDocAddr.resize(8, 0);
    offlineList.clear();
    offlineCmdSize = 0;
}

void Executor::setOfflineDocIndex(std::uint8_t index)
{
    // Documents may be marked before offline mode was ever set: the table always has its 8 entries.
    if (offlineDocAddr.size() < 8)
        offlineDocAddr.resize(8, 0);
    std::uint32_t size = 0;
    getOfflineCmdSize(size);
    offlineDocAddr[index & 7] = size;
}

bool Executor::waitForFlashFree()
{
    for (std::uint32_t waited = 0;; waited += 10) {
        // A board that stops answering ends the poll; the page write after it reports for itself.
        if (!getDevState(baseState, true) || !baseState.flashBusy)
            return true;
        if (waited >= kFlashWaitLimitMs) {
            Logger(LogLevel_Error, executorlog::kModule)
                .printf("Executor::OfflineDownload flash still busy after %u ms", static_cast<unsigned>(waited));
            return false;
        }
        sleepMs(10);
    }
}

bool Executor::OfflineDownload(SdkError &err)
{
    if (!offlineMode) {
        err = static_cast<SdkError>(ExecutorError_NotOffline);
        return false;
    }
    if (!transfer || !isEnable())
        return true;
    if (!isBindByMe()) {
        executorlog::error("Executor::OfflineDownload not bind");
        err = static_cast<SdkError>(ExecutorError_Bind);
        return false;
    }
    for (int i = 0, n = offlineList.count(); i < n; ++i)
        modifyOfflineAddr(offlineList.at(i), offlineDocAddr);
    if (offlineList.totalBytes() > sramMaxSize) {
        executorlog::error("Executor::OfflineDownload cmdlist size big than sram size");
        err = static_cast<SdkError>(ExecutorError_OfflineTooBig);
        return false;
    }
    std::uint32_t len = 0;
    std::unique_ptr<std::uint8_t[]> taken(offlineList.take(len, sramMaxSize));
    if (!taken) {
        executorlog::error("Executor::OfflineDownload no data to download");
        err = static_cast<SdkError>(ExecutorError_NoOfflineData);
        return false;
    }
    std::vector<std::uint8_t> data(taken.get(), taken.get() + len);
    if (protVer == 7)
        data.insert(data.end(), 24, 0xFF);
    const std::uint32_t pages = static_cast<std::uint32_t>((data.size() + 255) / 256);
    std::uint8_t page[256];
    for (std::uint32_t i = 0; i < pages; ++i) {
        const std::uint32_t offset = i * 256;
        if (offset % 4096 == 0) {
            setOfflineClearFile(offset);
            if (!waitForFlashFree()) {
                err = SdkError_Timeout;
                return false;
            }
        }
        const std::size_t n = std::min<std::size_t>(256, data.size() - offset);
        std::memset(page, 0xFF, sizeof page);
        std::memcpy(page, data.data() + offset, n);
        setOfflineWriteOnePage(static_cast<std::uint16_t>(pages), static_cast<std::uint16_t>(i + 1), offset, page,
                               256);
        if (!waitForFlashFree()) {
            err = SdkError_Timeout;
            return false;
        }
    }
    return true;
}
