// Board protocol 0: the immediate commands, the state decoding, the EEPROM and the offline memory.
#include "Executor5.h"

#include "QrxCmd.h"
#include "axis/AxisSetting.h"
#include "ExecutorLog.h"

namespace {

// Reads four bytes with the highest first: 00 01 02 03 gives 0x00010203. The casts come before the
// shifts because a byte of 0x80 or more, promoted to int, would not fit after a shift by 24.
std::uint32_t readU32(const std::uint8_t *p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The lengths an answer must have before its decoder may read it: the echoed code and the data
// bytes up to the last one used.
constexpr int kStateReply = 11;
// The second 32-bit value occupies bytes 8 to 11, hence twelve bytes.
constexpr int kExtStateReply = 12;
// The mode word is read from bytes 10 and 11.
constexpr int kModeReply = 12;

} // namespace

// Passes a required reply length of 0 because no reply byte is read; the result tells only whether
// the exchange succeeded.
bool Executor5::exchangeOnly(std::uint16_t code)
{
    QrxCmd cmd(code, true);
    std::uint8_t reply[256];
    return exchangeCmd(cmd, reply, 0);
}

bool Executor5::exchangeByte2(std::uint16_t code, std::uint8_t value)
{
    QrxCmd cmd(code, true);
    cmd.setField(2, value, 1);
    std::uint8_t reply[256];
    return exchangeCmd(cmd, reply, 0);
}

// Updates the inherited baseState first and copies it out last, so later calls with refresh false
// return the same reading. The reply also carries the axis busy bits, which go to extState.
bool Executor5::getDevState(DevBaseState &state, bool refresh)
{
    // A virtual board has nothing to query, so its stored state is simply declared valid.
    if (isVirtual()) {
        baseState.stateValid = true;
        state = baseState;
        return true;
    }
    if (!refresh) {
        state = baseState;
        return true;
    }
    QrxCmd cmd(0x0101, true);
    std::uint8_t reply[256];
    if (!exchangeCmd(cmd, reply, kStateReply)) {
        // Only the validity flag changes on failure; the other fields keep the last good reading.
        baseState.stateValid = false;
        state = baseState;
        return false;
    }
    const std::uint8_t s = reply[2];
    baseState.stateValid = true;
    baseState.statusBit1 = s & 0x02;
    baseState.ready = s & 0x20;
    // Bits 3 and 4 both clear mean 0, whatever bit 5 says. With either one set, bit 5 chooses
    // between 1 and 3: 0x28 gives 1, 0x08 gives 3 and 0x20 gives 0.
    baseState.runState = !(s & 0x18) ? 0 : (s & 0x20) ? 1 : 3;
    baseState.flashBusy = s & 0x40;
    baseState.offline = s & 0x80;
    baseState.inputs = reply[5];
    // The byte counts units of 4 KiB, so the largest value that can be reported is 255 * 4 = 1020.
    baseState.freeCacheKiB = reply[6] * 4u;
    baseState.statusWord28 = reply[7];
    // The first axis takes bits 1 and 2 of byte 8. The second takes bit 3 as its high bit and bit
    // 0 as its low bit, so 0x0D gives 2 for the first and 3 for the second.
    extState.axisBusy[0] = (reply[8] >> 1) & 3;
    extState.axisBusy[1] = ((reply[8] >> 2) & 2) | (reply[8] & 1);
    const std::uint32_t count = reply[9] * 256u + reply[10];
    // The board's 16-bit counter is extended by adding differences to markCount. After 65530, a
    // reading of 4 has wrapped and adds 4 + 65536 - 65530 = 10. Only one wrap can be recognised,
    // so readings must be fewer than 65536 marks apart.
    if (count != lastRawCount) {
        baseState.markCount += count > lastRawCount ? count - lastRawCount : count + 65536u - lastRawCount;
        lastRawCount = count;
    }
    noteStateRead(baseState);
    state = baseState;
    return true;
}

bool Executor5::getDevExtState(DevExtState &ext, bool refresh)
{
    bool ok = true;
    // Without refresh, or while the executor is not enabled, the stored values are returned and
    // count as success. A failed exchange returns them too, but with false.
    if (refresh && isEnable()) {
        QrxCmd cmd(0x0103, true);
        std::uint8_t reply[256];
        ok = exchangeCmd(cmd, reply, kExtStateReply);
        if (ok) {
            extState.laserState = reply[2] & 0x0F;
            extState.auxValue1 = readU32(reply + 4);
            extState.auxValue2 = readU32(reply + 8);
        }
    }
    ext = extState;
    return ok;
}

// Being alive is judged by a fresh state query, which also updates baseState and the mark count.
// The heart argument is not written.
bool Executor5::getDevHeartState(std::uint16_t &, bool &alive)
{
    DevBaseState state;
    const bool ok = getDevState(state, true);
    alive = baseState.stateValid;
    return ok;
}

// The two marker words decide first; bit 0 of reply byte 2 is consulted only when the word is
// neither of them. No answer is a result of its own, distinct from both modes.
BoardMode Executor5::getBoardMode()
{
    if (isVirtual())
        return BoardMode_App;
    QrxCmd cmd(0x0140, true);
    cmd.setField(10, 1, 2);
    std::uint8_t reply[256];
    if (!exchangeCmd(cmd, reply, kModeReply))
        return BoardMode_NoAnswer;
    const std::uint16_t word = QrxCmd::readWord(reply + 10);
    if (word == 0x55AA)
        return BoardMode_Boot;
    if (word == 0xAA55)
        return BoardMode_App;
    return (reply[2] & 1) ? BoardMode_App : BoardMode_Boot;
}

// Since the command toggles, the resulting mode depends on the one the board was in, which
// getBoardMode can tell beforehand. The result covers the exchange, not the mode reached.
bool Executor5::setBootMode()
{
    QrxCmd cmd(0x0141, true);
    cmd.setField(2, 0x55D5, 2);
    std::uint8_t reply[256];
    return exchangeCmd(cmd, reply, 0);
}

// The board has one command that toggles between its two modes.
bool Executor5::setAppMode()
{
    return setBootMode();
}

bool Executor5::getDevType(BOARD_TYPE &type, BOARD_TYPE_SUB &subType, DevSysInfo &info)
{
    QrxCmd cmd(0x0110, true);
    std::uint8_t reply[256];
    if (!exchangeCmd(cmd, reply, 6))
        return false;
    type = BOARD_TYPE_PROTOCOL0;
    const int a = reply[2], b = reply[3], c = reply[4], d = reply[5];
    info.infoByte0 = 0;
    info.infoByte1 = 0;
    for (int i = 0; i < 4; ++i)
        info.versionWords[4 + i] = reply[2 + i];
    Logger(LogLevel_Info, executorlog::kModule).printf("GetSSVersion FPGA:%d.%d.%d.%d", a, b, c, d);
    // -2 stands for no match, since 0 is a real model number.
    int model = -2;
    auto set = [&](int m, bool reMarkOn, bool capable, bool wide) {
        model = m;
        if (reMarkOn)
            info.reMarkSupported = 1;
        if (capable)
            info.offlineCapable = 1;
        if (wide)
            info.offlineCmdWide = 1;
    };
    if (a == 5) {
        if (b == 5) {
            if (d == 1 && c >= 90 && c <= 100)
                set(13, true, false, false);
            else if (d == 12)
                set(c < 70 ? 4 : 3, false, (c >= 33 && c < 70) || c >= 73, false);
            else if (d == 13)
                set(c < 119 ? 4 : 5, false, c < 119, true);
            else
                set(2, false, false, false);
        } else if (b == 6) {
            set(6, false, d == 14, d == 14);
        } else if (b == 7) {
            // Values of c outside 1 to 99 match nothing here and leave the model at -2; some of
            // the branches below have similar gaps.
            if (c >= 1 && c <= 99)
                set(14, true, false, false);
        } else if (b == 8) {
            if (d == 16)
                set(7, false, true, false);
            else if (d == 17)
                set(8, false, true, true);
        } else if (b == 9) {
            set(d != 19 ? 12 : 16, d != 19, false, false);
        } else if (b == 10) {
            if (d == 1)
                set(17, false, false, false);
        } else if (b == 11) {
            if (d == 1)
                set(9, false, true, true);
        } else if (b == 16) {
            set(12, true, false, true);
        } else if (b == 17) {
            set(10, false, false, false);
        } else if (b == 18) {
            set(13, true, false, true);
        } else if ((b == 0 && c >= 20) || b == 2) {
            set(1, false, false, false);
        } else {
            set(0, false, false, false);
        }
    } else if (a == 7) {
        if (b == 5 && c <= 9)
            set(11, false, false, false);
    } else if (a == 8) {
        set(18, false, false, false);
    }
    if (model != -2)
        subType = static_cast<BOARD_TYPE_SUB>(model);
    return true;
}

bool Executor5::getDevHardID(DevSysInfo &)
{
    return false;
}

// Axes are read in pairs, 0 and 1 with one command and 2 and 3 with another, and a pair is queried
// only if a valid axis needs it. One failed pair does not discard the other: the result is true if
// at least one answered, and false if no axis was valid.
bool Executor5::getAxisStates(const std::vector<AxisSetting> &axes, std::vector<AxisState> &states,
                              bool withPosition)
{
    // Clearing first means that a complete failure yields an empty list and not the previous
    // reading.
    axisStates.clear();
    bool needA = false;
    bool needB = false;
    for (const AxisSetting &axis : axes) {
        if (axis.axisId < 0 || axis.axisId >= sysInfo.axisCount)
            continue;
        (axis.axisId < 2 ? needA : needB) = true;
    }
    bool any = false;
    for (int pairIndex = 0; pairIndex < 2; ++pairIndex) {
        if (!(pairIndex == 0 ? needA : needB))
            continue;
        QrxCmd cmd(pairIndex == 0 ? 0x1667 : 0x1668, true);
        std::uint8_t reply[256];
        // Positions fill bytes 4 to 11, so twelve bytes are required with them and four without. A
        // nonzero byte 2 drops the pair just as a failed exchange does.
        if (!exchangeCmd(cmd, reply, withPosition ? 12 : 4) || reply[2] != 0)
            continue;
        any = true;
        const std::uint8_t s = reply[3];
        // The inputs are inverted: a flag is true when its bit is 0.
        auto clear = [s](int bit) { return !(s & (1u << bit)); };
        for (const AxisSetting &axis : axes) {
            if (axis.axisId < 0 || axis.axisId >= sysInfo.axisCount || (axis.axisId >= 2) != (pairIndex == 1))
                continue;
            AxisState st;
            st.axisId = static_cast<std::uint32_t>(axis.axisId);
            st.flags[4] = true;
            const bool rev = axis.bRevRot;
            const bool first = axis.axisId % 2 == 0;
            // The even axis of a pair uses bits 0, 2, 4 and 5, the odd one bits 1, 3, 6 and 7.
            // Reversed rotation swaps the bits behind flags 2 and 3, so that those flags follow
            // the axis's logical direction.
            if (first) {
                st.flags[0] = clear(0);
                st.flags[1] = clear(2);
                st.flags[2] = clear(rev ? 5 : 4);
                st.flags[3] = clear(rev ? 4 : 5);
            } else {
                st.flags[0] = clear(1);
                st.flags[1] = clear(3);
                st.flags[2] = clear(rev ? 7 : 6);
                st.flags[3] = clear(rev ? 6 : 7);
            }
            if (withPosition) {
                st.rawPosition = readU32(reply + (first ? 4 : 8));
                // The raw value counts down from 0x40000000: raw 0x3FFFFF9C gives 100, and
                // 0x40000064 gives -100. The subtraction and the negation for reversed axes are
                // done unsigned, so neither can overflow a signed integer.
                const std::int32_t position = static_cast<std::int32_t>(0x40000000u - st.rawPosition);
                st.position = rev ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(position)) : position;
            }
            axisStates.push_back(st);
        }
    }
    states = axisStates;
    return any;
}

