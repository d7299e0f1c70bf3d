// Board protocol 1: device control and state, ports, the EEPROM with the user data area and
// the offline memory.
#include "Executor7.h"

#include "Executor7Wire.h"
#include "card/GpoPar.h"
#include "string/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace wire7;

namespace {

// The lengths an answer must have before its decoder may read it: the echoed code and the
// bytes up to the last one used.
constexpr int kTypeAnswer = 52;
// The counter occupies bytes 4 and 5.
constexpr int kHeartAnswer = 6;
// The last field read is the word at offset 30.
constexpr int kStateAnswer = 32;
// The last byte read is at offset 43. A decoder that reads further must raise its constant, since
// that minimum is what keeps it inside the received bytes.
constexpr int kExtStateAnswer = 44;
constexpr int kRamSizeAnswer = 8;

// Board codes whose outputs are numbered with the bytes of each 16-bit half exchanged. The second
// also delivers its output state in reversed byte order.
constexpr std::uint16_t kSwapPortsA = 0x1579;
constexpr std::uint16_t kSwapPortsB = 0x1700;

// Exchanges the two bytes within each half: bit 0 moves to bit 8, and 0x11223344 becomes
// 0x22114433. Applying it twice restores the value.
std::uint32_t swapHalves(std::uint32_t v)
{
    return (v & 0xFF00FF00u) >> 8 | (v & 0x00FF00FFu) << 8;
}

// Reverses the order of the bytes, not of the bits: 0x11223344 becomes 0x44332211.
std::uint32_t reverse32(std::uint32_t v)
{
    return v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24;
}

} // namespace

// Mode and identity.

BoardMode Executor7::getBoardMode()
{
    // A virtual device has no board to ask and counts as running its application.
    if (isVirtual())
        return BoardMode_App;
    QrxCmd cmd(0xFFF1, true);
    std::uint8_t reply[256];
    if (!exchange(cmd, reply, 3, false))
        return BoardMode_NoAnswer;
    // Bit 2 of the third byte decides, which is why three bytes are enough. A failed exchange is
    // reported as its own mode and not as Boot.
    return (reply[2] & 0x04) ? BoardMode_App : BoardMode_Boot;
}

bool Executor7::setBootMode()
{
    QrxCmd cmd(0xFFF2, true);
    return accepted(cmd);
}

bool Executor7::setAppMode()
{
    QrxCmd cmd(0xFFF3, true);
    return accepted(cmd);
}

// Any sufficient answer to this code identifies protocol 1, so the type is a constant. The subtype
// is left as the caller had it, and on failure type and info are untouched too.
bool Executor7::getDevType(BOARD_TYPE &type, BOARD_TYPE_SUB &, DevSysInfo &info)
{
    QrxCmd cmd(0xF0F0, true);
    std::uint8_t reply[256];
    if (!exchange(cmd, reply, kTypeAnswer, true))
        return false;
    info.infoByte0 = reply[4];
    info.infoByte1 = reply[5];
    // The twelve version entries are not equally wide: eight single bytes from 38, two words at 46
    // and 48, then single bytes at 50 and 51. That last one sets the minimum length of 52.
    for (int i = 0; i < 8; ++i)
        info.versionWords[i] = reply[38 + i];
    info.versionWords[8] = QrxCmd::readWord(reply + 46);
    info.versionWords[9] = QrxCmd::readWord(reply + 48);
    info.versionWords[10] = reply[50];
    info.versionWords[11] = reply[51];
    type = BOARD_TYPE_PROTOCOL1;
    return true;
}

bool Executor7::getDevHardID(DevSysInfo &info)
{
    // Nothing is sent here; the id comes from an identity stored earlier, and without one the call
    // fails.
    if (!boardIdentity)
        return false;
    const std::array<std::uint8_t, 9> &b = *boardIdentity;
    // Bytes 2 and 3 and bytes 7 and 8 are joined high byte first, the rest stand alone with
    // leading zeros. The bytes 1, 2, 3, 4, 5, 6, 7, 0, 9 give 0102077205060700009, where 0772 is 3
    // * 256 + 4.
    info.devId = utils::format("%02d%02d%04d%02d%02d%02d%05d", b[0], b[1], b[2] * 256 + b[3], b[4], b[5], b[6],
                               b[7] * 256 + b[8]);
    return true;
}

