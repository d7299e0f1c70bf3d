// Board answers are outside input: the queries of both protocols get fuzzed replies, each one
// the echoed command code followed by up to 255 bytes of the input (each protocol reads the
// input from its start). Nothing may read past a reply or write past the caller's buffer, and
// decoded values stay within what the fields can hold.
#include "Executor5.h"
#include "Executor7.h"
#include "ScriptedTransfer.h"
#include "axis/AxisSetting.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class FuzzExecutor : public Executor5
{
public:
    FuzzExecutor()
    {
        sleeper = [](std::uint32_t) {};
        addressInUse = [](unsigned, unsigned) { return false; };
    }
    using Executor5::getDevType;
};

class FuzzExecutor7 : public Executor7
{
public:
    FuzzExecutor7()
    {
        sleeper = [](std::uint32_t) {};
        addressInUse = [](unsigned, unsigned) { return false; };
    }
    using Executor7::getDevType;
};

// Hands out the input as one reply per command; once it is used up the board stops answering.
struct ReplyFeed
{
    const std::uint8_t *data;
    std::size_t size;

    bool next(std::uint16_t code, ScriptedTransfer::Bytes &reply)
    {
        if (size == 0)
            return false;
        std::size_t n = data[0];
        ++data;
        --size;
        if (n > size)
            n = size;
        reply = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
        reply.insert(reply.end(), data, data + n);
        data += n;
        size -= n;
        return true;
    }
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Every command the board gets is answered from the feed.
void answerFrom(ScriptedTransfer &board, ReplyFeed &feed)
{
    board.onCommand([&board, &feed](std::uint16_t code) {
        ScriptedTransfer::Bytes reply;
        if (feed.next(code, reply))
            board.answerOnce(code, reply);
        else
            board.withhold(code, 1);
    });
}

// A buffer with guard bytes behind what was asked for.
struct Guarded
{
    std::uint8_t bytes[64 + 16];
    Guarded()
    {
        for (std::uint8_t &b : bytes)
            b = 0xEE;
    }
    void checkFrom(std::size_t n) const
    {
        for (std::size_t i = n; i < sizeof bytes; ++i)
            check(bytes[i] == 0xEE);
    }
};

// The EEPROM and its user area, read alike on both protocols; returns how many bytes it asked for.
std::uint16_t readUserArea(Executor &exec, const std::uint8_t *data, std::size_t size)
{
    Guarded eeprom;
    const std::uint16_t want = size > 0 ? static_cast<std::uint16_t>(data[0] % 64) : 8;
    exec.getEepromData(32, eeprom.bytes, want);
    eeprom.checkFrom(want);
    std::uint32_t base = 0, ramSize = 0, userSize = 0;
    exec.getUserRamInfo(base, ramSize);
    exec.getUserDataSize(userSize);
    std::uint8_t user[16];
    exec.readUserData(user, sizeof user);
    return want;
}

void protocol1(const std::uint8_t *data, std::size_t size)
{
    ReplyFeed feed{data, size};
    ScriptedTransfer board;
    answerFrom(board, feed);
    FuzzExecutor7 exec;
    exec.setTransfer(&board);

    BOARD_TYPE type = static_cast<BOARD_TYPE>(0);
    BOARD_TYPE_SUB sub = static_cast<BOARD_TYPE_SUB>(-1);
    DevSysInfo info;
    exec.getDevType(type, sub, info);
    check(static_cast<int>(sub) == -1);
    const BoardMode mode = exec.getBoardMode();
    check(mode >= BoardMode_NoAnswer && mode <= BoardMode_App);
    std::uint16_t counter = 0x1234;
    bool alive = false;
    exec.getDevHeartState(counter, alive);

    DevBaseState state;
    if (exec.getDevState(state, true))
        check(state.freeCacheKiB <= 0xFFFFFFu && state.runState <= 255 && state.markCount <= 0xFFFFu);
    DevExtState ext;
    if (exec.getDevExtState(ext, true)) {
        check(ext.laserState <= 63 && ext.extByte45 <= 3);
        for (std::uint8_t busy : ext.axisBusy)
            check(busy <= 15);
    }

    std::vector<AxisSetting> axes(9);
    for (int i = 0; i < 9; ++i)
        axes[static_cast<std::size_t>(i)].axisId = i;
    axes[2].bRevRot = true;
    std::vector<AxisState> states;
    if (exec.getAxisStates(axes, states, true))
        check(states.size() <= 2);
    if (exec.getAxisStatesEx(axes, states, true))
        check(states.size() == 8);

    std::uint32_t ramSize = 0;
    exec.getOfflineRamSize(ramSize);
    exec.setResetCount();
    exec.setSoftTiggerMark();

    const std::uint16_t want = readUserArea(exec, data, size);

    std::uint8_t sent[4] = {1, 2, 3, 4};
    Guarded raw;
    const int got = exec.setDataTransmit(sent, sizeof sent, true, raw.bytes, want);
    check(got >= -1 && got <= want);
    raw.checkFrom(want);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    protocol1(data, size);

    ReplyFeed feed{data, size};
    ScriptedTransfer board;
    answerFrom(board, feed);
    FuzzExecutor exec;
    exec.setTransfer(&board);

    DevBaseState state;
    if (exec.getDevState(state, true))
        check(state.freeCacheKiB <= 255u * 4u && state.inputs <= 255u && state.runState <= 3);
    DevExtState ext;
    if (exec.getDevExtState(ext, true))
        check(ext.laserState <= 15);
    const BoardMode mode = exec.getBoardMode();
    check(mode >= BoardMode_NoAnswer && mode <= BoardMode_App);
    BOARD_TYPE type = static_cast<BOARD_TYPE>(0);
    BOARD_TYPE_SUB sub = static_cast<BOARD_TYPE_SUB>(-1);
    DevSysInfo info;
    exec.getDevType(type, sub, info);
    check(static_cast<int>(sub) >= -1 && static_cast<int>(sub) <= 18);

    std::vector<AxisSetting> axes(4);
    for (int i = 0; i < 4; ++i)
        axes[static_cast<std::size_t>(i)].axisId = i;
    axes[1].bRevRot = true;
    std::vector<AxisState> states;
    exec.getAxisStates(axes, states, true);
    check(states.size() <= 4);

    std::uint32_t levels = 0;
    if (exec.getOutPortState(levels, true))
        check(levels < 0xFFFF);
    exec.setResetCount();
    std::uint32_t count = 0;
    exec.getMarkCount(true, count);
    exec.setSoftTiggerMark();

    readUserArea(exec, data, size);

    BOARD_PROTOCOL protocol = BOARD_PROTOCOL_1;
    Executor::getProtocol(&board, protocol);
    return 0;
}