// Starts a new count even if the board does not take the reset. lastRawCount is then chosen so
// that the next getDevState adds only the marks made since.
bool Executor5::setResetCount()
{
    QrxCmd cmd(0x010D, true);
    std::uint8_t reply[256];
    if (exchangeCmd(cmd, reply, 4) && QrxCmd::readWord(reply + 2) != 0xFFFF)
        lastRawCount = 0;
    else
        // The board's counter has 16 bits: it stands at the count's low bits, and a larger
        // value would make the next wrap add nearly 2^32 marks.
        lastRawCount = baseState.markCount & 0xFFFFu;
    // Cleared last, because the fallback above still needs the old count.
    baseState.markCount = 0;
    return true;
}

// In offline mode or during a re-mark nothing is sent, and the call still reports success.
bool Executor5::setClearCache()
{
    if (offlineMode || reMark)
        return true;
    return exchangeOnly(0x0106);
}

bool Executor5::setReset()
{
    if (!exchangeOnly(0x0105))
        return false;
    // Set only after the board has taken the command, so a failed reset leaves the flag as it was.
    stopRun = true;
    return true;
}

bool Executor5::setReady()
{
    if (!exchangeOnly(0x0107))
        return false;
    stopRun = false;
    return true;
}

bool Executor5::setRun()
{
    if (!exchangeOnly(0x0104))
        return false;
    stopRun = false;
    return true;
}