// State.

bool Executor7::getDevHeartState(std::uint16_t &counter, bool &alive)
{
    QrxCmd cmd(0xAA01, true);
    putLowFirst(cmd, 4, counter, 2);
    std::uint8_t reply[256];
    if (!exchange(cmd, reply, kHeartAnswer, true))
        return false;
    const std::uint16_t board = readLow16(reply + 4);
    // The board is expected to answer with the counter plus one: 10 sent and 11 received means
    // alive. The return value just says that an answer came, so callers need to look at alive as
    // well.
    alive = static_cast<std::uint32_t>(board) == static_cast<std::uint32_t>(counter) + 1;
    // The caller's counter takes over the board's value, so the next call continues from there
    // even after a mismatch.
    counter = board;
    return true;
}

// baseState caches the last answer. Without refresh, or while the device is not enabled, the
// cached state is returned with success, so stateValid is what tells whether it rests on a good
// read.
bool Executor7::getDevState(DevBaseState &state, bool refresh)
{
    if (isVirtual()) {
        baseState.stateValid = true;
        state = baseState;
        return true;
    }
    if (refresh && isEnable()) {
        QrxCmd cmd(0xAA05, true);
        std::uint8_t reply[256];
        if (!exchange(cmd, reply, kStateAnswer, true)) {
            // Just the valid mark is dropped; the other fields keep the values of the last good
            // read.
            baseState.stateValid = false;
            state = baseState;
            return false;
        }
        DevBaseState &s = baseState;
        s.runState = reply[4];
        const std::uint8_t bits = reply[5];
        s.offline = bits & 0x01;
        s.flashBusy = bits & 0x02;
        s.statusBit1 = bits & 0x04;
        s.statusBit2 = bits & 0x08;
        s.statusBit3 = bits & 0x10;
        s.statusBit4 = bits & 0x20;
        s.statusBit5 = bits & 0x40;
        s.statusByte11 = reply[6];
        s.statusWord12 = QrxCmd::readWord(reply + 8);
        s.ready = reply[12] & 0x01;
        s.statusBit15 = reply[12] & 0x02;
        // Three bytes, high byte first: 0, 1, 0 means 256 KiB.
        s.freeCacheKiB = static_cast<std::uint32_t>(reply[13]) << 16 | reply[14] << 8 | reply[15];
        s.inputs = readBig32(reply + 16);
        s.outputs = readBig32(reply + 20);
        // This board sends its outputs in the opposite byte order; the inputs are taken as they
        // come.
        if (boardCode() == kSwapPortsB)
            s.outputs = reverse32(s.outputs);
        s.statusWord28 = QrxCmd::readWord(reply + 24);
        s.statusWord30 = QrxCmd::readWord(reply + 26);
        s.markCount = QrxCmd::readWord(reply + 28);
        s.statusWord36 = QrxCmd::readWord(reply + 30);
        s.stateValid = true;
        // Called last, so that it is given a completely decoded state that is already marked
        // valid.
        noteStateRead(s);
    }
    state = baseState;
    return true;
}

