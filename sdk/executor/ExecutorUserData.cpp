// The EEPROM's user area, laid out alike on both board protocols: a header at address 0 with
// the area's base and the EEPROM's size, a size record at the base + 32 and the data from the
// base + 64, every value big-endian. The protocols differ only in their EEPROM exchanges.
#include "Executor.h"

#include "ExecutorLog.h"

#include <algorithm>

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