bool Executor5::setPauseMark() { return exchangeByte2(0x0125, 0x55); }
bool Executor5::setResumeMark() { return exchangeByte2(0x0125, 0); }
bool Executor5::setDevOffline() { return exchangeByte2(0x0118, 1); }
bool Executor5::setDevOnline() { return exchangeByte2(0x0118, 0); }

// Needs more than a completed exchange: byte 2 of the reply must be 0 for the trigger to count as
// accepted.
bool Executor5::setSoftTiggerMark()
{
    QrxCmd cmd(0x0120, true);
    std::uint8_t reply[256];
    return exchangeCmd(cmd, reply, 3) && reply[2] == 0;
}

bool Executor5::getOutPortState(std::uint32_t &levels, bool refresh)
{
    if (refresh) {
        QrxCmd cmd(0x0112, true);
        std::uint8_t reply[256];
        if (!exchangeCmd(cmd, reply, 4))
            return false;
        const std::uint16_t value = QrxCmd::readWord(reply + 2);
        // 0xFFFF is treated as a failed reading, so neither the stored outputs nor levels is
        // overwritten.
        if (value == 0xFFFF)
            return false;
        baseState.outputs = value;
    }
    levels = baseState.outputs;
    return true;
}

bool Executor5::setOutPortState(std::uint32_t port, bool level, std::uint32_t time)
{
    // The immediate command has no timed form.
    if (time != 0)
        return false;
    QrxCmd cmd(0x0111, true);
    cmd.setField(2, static_cast<std::uint8_t>(port), 1);
    cmd.setField(5, level ? 1 : 0, 1);
    std::uint8_t reply[256];
    return exchangeCmd(cmd, reply, 0);
}