// Works on a cache like getDevState, but without a valid mark: after a failed exchange ext still
// receives the older values, and the false result is the sole sign of it.
bool Executor7::getDevExtState(DevExtState &ext, bool refresh)
{
    bool ok = true;
    if (refresh && isEnable()) {
        QrxCmd cmd(0xAA07, true);
        std::uint8_t reply[256];
        ok = exchange(cmd, reply, kExtStateAnswer, true);
        if (ok) {
            DevExtState &e = extState;
            e.extValue0 = readBig32(reply + 4);
            e.extValue1 = readBig32(reply + 8);
            // Three counters of four bytes at 12, 16 and 20; the next value used starts at 28.
            for (int i = 0; i < 3; ++i)
                e.axisCounter[i] = readBig32(reply + 12 + 4 * i);
            e.auxValue1 = readBig32(reply + 28);
            // The fields do not follow their numbers: auxValue3 is at 32 and auxValue2 at 36.
            e.auxValue3 = readBig32(reply + 32);
            e.auxValue2 = readBig32(reply + 36);
            // Two axes share a byte, the lower axis in the low nibble: 0x21 gives 1 for axis 0 and
            // 2 for axis 1.
            e.axisBusy[0] = reply[40] & 0x0F;
            e.axisBusy[1] = reply[40] >> 4;
            e.axisBusy[2] = reply[41] & 0x0F;
            // One byte carries two fields, the low six bits here and the top two in the next line.
            e.laserState = reply[42] & 0x3F;
            e.extByte45 = reply[42] >> 6;
            e.extByte46 = reply[43];
        }
    }
    ext = extState;
    return ok;
}

bool Executor7::setLedStatus(std::uint8_t v)
{
    QrxCmd cmd(0xAAC5, true);
    cmd.setField(4, v, 1);
    return accepted(cmd);
}

// Run control.

bool Executor7::setResetCount()
{
    QrxCmd cmd(0xAA34, true);
    delivered(cmd);
    // The cached count is cleared as well, so a getDevState without refresh shows zero at once.
    baseState.markCount = 0;
    return true;
}

bool Executor7::setClearCache()
{
    // In offline mode or while marking again the cache is left alone, and the skipped request
    // counts as success.
    if (offlineMode || reMark)
        return true;
    QrxCmd cmd(0xAA18, true);
    return delivered(cmd);
}

// Reset, ready and run share one code and differ in the value 1, 2 or 3. stopRun follows after the
// board has taken the command; on failure it keeps its state, so it doesn't run ahead of the
// board.
bool Executor7::setReset()
{
    if (!exchangeValue(0xAA10, 1))
        return false;
    stopRun = true;
    return true;
}

bool Executor7::setReady()
{
    if (!exchangeValue(0xAA10, 2))
        return false;
    // The stop is already lifted here, not first in setRun.
    stopRun = false;
    return true;
}

bool Executor7::setRun()
{
    if (!exchangeValue(0xAA10, 3))
        return false;
    stopRun = false;
    return true;
}

// Pause and resume are one command; the value zero takes the pause back.
bool Executor7::setPauseMark() { return exchangeValue(0xAA2C, 0x0500); }
bool Executor7::setResumeMark() { return exchangeValue(0xAA2C, 0); }
// The same pattern as pausing: a nonzero value goes offline, zero returns online.
bool Executor7::setDevOffline() { return exchangeValue(0xAAA6, 0x0100); }
bool Executor7::setDevOnline() { return exchangeValue(0xAAA6, 0); }

bool Executor7::setSoftTiggerMark()
{
    QrxCmd cmd(0xAA30, true);
    return accepted(cmd);
}

bool Executor7::setSwitchSweepChannel(bool on)
{
    QrxCmd cmd(0xAAB8, true);
    cmd.setField(4, on ? 1 : 0, 1);
    return accepted(cmd);
}

// Ports.

void Executor7::fillGpo(QrxCmd &cmd, const GpoPar &g) const
{
    // One field carries the delay either as a time or as a distance, and bit 1 of the first byte
    // tells the board which. Both have to come from the same test.
    const bool timed = g.delayMode == 1;
    cmd.setField(4, (g.bEnable ? 1u : 0u) | (timed ? 2u : 0u) | (g.bLevel ? 4u : 0u), 1);
    cmd.setField(6, static_cast<std::uint32_t>(g.index) & 0xFFu, 1);
    // A distance is converted with bitsPerMm: a delay of 2.5 at 1000 bits per millimetre is sent
    // as 2500.
    cmd.setField(8, timed ? times(g.delayValue, 1000) : fieldValue<std::uint32_t>(g.delayValue * bitsPerMm), 4);
    cmd.setField(12, times(g.outTime, 1000), 4);
}

