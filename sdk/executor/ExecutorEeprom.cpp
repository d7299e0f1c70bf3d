// The board's EEPROM, alike on both protocols but for where their commands and answers hold
// each field, and its user area: a header at address 0 with the area's base and the EEPROM's
// size, a size record at the base + 32 and the data from the base + 64, all big-endian.
#include "Executor.h"

#include "ExecutorLog.h"
#include "QrxCmd.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t userWord(const std::uint8_t *p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// EEPROM addresses have 16 bits: a range past them would wrap onto the header at 0.
bool insideEeprom(std::uint32_t addr, std::uint32_t len)
{
    return static_cast<std::uint64_t>(addr) + len <= 0x10000u;
}

} // namespace

bool Executor::eepromExchange(const EepromWire &w, QrxCmd &cmd, std::uint8_t reply[256], int &replyLen)
{
    std::memset(reply, 0, 256);
    replyLen = 256;
    return exchangeCmd(cmd.data(), cmd.size(), reply, replyLen, true, w.busyAt + 1);
}

bool Executor::writeEeprom(const EepromWire &w, std::uint16_t addr, const std::uint8_t *data, std::uint16_t len)
{
    if (static_cast<std::uint32_t>(addr) + len > eepromLimit) {
        executorlog::error("EEPROM write range too big");
        return false;
    }
    if (!data && len)
        return false;
    int busy = 0;
    bool ok = true;
    for (std::uint32_t offset = 0; offset < len;) {
        const std::uint32_t n = std::min<std::uint32_t>(32, len - offset);
        QrxCmd cmd(w.writeCode, true);
        cmd.resize(static_cast<std::uint16_t>(w.dataAt + 32 - 4), false);
        cmd.setField(w.addrAt, addr + offset, 2);
        cmd.setField(w.countAt, n - 1, 1);
        cmd.setBytes(w.dataAt - 4, data + offset, static_cast<int>(n), true);
        std::uint8_t reply[256];
        int replyLen = 0;
        if (!eepromExchange(w, cmd, reply, replyLen) || (w.status && reply[2] != 0)) {
            executorlog::error("EEPROM write transfer fail");
            ok = false;
            break;
        }
        if (reply[w.busyAt] & 1) {
            if (++busy > 101) {
                executorlog::error("EEPROM write fail too many count");
                ok = false;
                break;
            }
        } else {
            offset += n;
        }
        sleepMs(18);
    }
    Logger(LogLevel_Info, executorlog::kModule).printf("EEPROM write fail count:%d", busy);
    return ok;
}

bool Executor::readEeprom(const EepromWire &w, std::uint16_t addr, std::uint8_t *buf, std::uint16_t len)
{
    if (static_cast<std::uint32_t>(addr) + len > eepromLimit) {
        executorlog::error("EEPROM read range too max");
        return false;
    }
    if (len == 0 || !buf)
        return false;
    std::uint8_t reply[256];
    int replyLen = 0;
    bool announced = false;
    for (int attempt = 0; attempt < 3 && !announced; ++attempt) {
        QrxCmd request(w.announceCode, true);
        request.setField(w.addrAt, addr, 2);
        request.setField(w.countAt, static_cast<std::uint16_t>(len - 1), 2);
        if (!eepromExchange(w, request, reply, replyLen)) {
            executorlog::error("EEPROM pre read transfer fail");
            return false;
        }
        announced = (!w.status || reply[2] == 0) && !(reply[w.busyAt] & 1);
        if (!announced)
            sleepMs(10);
    }
    if (!announced) {
        executorlog::error("EEPROM pre read fail");
        return false;
    }
    sleepMs(18);
    std::uint32_t got = 0;
    int empty = 0;
    int errors = 0;
    while (got < len) {
        QrxCmd cmd(w.fetchCode, true);
        if (!eepromExchange(w, cmd, reply, replyLen) || (w.status && reply[2] != 0)) {
            if (++errors >= 5) {
                executorlog::error("EEPROM read transfer err too many");
                return false;
            }
            sleepMs(18);
            continue;
        }
        const std::uint32_t n = reply[w.busyAt];
        if (n == 0) {
            if (++empty > 101) {
                executorlog::error("EEPROM read fail too many");
                return false;
            }
            sleepMs(10);
            continue;
        }
        if (n + w.fetchedAt > static_cast<std::uint32_t>(replyLen)) {
            executorlog::error("EEPROM return data size too max");
            return false;
        }
        // A board that answers more than was asked for must not write past the caller's buffer.
        const std::uint32_t take = std::min(n, len - got);
        std::memcpy(buf + got, reply + w.fetchedAt, take);
        got += take;
        sleepMs(18);
    }
    return true;
}

bool Executor::readUserRecord(std::uint32_t addr, std::uint8_t record[32])
{
    if (!insideEeprom(addr, 32))
        return false;
    return getEepromData(static_cast<std::uint16_t>(addr), record, 32);
}

bool Executor::userRamInfo(std::uint32_t &start, std::uint32_t &size)
{
    std::uint8_t record[32];
    if (!readUserRecord(0, record))
        return false;
    userDataBase = userWord(record);
    start = userDataBase + 64;
    size = userWord(record + 4);
    eepromLimit = size + 1;
    return true;
}

bool Executor::loadUserDataSize(std::uint32_t &size)
{
    std::uint8_t record[32];
    if (!readUserRecord(userDataBase + 32, record))
        return false;
    userDataSize = userWord(record);
    userDataCrc = userWord(record + 4);
    size = userDataSize;
    return true;
}

bool Executor::storeUserDataSize(std::uint32_t size, std::uint32_t check)
{
    const std::uint32_t addr = userDataBase + 32;
    if (!insideEeprom(addr, 32))
        return false;
    std::uint8_t record[32] = {};
    for (int i = 0; i < 4; ++i) {
        record[i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
        record[4 + i] = static_cast<std::uint8_t>(check >> (24 - 8 * i));
    }
    return setEepromData(static_cast<std::uint16_t>(addr), record, sizeof record);
}

bool Executor::storeUserData(const std::uint8_t *data, std::uint32_t len)
{
    const std::uint32_t addr = userDataBase + 64;
    if (!insideEeprom(addr, len))
        return false;
    if (!setEepromData(static_cast<std::uint16_t>(addr), data, static_cast<std::uint16_t>(len)))
        return false;
    return setEepromDataSize(len, 0);
}

bool Executor::loadUserData(std::uint8_t *buf, std::uint32_t len, std::uint32_t firstRead)
{
    const std::uint32_t addr = userDataBase + 64;
    if (!insideEeprom(addr, len))
        return false;
    const std::uint32_t first = firstRead > 0 ? std::min(len, firstRead) : len;
    if (!getEepromData(static_cast<std::uint16_t>(addr), buf, static_cast<std::uint16_t>(first)))
        return false;
    if (len > first && !getEepromData(static_cast<std::uint16_t>(addr + first), buf + first,
                                      static_cast<std::uint16_t>(len - first)))
        return false;
    // The check value is not a checksum: the board always stores 0.
    if (userDataCrc == 0) {
        Logger(LogLevel_Info, executorlog::kModule).write("EEPROM read data crc OK");
        return true;
    }
    executorlog::error("EEPROM read data crc fail");
    return false;
}