bool Executor5::setOutPortStateAll(std::uint32_t mask, std::uint32_t levels)
{
    // With mask 0x05 and levels 0x04, port 0 is switched off, port 2 on, and the others get no
    // command.
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (mask & (1u << i))
            setOutPortState(i, (levels >> i) & 1u, 0);
    }
    return true;
}

bool Executor5::setSPIMode(std::uint8_t mode)
{
    // getDevType assigns 11 to versions 7.5.c with c up to 9.
    if (boardSubType != 11)
        return true;
    std::uint8_t reply[256];
    QrxCmd select(0x01A2, true);
    select.setField(2, 0x8080, 2);
    if (!exchangeCmd(select, reply, 0))
        return false;
    // The steps depend on their order: select, pause, send the text, apply, pause, then send the
    // select command again without its 0x8080 value. Each step runs only if the previous exchange
    // succeeded.
    sleepMs(200);
    QrxCmd text(0x01A0, true);
    // The mode becomes a single character, so only 0 to 9 give a digit; mode 3 sends the text "SM
    // 3" followed by carriage return and line feed.
    const std::uint8_t bytes[] = {0x06, 0x00, 'S', 'M', ' ', static_cast<std::uint8_t>('0' + mode), '\r', '\n'};
    for (int i = 0; i < 8; ++i)
        text.setField(2 + i, bytes[i], 1);
    if (!exchangeCmd(text, reply, 0))
        return false;
    QrxCmd apply(0x01A1, true);
    if (!exchangeCmd(apply, reply, 0))
        return false;
    sleepMs(200);
    QrxCmd release(0x01A2, true);
    return exchangeCmd(release, reply, 0);
}