bool Executor7::setGpoPar(GpoPar gpo)
{
    QrxCmd cmd(0xAA23, true);
    // The fields of fillGpo end at offset 16: the four leading bytes and these 12. The list form
    // asks for the full 16 instead.
    cmd.resize(12, false);
    fillGpo(cmd, gpo);
    return delivered(cmd);
}

void Executor7::sendGpoPar(GpoPar gpo)
{
    QrxCmd *cmd = listCommand(0x0229, 16);
    fillGpo(*cmd, gpo);
    addCmd(cmd);
}

bool Executor7::setOutPortStateAll(std::uint32_t mask, std::uint32_t levels)
{
    const std::uint16_t code = boardCode();
    // Mask and levels must be swapped alike, or a level would no longer sit under the mask bit of
    // its port. Port 0 becomes bit 8 on these boards.
    if (code == kSwapPortsA || code == kSwapPortsB) {
        mask = swapHalves(mask);
        levels = swapHalves(levels);
    }
    QrxCmd cmd(0xAA22, true);
    putLowFirst(cmd, 4, mask);
    putLowFirst(cmd, 8, levels);
    return delivered(cmd);
}

void Executor7::sendOutPortStateAll(std::uint32_t mask, std::uint32_t levels)
{
    QrxCmd *cmd = listCommand(0x0228, 12);
    putLowFirst(*cmd, 4, mask);
    putLowFirst(*cmd, 8, levels);
    addCmd(cmd);
}

namespace {

// Describes a timed output without delay. delayMode is set to 1 so that the zero delay is read as
// a time and not as a distance.
GpoPar timedOutput(std::uint32_t port, bool level, std::uint32_t time)
{
    GpoPar g;
    g.bEnable = true;
    g.index = static_cast<std::int32_t>(port);
    g.bLevel = level;
    g.outTime = time;
    g.delayMode = 1;
    g.delayValue = 0;
    return g;
}

} // namespace

bool Executor7::setOutPortState(std::uint32_t port, bool level, std::uint32_t time)
{
    // The board has 32 outputs: another port is no port at all.
    if (port > 31)
        return false;
    // A time of zero means the level stays, so the plain port command is enough. Its mask holds
    // the one port, and levels has either that bit or nothing.
    if (time == 0)
        return setOutPortStateAll(portBit(port), level ? portBit(port) : 0);
    return setGpoPar(timedOutput(port, level, time));
}

// List form of setOutPortState with the same choice by time. There is no result, so a port above
// 31 just adds nothing to the list.
void Executor7::sendOutPortState(std::uint32_t port, bool level, std::uint32_t time)
{
    if (port > 31)
        return;
    if (time == 0)
        sendOutPortStateAll(portBit(port), level ? portBit(port) : 0);
    else
        sendGpoPar(timedOutput(port, level, time));
}

void Executor7::sendHardwareBlock(std::uint32_t port, bool on)
{
    if (port > 31)
        return;
    QrxCmd *cmd = listCommand(0x0202, 12);
    putLowFirst(*cmd, 4, portBit(port));
    putLowFirst(*cmd, 8, on ? portBit(port) : 0);
    addCmd(cmd);
}

bool Executor7::setGpiFilter(std::uint32_t port, std::uint32_t value)
{
    if (port >= 32)
        return false;
    QrxCmd cmd(0xAA20, true);
    // The port goes out as a mask with the low byte first, while the value uses the normal field
    // order.
    putLowFirst(cmd, 4, portBit(port));
    cmd.setField(8, value, 4);
    return accepted(cmd);
}

void Executor7::sendMarkInport(std::uint32_t a, std::uint32_t b, std::uint16_t c, bool flag)
{
    QrxCmd *cmd = listCommand(0x0290, 16);
    // The two masks are written low byte first, but c goes through setField; the two byte orders
    // must not be mixed up when fields are added.
    putLowFirst(*cmd, 4, a);
    putLowFirst(*cmd, 8, b);
    cmd->setField(12, c, 2);
    cmd->setField(14, flag ? 1 : 0, 1);
    addCmd(cmd);
}

void Executor7::sendCountOnce()
{
    addCmd(listCommand(0x0205, 4));
}

// Sends a block of raw data and returns how many answer bytes were copied to out, or -1 on
// failure.
int Executor7::setDataTransmit(std::uint8_t *data, std::uint16_t len, bool flag, std::uint8_t *out,
                               std::uint16_t outLen)
{
    // A null buffer is accepted as long as its length is zero. The limit of 1460 plus the four
    // leading answer bytes gives the 1464 of the reply buffer.
    if (len > 1460 || outLen > 1460 || (len > 0 && !data) || (outLen > 0 && !out))
        return -1;
    QrxCmd cmd(0xAAC0, false);
    cmd.setTag(flag ? 1 : 0);
    cmd.resize(len, true);
    cmd.setBytes(0, data, len, true);
    std::unique_ptr<std::uint8_t[]> reply(new std::uint8_t[1464]());
    int replyLen = 1464;
    // The answer's bytes from offset 4 on are the data; a shorter answer carries none.
    if (!exchangeCmd(cmd.data(), cmd.size(), reply.get(), replyLen, true, 4))
        return -1;
    // The answer is cut to the caller's buffer: with 14 bytes received, outLen 8 copies 8 and
    // outLen 20 copies 10.
    const int n = std::min(replyLen - 4, static_cast<int>(outLen));
    if (n > 0)
        std::memcpy(out, reply.get() + 4, static_cast<std::size_t>(n));
    // An answer without data returns 0, which keeps -1 free for failure.
    return std::max(n, 0);
}

// The EEPROM.

namespace {

// Command codes and frame offsets for this protocol, handed to the shared read and write routines.
// The values are positional, so their order must match EepromWire.
const EepromWire kEeprom7 = {0xAAD3, 0xAAD1, 0xAAD2, 4, 6, 8, true, 4, 6};

} // namespace

bool Executor7::setEepromData(std::uint16_t addr, const std::uint8_t *data, std::uint16_t len)
{
    return writeEeprom(kEeprom7, addr, data, len);
}

bool Executor7::getEepromData(std::uint16_t addr, std::uint8_t *buf, std::uint16_t len)
{
    return readEeprom(kEeprom7, addr, buf, len);
}

bool Executor7::getUserRamInfo(std::uint32_t &start, std::uint32_t &size) { return userRamInfo(start, size); }
bool Executor7::getUserDataSize(std::uint32_t &size) { return loadUserDataSize(size); }
bool Executor7::setEepromDataSize(std::uint32_t size, std::uint32_t check) { return storeUserDataSize(size, check); }
bool Executor7::writeUserData(const std::uint8_t *data, std::uint32_t len) { return storeUserData(data, len); }

// The board reads at most 4096 bytes of user data at once.
bool Executor7::readUserData(std::uint8_t *buf, std::uint32_t len) { return loadUserData(buf, len, 4096); }

// The offline memory.

bool Executor7::getOfflineRamSize(std::uint32_t &size)
{
    QrxCmd cmd(0xAAA2, true);
    std::uint8_t reply[256];
    if (!exchange(cmd, reply, kRamSizeAnswer, true))
        return false;
    size = readBig32(reply + 4);
    return true;
}

bool Executor7::getOfflineCmdSize(std::uint32_t &size)
{
    // Taken from the local list without asking the board, so it can't fail.
    size = offlineList.totalBytes();
    return true;
}

void Executor7::sendOfflineParam(std::vector<OfflineParam> docs)
{
    // Brings the list to exactly eight entries: missing ones are filled with defaults and extra
    // ones dropped. Four commands with two entries each always go out, so three documents fill
    // 0x0260 and half of 0x0261.
    docs.resize(8);
    for (int k = 0; k < 4; ++k) {
        const OfflineParam &a = docs[2 * k];
        const OfflineParam &b = docs[2 * k + 1];
        QrxCmd *cmd = listCommand(static_cast<std::uint16_t>(0x0260 + k), 20);
        putLowFirst(*cmd, 4, a.flag);
        // Addresses are sent halved, so 0x1000 goes out as 0x800. modifyOfflineAddr has to halve
        // in the same way, as it overwrites these fields.
        cmd->setField(8, a.address / 2, 4);
        putLowFirst(*cmd, 12, b.flag);
        cmd->setField(16, b.address / 2, 4);
        addCmd(cmd);
    }
}