// The EEPROM.

namespace {

// Both EEPROM methods pass this one description to the inherited helpers, so a change here affects
// reading and writing together.
const EepromWire kEeprom5 = {0x0183, 0x0181, 0x0182, 2, 4, 6, false, 2, 4};

} // namespace

bool Executor5::setEepromData(std::uint16_t addr, const std::uint8_t *data, std::uint16_t len)
{
    return writeEeprom(kEeprom5, addr, data, len);
}

bool Executor5::getEepromData(std::uint16_t addr, std::uint8_t *buf, std::uint16_t len)
{
    return readEeprom(kEeprom5, addr, buf, len);
}

bool Executor5::getUserRamInfo(std::uint32_t &base, std::uint32_t &size) { return userRamInfo(base, size); }
bool Executor5::getUserDataSize(std::uint32_t &size) { return loadUserDataSize(size); }
bool Executor5::setEepromDataSize(std::uint32_t size, std::uint32_t check) { return storeUserDataSize(size, check); }
bool Executor5::writeUserData(const std::uint8_t *data, std::uint32_t len) { return storeUserData(data, len); }
bool Executor5::readUserData(std::uint8_t *buf, std::uint32_t len) { return loadUserData(buf, len, 0); }

// The offline memory.

bool Executor5::getOfflineRamSize(std::uint32_t &size)
{
    // A fixed 1 MiB; the board is not asked.
    size = 1048576;
    return true;
}

bool Executor5::getOfflineCmdSize(std::uint32_t &size)
{
    // The size follows the current offline list: 100 commands take 1200 bytes, or 1600 when
    // offlineCmdWide is set.
    size = static_cast<std::uint32_t>(offlineList.count()) * (sysInfo.offlineCmdWide ? 16u : 12u);
    return true;
}

bool Executor5::setOfflineClearFile(std::uint32_t addr)
{
    // 0x7FF000 is the last 4096-byte boundary below 8 MiB. The limit also keeps the address within
    // the three bytes it is given in the command.
    if (addr % 4096 != 0 || addr > 0x7FF000)
        return false;
    QrxCmd cmd(0x0115, true);
    cmd.setField(2, 0x20, 1);
    cmd.setField(3, addr, 3);
    std::uint8_t reply[256];
    return exchangeCmd(cmd, reply, 0);
}

// The page count and page index are ignored; addr alone decides where the data goes.
bool Executor5::setOfflineWriteOnePage(std::uint16_t, std::uint16_t, std::uint32_t addr, std::uint8_t *data,
                                       std::uint16_t len)
{
    if (addr % 256 != 0 || len % 256 != 0 || addr >= 0x7FFF01 || (!data && len))
        return false;
    QrxCmd cmd(0x0113, true);
    // Eight bytes precede the data, so a 256-byte page makes a 264-byte command. The largest len
    // that passes the check is 65280, and adding 8 still fits 16 bits.
    cmd.resize(static_cast<std::uint16_t>(len + 8), false);
    cmd.setField(2, 2, 1);
    cmd.setField(3, addr, 3);
    cmd.setBytes(8, data, len, true);
    // Waits for cache space before the exchange, asking for 65536 bytes whatever the length of
    // this page.
    waitForEnoughCache(65536);
    std::uint8_t reply[256] = {};
    int replyLen = sizeof reply;
    return exchangeCmd(cmd.data(), cmd.size(), reply, replyLen, false, 0);
}