// Replaces the two addresses in a command built by sendOfflineParam and leaves its flags alone. A
// null pointer, another code or a list that does not have eight addresses changes nothing.
void Executor7::modifyOfflineAddr(QrxCmd *cmd, std::vector<std::uint32_t> addrs)
{
    if (!cmd || addrs.size() != 8 || cmd->code() < 0x0260 || cmd->code() > 0x0263)
        return;
    // The code picks the pair: 0x0262 gives k = 2 and takes addresses 4 and 5.
    const int k = cmd->code() - 0x0260;
    cmd->setField(8, addrs[2 * k] / 2, 4);
    cmd->setField(16, addrs[2 * k + 1] / 2, 4);
}

void Executor7::sendOfflineBlock(std::uint16_t a, std::uint32_t b, bool flag)
{
    QrxCmd *cmd = listCommand(0x0291, 12);
    // The order on the wire is b before a, the reverse of the parameters.
    putLowFirst(*cmd, 4, b);
    cmd->setField(8, a, 2);
    cmd->setField(10, flag ? 1 : 0, 1);
    addCmd(cmd);
}

void Executor7::sendOfflineStopIo(std::uint32_t a, std::uint32_t b)
{
    QrxCmd *cmd = listCommand(0x0293, 12);
    putLowFirst(*cmd, 4, a);
    putLowFirst(*cmd, 8, b);
    addCmd(cmd);
}

void Executor7::sendOfflineWarnIo(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    QrxCmd *cmd = listCommand(0x0294, 20);
    putLowFirst(*cmd, 4, a);
    putLowFirst(*cmd, 8, b);
    putLowFirst(*cmd, 12, c);
    putLowFirst(*cmd, 16, d);
    addCmd(cmd);
}

void Executor7::sendSramBack()
{
    QrxCmd *cmd = listCommand(0x0292, 8);
    // Uses offlineCmdSize as it stands when the command is queued, so the size must be known
    // before this call.
    cmd->setField(4, offlineCmdSize / 2, 4);
    addCmd(cmd);
}

bool Executor7::setOfflineClearFile(std::uint32_t addr)
{
    // The address must be a multiple of 4096, and 0x7FF000 is the highest one accepted. It
    // therefore fits the three-byte field below.
    if (addr % 4096 != 0 || addr > 0x7FF000)
        return false;
    QrxCmd cmd(0xAAA4, true);
    cmd.setField(4, 0x20, 1);
    cmd.setField(5, addr, 3);
    return accepted(cmd);
}

bool Executor7::setOfflineWriteOnePage(std::uint16_t pages, std::uint16_t page, std::uint32_t addr,
                                       std::uint8_t *data, std::uint16_t len)
{
    // Address and length must be multiples of 256, which makes 0x7FFF00 the highest usable
    // address. A null pointer passes when the length is zero.
    if (addr % 256 != 0 || len % 256 != 0 || addr >= 0x7FFF01 || (!data && len))
        return false;
    // Waits for room in the board's cache before the page is built and sent.
    waitForEnoughCache(0x10000);
    QrxCmd cmd(0xAAA0, true);
    // The extra four bytes hold the page total and the page number, two bytes each; the data
    // follows them.
    cmd.resize(static_cast<std::uint16_t>(len + 4), false);
    cmd.setField(4, pages, 2);
    cmd.setField(6, page, 2);
    cmd.setBytes(4, data, len, true);
    std::uint8_t reply[256] = {};
    // Goes in as the capacity of the reply buffer, and no minimum answer length is asked for.
    int replyLen = sizeof reply;
    return exchangeCmd(cmd.data(), cmd.size(), reply, replyLen, false, 0);
}
