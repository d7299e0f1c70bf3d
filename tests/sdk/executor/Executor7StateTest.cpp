// Protocol 1 device control and state: the immediate commands byte for byte, the board's
// answers decoded field by field from hand-made replies, refused and short answers, the ports,
// the EEPROM with its user area on an in-test EEPROM, and the offline memory.
#include "Executor7Fixture.h"
#include "card/GpoPar.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using Bytes = ScriptedTransfer::Bytes;

namespace {

// The board's state answer: every field of the protocol's table set to a value of its own.
Bytes stateAnswer()
{
    // Byte 2 of an answer is the status, 0 for accepted, and the fields start at byte 4. Values of
    // several bytes are laid down high byte first, and their bytes differ, so that reading them in
    // the wrong order gives another number.
    Bytes r = Executor7Test::answer(0xAA05, {0}, 32);
    r[4] = 0x03;
    r[5] = 0x55;
    r[6] = 0x66;
    r[8] = 0x12;
    r[9] = 0x34;
    r[12] = 0x03;
    r[13] = 0x00;
    // Bytes 13 to 15 are the free cache: 0x001000 = 4096 KiB. Byte 12 before them holds the ready
    // bit and one more flag, both set here.
    r[14] = 0x10;
    r[15] = 0x00;
    r[18] = 0x01;
    r[19] = 0x02;
    r[20] = 0x11;
    r[21] = 0x22;
    r[22] = 0x33;
    r[23] = 0x44;
    r[24] = 0x0A;
    r[25] = 0x0B;
    r[26] = 0x0C;
    r[27] = 0x0D;
    // The mark count, 0x0102 = 258; with its bytes exchanged it would read 513.
    r[28] = 0x01;
    r[29] = 0x02;
    r[30] = 0x0E;
    r[31] = 0x0F;
    return r;
}

// A ready board with nothing busy, as the offline download polls it.
Bytes idleState()
{
    Bytes r = Executor7Test::answer(0xAA05, {0}, 32);
    r[12] = 0x01;
    r[14] = 0x10;
    return r;
}

Bytes typeAnswer(std::uint8_t byte0, std::uint8_t byte1)
{
    // The board type is the pair of bytes 4 and 5, for example 0x17 and 0x00 for type 0x1700. The
    // full answer has 52 bytes; a test cuts off one to get it refused.
    Bytes r = Executor7Test::answer(0xF0F0, {0}, 52);
    r[4] = byte0;
    r[5] = byte1;
    // The version numbers have mixed widths: bytes 38 to 45 are one number each, 46 to 49 make two
    // of 16 bits, 0x0102 and 0x0304, and 50 and 51 are single again, twelve numbers together.
    for (int i = 0; i < 8; ++i)
        r[38 + i] = static_cast<std::uint8_t>(i + 1);
    r[46] = 0x01;
    r[47] = 0x02;
    r[48] = 0x03;
    r[49] = 0x04;
    r[50] = 9;
    r[51] = 10;
    return r;
}

// An EEPROM behind the board: the write command stores its chunk, the read announcement sets
// the range, each fetch returns up to 32 bytes of it.
class EepromBoard
{
public:
    // The callback keeps a pointer to this object, so the object has to live as long as commands
    // are sent through the board, or the test removes the callback with onCommand(nullptr).
    explicit EepromBoard(ScriptedTransfer &board) : m_board(board)
    {
        board.onCommand([this](std::uint16_t code) { onCommand(code); });
    }

    // One byte for each address that 16 bits can name, zero at the start. A test can look into it
    // directly to check where a write went.
    std::array<std::uint8_t, 65536> memory{};
    // How many writes are answered as busy before one is stored. A test sets it to see the
    // executor repeat a chunk.
    int busyWrites = 0;

    // Stores the high byte at the lowest address, with shifts of 24, 16, 8 and 0: put32(0x0124, 1)
    // puts the 1 at 0x0127.
    void put32(std::uint32_t addr, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            memory[addr + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }

private:
    // Plays the EEPROM for three codes. The announcement 0xAAD1 sets the range that the fetches
    // with 0xAAD2 then use up, so a fetch without an announcement returns no bytes.
    void onCommand(std::uint16_t code)
    {
        // The callback receives the code alone; the parameters come from the record, where the
        // command just sent is the last entry.
        const Bytes cmd = m_board.commands().back();
        Bytes reply = Executor7Test::answer(code, {0}, 12);
        if (code == 0xAAD3) {
            if (busyWrites > 0) {
                // A busy write stores nothing, so the data arrives only if the caller sends the
                // same chunk again.
                --busyWrites;
                reply[4] = 1;
            } else {
                const std::uint32_t addr = static_cast<std::uint32_t>(cmd[4] << 8 | cmd[5]);
                // Byte 6 holds the count less one, so 31 means 32 bytes and the 1 has to be added
                // back. The data begins at byte 8.
                std::memcpy(memory.data() + addr, cmd.data() + 8, cmd[6] + 1u);
            }
        } else if (code == 0xAAD1) {
            m_readAt = static_cast<std::uint32_t>(cmd[4] << 8 | cmd[5]);
            // The length is also sent less one, here as a 16-bit value.
            m_readLeft = static_cast<std::uint32_t>(cmd[6] << 8 | cmd[7]) + 1;
        } else if (code == 0xAAD2) {
            // A read of 70 bytes is served as 32, 32 and 6. Once the range is used up n is 0, and
            // the reply is a header without data.
            const std::uint32_t n = std::min<std::uint32_t>(m_readLeft, 32);
            // Six bytes of header, with the count in byte 4, come before the data.
            reply.resize(6 + n);
            reply[4] = static_cast<std::uint8_t>(n);
            std::memcpy(reply.data() + 6, memory.data() + m_readAt, n);
            m_readAt += n;
            m_readLeft -= n;
        } else {
            // For another code no reply is set, so the answers scripted by the test stay in force.
            return;
        }
        // Given for one exchange, because the next fetch needs other bytes.
        m_board.answerOnce(code, reply);
    }

    ScriptedTransfer &m_board;
    // Where the next fetch begins; it moves on with m_readLeft, which counts the bytes still to
    // come.
    std::uint32_t m_readAt = 0;
    std::uint32_t m_readLeft = 0;
};

} // namespace

// Adds nothing to the fixture but gives these tests a suite name of their own.
class Executor7State : public Executor7Test
{
};

TEST_F(Executor7State, RunControlCommands)
{
    // Numbers in the rows: input 3 is the mask 1 << 3 = 0x08 and input 31 is 0x80 in the fourth
    // byte, because masks go low byte first. The filter time after the mask goes high byte first,
    // as does the watchdog time, 500 = 0x01F4.
    const struct
    {
        const char *name;
        std::function<bool(Executor7Peer &)> run;
        // The whole command as sent. Its first two bytes are also the code under which the loop
        // scripts the answers.
        Bytes sent;
        // Whether the board's refusal makes the operation fail.
        bool statusChecked;
    } cases[] = {
        {"reset", [](Executor7Peer &e) { return e.setReset(); }, {0xAA, 0x10, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"ready", [](Executor7Peer &e) { return e.setReady(); }, immediate(0xAA10, {0x00, 0x02}), true},
        {"run", [](Executor7Peer &e) { return e.setRun(); }, immediate(0xAA10, {0x00, 0x03}), true},
        {"pause", [](Executor7Peer &e) { return e.setPauseMark(); }, {0xAA, 0x2C, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"resume", [](Executor7Peer &e) { return e.setResumeMark(); }, immediate(0xAA2C), true},
        {"offline", [](Executor7Peer &e) { return e.setDevOffline(); }, immediate(0xAAA6, {0x01, 0x00}), true},
        {"online", [](Executor7Peer &e) { return e.setDevOnline(); }, immediate(0xAAA6), true},
        {"soft trigger", [](Executor7Peer &e) { return e.setSoftTiggerMark(); }, immediate(0xAA30), true},
        {"boot mode", [](Executor7Peer &e) { return e.setBootMode(); }, immediate(0xFFF2), true},
        {"application mode", [](Executor7Peer &e) { return e.setAppMode(); }, immediate(0xFFF3), true},
        {"LED", [](Executor7Peer &e) { return e.setLedStatus(7); }, immediate(0xAAC5, {0, 0, 7}), true},
        {"sweep channel", [](Executor7Peer &e) { return e.setSwitchSweepChannel(true); },
         immediate(0xAAB8, {0, 0, 1}), true},
        {"red light on", [](Executor7Peer &e) { return e.setRedSignal(true); }, immediate(0xAA2E, {0x01, 0x00}), true},
        {"red light off", [](Executor7Peer &e) { return e.setRedSignal(false); }, immediate(0xAA2E), true},
        {"input filter", [](Executor7Peer &e) { return e.setGpiFilter(3, 7); },
         immediate(0xAA20, {0, 0, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07}), true},
        {"last input filter", [](Executor7Peer &e) { return e.setGpiFilter(31, 1); },
         immediate(0xAA20, {0, 0, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x01}), true},
        {"erase a block", [](Executor7Peer &e) { return e.setOfflineClearFile(0x1000); },
         immediate(0xAAA4, {0, 0, 0x20, 0x00, 0x10, 0x00}), true},
        {"erase the last block", [](Executor7Peer &e) { return e.setOfflineClearFile(0x7FF000); },
         immediate(0xAAA4, {0, 0, 0x20, 0x7F, 0xF0, 0x00}), true},
        {"watchdog", [](Executor7Peer &e) { return e.setWatchDog(true, 500); },
         immediate(0xAA24, {0x01, 0x00, 0, 0, 0x01, 0xF4}), false},
        {"clear the cache", [](Executor7Peer &e) { return e.setClearCache(); }, immediate(0xAA18), false},
    };
    // Runs a row three times: with an accepting answer, with status 1 and with no answer. A
    // missing answer fails the operation in the three-step check of every row, while a refusal
    // fails it only where statusChecked is set.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint16_t code = static_cast<std::uint16_t>(c.sent[0] << 8 | c.sent[1]);
        // Without this the record would still hold the commands of the row before, and the
        // comparison with a single command would fail.
        board->clearRecord();
        EXPECT_TRUE(c.run(*exec));
        EXPECT_EQ(board->commands(), std::vector<Bytes>{c.sent});
        board->answer(code, answer(code, {0x01}));
        EXPECT_EQ(c.run(*exec), !c.statusChecked);
        board->withhold(code, 1);
        EXPECT_FALSE(c.run(*exec));
        // Puts the accepting answer back, because rows share codes: reset, ready and run all use
        // 0xAA10.
        board->answer(code, answer(code, {0}));
    }
}

TEST_F(Executor7State, ResetReadyAndRunMoveTheStopFlagOnlyWhenAccepted)
{
    // Starts lowered, so that the refused reset can be seen to leave it alone and the accepted one
    // to raise it.
    exec->stopRunFlag() = false;
    board->answer(0xAA10, answer(0xAA10, {0x01}));
    EXPECT_FALSE(exec->setReset());
    EXPECT_FALSE(exec->isStopRun());
    board->answer(0xAA10, answer(0xAA10, {0}));
    EXPECT_TRUE(exec->setReset());
    EXPECT_TRUE(exec->isStopRun());
    EXPECT_TRUE(exec->setReady());
    EXPECT_FALSE(exec->isStopRun());
    // Raises the flag again; otherwise the check after setRun would pass on the value left by
    // setReady.
    EXPECT_TRUE(exec->setReset());
    EXPECT_TRUE(exec->setRun());
    EXPECT_FALSE(exec->isStopRun());

    // The counter reset is sent once and clears the count whatever the board says.
    exec->state().markCount = 12;
    board->withhold(0xAA34, 1);
    EXPECT_TRUE(exec->setResetCount());
    EXPECT_EQ(exec->state().markCount, 0u);
    // One command in the record means that the missing answer did not lead to a second try.
    EXPECT_EQ(board->count(0xAA34), 1);

    // No cache to clear while a job is collected for the board's memory or marked again.
    board->clearRecord();
    exec->reMarkFlag() = true;
    // Returns true although nothing is sent: having no cache to clear is not an error for the
    // caller.
    EXPECT_TRUE(exec->setClearCache());
    exec->reMarkFlag() = false;
    exec->setOfflineMode(true);
    EXPECT_TRUE(exec->setClearCache());
    EXPECT_TRUE(board->commands().empty());
}

TEST_F(Executor7State, StateAnswerDecodesEveryField)
{
    // The second argument of getDevState chooses the source: false returns the cached state, true
    // asks the board and renews the cache.
    DevBaseState s;
    // Before any read the cached defaults come back and nothing is sent.
    ASSERT_TRUE(exec->getDevState(s, false));
    EXPECT_EQ(s.runState, 1u);
    EXPECT_TRUE(s.ready);
    EXPECT_EQ(s.freeCacheKiB, 4095u);
    EXPECT_TRUE(board->commands().empty());

    board->answer(0xAA05, stateAnswer());
    ASSERT_TRUE(exec->getDevState(s, true));
    EXPECT_EQ(board->commands(), std::vector<Bytes>{immediate(0xAA05)});
    EXPECT_EQ(s.runState, 3u);
    // 0x55: bits 0, 2, 4 and 6.
    EXPECT_TRUE(s.offline);
    EXPECT_FALSE(s.flashBusy);
    EXPECT_TRUE(s.statusBit1);
    EXPECT_FALSE(s.statusBit2);
    EXPECT_TRUE(s.statusBit3);
    EXPECT_FALSE(s.statusBit4);
    EXPECT_TRUE(s.statusBit5);
    EXPECT_EQ(s.statusByte11, 0x66);
    EXPECT_EQ(s.statusWord12, 0x1234);
    EXPECT_TRUE(s.ready);
    EXPECT_TRUE(s.statusBit15);
    // Three bytes, 00 10 00, make 4096; the default before the first read was 4095.
    EXPECT_EQ(s.freeCacheKiB, 0x001000u);
    EXPECT_EQ(s.inputs, 0x0102u);
    EXPECT_EQ(s.outputs, 0x11223344u);
    EXPECT_EQ(s.statusWord28, 0x0A0B);
    EXPECT_EQ(s.statusWord30, 0x0C0D);
    EXPECT_EQ(s.markCount, 258u);
    EXPECT_EQ(s.statusWord36, 0x0E0F);
    EXPECT_TRUE(s.stateValid);
    EXPECT_EQ(s.statusWord40, 0);
    // The two calls below pass false and must give the numbers of the answer just read, which
    // shows that the refresh filled the cache and not just s.
    std::uint32_t value = 0;
    ASSERT_TRUE(exec->getInPortState(value, false));
    EXPECT_EQ(value, 0x0102u);
    ASSERT_TRUE(exec->getMarkCount(false, value));
    EXPECT_EQ(value, 258u);

    // Boards of type 0x1700 report their outputs in the other byte order.
    board->answer(0xF0F0, typeAnswer(0x17, 0x00));
    BOARD_TYPE type{};
    BOARD_TYPE_SUB sub = static_cast<BOARD_TYPE_SUB>(-1);
    // The executor's own record is passed as the output, so the type stays known to it, and the
    // state read after this decodes the outputs by it: 0x11223344 becomes 0x44332211.
    ASSERT_TRUE(exec->getDevType(type, sub, exec->info()));
    ASSERT_TRUE(exec->getDevState(s, true));
    EXPECT_EQ(s.outputs, 0x44332211u);
}

TEST_F(Executor7State, FailedStateReadsKeepTheCache)
{
    // A successful read comes first, so the cache holds values that differ from the defaults and
    // can be recognised after the failures.
    const Bytes full = stateAnswer();
    board->answer(0xAA05, full);
    DevBaseState s;
    ASSERT_TRUE(exec->getDevState(s, true));
    const struct
    {
        const char *name;
        std::function<void()> script;
    } failures[] = {
        {"one byte short", [&] { board->answer(0xAA05, Bytes(full.begin(), full.begin() + 31)); }},
        {"refused", [&] { board->answer(0xAA05, answer(0xAA05, {0x02}, 32)); }},
        {"no answer", [&] { board->withhold(0xAA05, 1); }},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.name);
        f.script();
        // The call fails but still fills s from the cache. The caller tells old values from new
        // ones by the result and by stateValid, which is false.
        EXPECT_FALSE(exec->getDevState(s, true));
        EXPECT_FALSE(s.stateValid);
        EXPECT_EQ(s.freeCacheKiB, 0x001000u);
        EXPECT_EQ(s.markCount, 258u);
    }
    // A switched-off executor reads nothing and returns the cache.
    board->clearRecord();
    // A switched-off executor reports success, unlike a failed read, and leaves the record of
    // commands empty.
    exec->setEnable(false);
    EXPECT_TRUE(exec->getDevState(s, true));
    EXPECT_TRUE(board->commands().empty());
    // The virtual card answers for itself.
    exec->setEnable(true);
    // The executor has to be enabled again before this, or the switched-off case would be tested a
    // second time. The record was cleared above, so the last check covers both cases.
    board->setVirtual(true);
    EXPECT_TRUE(exec->getDevState(s, true));
    EXPECT_TRUE(s.stateValid);
    EXPECT_TRUE(board->commands().empty());
}

TEST_F(Executor7State, ExtendedStateDecodesEveryField)
{
    // 4 bytes of header and 40 of values make 44. The busy states are packed: 0x21 holds 1 and 2
    // in its low and high half, and 0xF3 gives 3 for the third axis.
    Bytes r = answer(0xAA07, {0}, 44);
    const std::uint8_t values[] = {1, 2, 3, 4, 5, 6, 7, 8, 0x10, 0, 0, 1, 0x10, 0, 0, 2, 0x10, 0, 0, 3, 0xDE, 0xAD,
                                   0xBE, 0xEF, 0, 0, 0xAA, 0xAA, 0, 0, 0xCC, 0xCC, 0, 0, 0xBB, 0xBB, 0x21, 0xF3, 0xC5,
                                   0x99};
    std::memcpy(r.data() + 4, values, sizeof values);
    board->answer(0xAA07, r);
    DevExtState e;
    ASSERT_TRUE(exec->getDevExtState(e, true));
    EXPECT_EQ(e.extValue0, 0x01020304u);
    EXPECT_EQ(e.extValue1, 0x05060708u);
    EXPECT_EQ(e.axisCounter[0], 0x10000001u);
    EXPECT_EQ(e.axisCounter[1], 0x10000002u);
    EXPECT_EQ(e.axisCounter[2], 0x10000003u);
    // The reply has three counters. The bytes DE AD BE EF behind them must not turn up as a
    // fourth, which is reported as 0.
    EXPECT_EQ(e.axisCounter[3], 0u);
    EXPECT_EQ(e.auxValue1, 0xAAAAu);
    // The order in the reply is 1, 3, 2: CCCC stands before BBBB.
    EXPECT_EQ(e.auxValue3, 0xCCCCu);
    EXPECT_EQ(e.auxValue2, 0xBBBBu);
    EXPECT_EQ(e.axisBusy[0], 1);
    EXPECT_EQ(e.axisBusy[1], 2);
    EXPECT_EQ(e.axisBusy[2], 3);
    EXPECT_EQ(e.axisBusy[3], 0);
    // The byte 0xC5 carries two values: 5 in the low bits and 3 in the top two, which come out as
    // extByte45.
    EXPECT_EQ(e.laserState, 5);
    EXPECT_EQ(e.extByte45, 3);
    EXPECT_EQ(e.extByte46, 0x99);
    std::uint8_t laser = 0;
    ASSERT_TRUE(exec->getLaserState(laser));
    EXPECT_EQ(laser, 5);

    board->answer(0xAA07, Bytes(r.begin(), r.begin() + 43));
    // A fresh record, so the old values found in it after the failed read can have come only from
    // the cache.
    DevExtState kept;
    EXPECT_FALSE(exec->getDevExtState(kept, true));
    EXPECT_EQ(kept.extValue0, 0x01020304u);
    EXPECT_EQ(kept.laserState, 5);
}

TEST_F(Executor7State, HeartbeatModeAndType)
{
    std::uint16_t counter = 0x1234;
    bool alive = false;
    board->answer(0xAA01, answer(0xAA01, {0, 0, 0x35, 0x12}));
    ASSERT_TRUE(exec->getDevHeartState(counter, alive));
    // The counter travels low byte first: 0x1234 goes out as 34 12, and 35 12 comes back as
    // 0x1235. One more than was sent means that the board is alive.
    EXPECT_EQ(board->commands().back(), immediate(0xAA01, {0, 0, 0x34, 0x12}));
    EXPECT_EQ(counter, 0x1235);
    EXPECT_TRUE(alive);
    // A counter that did not move on is a board that did not run its loop.
    ASSERT_TRUE(exec->getDevHeartState(counter, alive));
    EXPECT_EQ(counter, 0x1235);
    EXPECT_FALSE(alive);
    // After 65535 the board's 16-bit counter cannot be one more.
    counter = 0xFFFF;
    board->answer(0xAA01, answer(0xAA01, {0, 0, 0x00, 0x00}));
    ASSERT_TRUE(exec->getDevHeartState(counter, alive));
    EXPECT_FALSE(alive);
    EXPECT_EQ(counter, 0);
    // Refused, short or missing answers leave both outputs alone.
    counter = 7;
    alive = true;
    board->answer(0xAA01, answer(0xAA01, {1, 0, 8, 0}));
    EXPECT_FALSE(exec->getDevHeartState(counter, alive));
    // Five bytes end in the middle of the 16-bit counter.
    board->answer(0xAA01, Bytes{0xAA, 0x01, 0x00, 0x00, 0x08});
    EXPECT_FALSE(exec->getDevHeartState(counter, alive));
    EXPECT_EQ(counter, 7);
    EXPECT_TRUE(alive);

    // The mode is byte 2 of the answer. A reply that ends before it counts as no answer and not as
    // some mode.
    const struct
    {
        const char *name;
        Bytes reply;
        BoardMode mode;
    } modes[] = {
        {"application", answer(0xFFF1, {0x04}), BoardMode_App},
        {"boot", answer(0xFFF1, {0x03}), BoardMode_Boot},
        {"no mode byte", Bytes{0xFF, 0xF1}, BoardMode_NoAnswer},
    };
    for (const auto &m : modes) {
        SCOPED_TRACE(m.name);
        board->answer(0xFFF1, m.reply);
        EXPECT_EQ(exec->getBoardMode(), m.mode);
    }
    board->withhold(0xFFF1, 1);
    EXPECT_EQ(exec->getBoardMode(), BoardMode_NoAnswer);
    board->clearRecord();
    board->setVirtual(true);
    EXPECT_EQ(exec->getBoardMode(), BoardMode_App);
    EXPECT_TRUE(board->commands().empty());
    board->setVirtual(false);

    // -1 is a value the call does not write here, so it can be seen below whether type and sub
    // were touched.
    BOARD_TYPE type = static_cast<BOARD_TYPE>(-1);
    BOARD_TYPE_SUB sub = static_cast<BOARD_TYPE_SUB>(-1);
    DevSysInfo info;
    const Bytes typed = typeAnswer(0x15, 0x79);
    // One byte less than the full 52; neither the info record nor the type may change then.
    board->answer(0xF0F0, Bytes(typed.begin(), typed.begin() + 51));
    EXPECT_FALSE(exec->getDevType(type, sub, info));
    EXPECT_EQ(info.infoByte0, 0);
    EXPECT_EQ(static_cast<int>(type), -1);
    board->answer(0xF0F0, typed);
    ASSERT_TRUE(exec->getDevType(type, sub, info));
    EXPECT_EQ(type, BOARD_TYPE_PROTOCOL1);
    // For this board the type is set but the subtype is left as the caller gave it.
    EXPECT_EQ(static_cast<int>(sub), -1);
    EXPECT_EQ(info.infoByte0, 0x15);
    EXPECT_EQ(info.infoByte1, 0x79);
    const std::uint16_t words[12] = {1, 2, 3, 4, 5, 6, 7, 8, 0x0102, 0x0304, 9, 10};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(info.versionWords[i], words[i]) << i;
}

TEST_F(Executor7State, HardwareIdentity)
{
    DevSysInfo info;
    // Without an identity the call fails and the text stays empty, not a row of zeros.
    EXPECT_FALSE(exec->getDevHardID(info));
    EXPECT_TRUE(info.devId.empty());
    // Nine bytes give 19 digits. The third and fourth bytes, and the last two, are read together
    // as 16-bit numbers, high byte first.
    exec->identity() = std::array<std::uint8_t, 9>{1, 2, 0x01, 0x02, 3, 4, 5, 0x00, 0x2A};
    ASSERT_TRUE(exec->getDevHardID(info));
    // 01, 02, 0x0102 = 258 as four digits, 03, 04, 05, 0x002A = 42 as five.
    EXPECT_EQ(info.devId, "0102025803040500042");
}

TEST_F(Executor7State, OutputPorts)
{
    // The plain board sends masks and levels low byte first.
    ASSERT_TRUE(exec->setOutPortStateAll(0x80000001, 0x1));
    // The mask 0x80000001 goes out as 01 00 00 80, followed by the levels in the same order.
    EXPECT_EQ(board->commands().back(), immediate(0xAA22, {0, 0, 0x01, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(exec->setOutPortState(3, true, 0));
    EXPECT_EQ(board->commands().back(), immediate(0xAA22, {0, 0, 0x08, 0, 0, 0, 0x08, 0, 0, 0}));
    // A timed level is an output record: enabled, in milliseconds, high, port 5, 100 ms.
    ASSERT_TRUE(exec->setOutPortState(5, true, 100));
    // 100 ms = 100000 us = 0x000186A0, sent high byte first, unlike the masks. Of the 0x07 in byte
    // 4, 0x04 is the high level; a low one gives 0x03.
    EXPECT_EQ(board->commands().back(),
              (Bytes{0xAA, 0x23, 0, 0, 0x07, 0x00, 0x05, 0x00, 0, 0, 0, 0, 0x00, 0x01, 0x86, 0xA0}));
    // Transfer only: a refusal does not fail it, a missing answer does.
    board->answer(0xAA22, answer(0xAA22, {1}));
    EXPECT_TRUE(exec->setOutPortStateAll(1, 1));
    board->withhold(0xAA22, 1);
    EXPECT_FALSE(exec->setOutPortStateAll(1, 1));

    // Ports 32 and up have no bit: nothing is sent.
    board->clearRecord();
    // Shifting a 32-bit number by 32 or more is undefined in C++, so the port has to be checked
    // before a mask is made from it.
    EXPECT_FALSE(exec->setOutPortState(32, true, 0));
    EXPECT_FALSE(exec->setOutPortState(40, true, 50));
    EXPECT_FALSE(exec->setGpiFilter(32, 1));
    EXPECT_FALSE(exec->setGpiFilter(0xFFFFFFFFu, 1));
    EXPECT_TRUE(board->commands().empty());

    // Boards of types 0x1579 and 0x1700 take each 16-bit half with its bytes exchanged.
    for (const std::uint8_t low : {0x00, 0x79}) {
        SCOPED_TRACE(int(low));
        board->answer(0xF0F0, typeAnswer(low == 0 ? 0x17 : 0x15, low));
        BOARD_TYPE type{};
        BOARD_TYPE_SUB sub{};
        // Stores the type in the executor's own record, which then decides the byte order of the
        // next output command.
        ASSERT_TRUE(exec->getDevType(type, sub, exec->info()));
        ASSERT_TRUE(exec->setOutPortStateAll(0x00000001, 0x00000001));
        // Bit 0 goes out as 00 01 00 00, where the plain board gets 01 00 00 00.
        EXPECT_EQ(board->commands().back(), immediate(0xAA22, {0, 0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}));
    }
}

TEST_F(Executor7State, PortAndOfflineListCommands)
{
    // Delay mode 0 counts by distance. Port and pulse time are not set: the defaults appear in the
    // expected bytes as port 0xFF and 100000 us = 0x000186A0.
    GpoPar distance;
    distance.bLevel = true;
    distance.delayMode = 0;
    distance.delayValue = 2;
    // In these commands the 32-bit port masks go low byte first, while the 16-bit values beside
    // them go high byte first: 0x01020304 becomes 04 03 02 01, but 0x090A stays 09 0A.
    const struct
    {
        const char *name;
        std::function<void(Executor7Peer &)> run;
        std::vector<Bytes> expected;
    } cases[] = {
        {"count", [](Executor7Peer &e) { e.sendCountOnce(); }, {{0x02, 0x05, 0x04, 0x00}}},
        {"one output", [](Executor7Peer &e) { e.sendOutPortState(2, true, 0); },
         {listBytes(0x0228, 12, {0x04, 0, 0, 0, 0x04, 0, 0, 0})}},
        {"all outputs", [](Executor7Peer &e) { e.sendOutPortStateAll(0x01020304, 0x0000FF00); },
         {listBytes(0x0228, 12, {0x04, 0x03, 0x02, 0x01, 0x00, 0xFF, 0x00, 0x00})}},
        {"no output 40", [](Executor7Peer &e) { e.sendOutPortState(40, true, 0); }, {}},
        // 50 ms = 50000 us = 0xC350.
        {"timed output", [](Executor7Peer &e) { e.sendOutPortState(1, false, 50); },
         {listBytes(0x0229, 16, {0x03, 0, 0x01, 0, 0, 0, 0, 0, 0x00, 0x00, 0xC3, 0x50})}},
        // A delay of 2 mm at 546 units per mm is 1092 = 0x444; port -1 keeps its low byte.
        {"output after a distance", [&](Executor7Peer &e) { e.sendGpoPar(distance); },
         {listBytes(0x0229, 16, {0x04, 0, 0xFF, 0, 0x00, 0x00, 0x04, 0x44, 0x00, 0x01, 0x86, 0xA0})}},
        {"hardware block", [](Executor7Peer &e) { e.sendHardwareBlock(4, true); },
         {listBytes(0x0202, 12, {0x10, 0, 0, 0, 0x10, 0, 0, 0})}},
        {"hardware block on the last port", [](Executor7Peer &e) { e.sendHardwareBlock(31, false); },
         {listBytes(0x0202, 12, {0, 0, 0, 0x80, 0, 0, 0, 0})}},
        {"no hardware block past 31", [](Executor7Peer &e) { e.sendHardwareBlock(32, true); }, {}},
        {"mark input", [](Executor7Peer &e) { e.sendMarkInport(0x01020304, 0x05060708, 0x090A, true); },
         {listBytes(0x0290, 16, {0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x09, 0x0A, 0x01})}},
        {"offline block", [](Executor7Peer &e) { e.sendOfflineBlock(0x0A0B, 0x01020304, true); },
         {listBytes(0x0291, 12, {0x04, 0x03, 0x02, 0x01, 0x0A, 0x0B, 0x01})}},
        {"offline stop inputs", [](Executor7Peer &e) { e.sendOfflineStopIo(1, 0x100); },
         {listBytes(0x0293, 12, {0x01, 0, 0, 0, 0x00, 0x01, 0, 0})}},
        {"offline warning inputs", [](Executor7Peer &e) { e.sendOfflineWarnIo(1, 2, 3, 4); },
         {listBytes(0x0294, 20, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0})}},
        {"memory back", [](Executor7Peer &e) { e.sendSramBack(); }, {listBytes(0x0292, 8)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(queuedBy(c.run), c.expected);
    }
}

TEST_F(Executor7State, OfflineDocumentTable)
{
    // Ten entries, two more than the table holds. Four commands take two documents apiece, with 4
    // bytes of parameter and 4 of address for each of them.
    std::vector<OfflineParam> docs(10);
    docs[0] = {0x11223344, 0x200};
    // An odd address loses its last bit when halved: 0x1001 / 2 = 0x0800.
    docs[1] = {1, 0x1001};
    docs[7] = {2, 0x10};
    docs[8] = {9, 0x9999};
    // Parameters low byte first, addresses halved and big-endian; documents past eight are left out.
    const std::vector<Bytes> table = {
        listBytes(0x0260, 20, {0x44, 0x33, 0x22, 0x11, 0, 0, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0x08, 0x00}),
        listBytes(0x0261, 20), listBytes(0x0262, 20),
        listBytes(0x0263, 20, {0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0x08})};
    EXPECT_EQ(queuedBy([&](Executor7Peer &e) { e.sendOfflineParam(docs); }), table);
    // An empty list still sends the four commands, with zeros.
    EXPECT_EQ(queuedBy([](Executor7Peer &e) { e.sendOfflineParam({}); }),
              (std::vector<Bytes>{listBytes(0x0260, 20), listBytes(0x0261, 20), listBytes(0x0262, 20),
                                  listBytes(0x0263, 20)}));

    // The download puts in the documents' real addresses: entries 4 and 5 go to 0x0262.
    const std::vector<std::uint32_t> addrs = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    // Index 2 is the command 0x0262. Its addresses are written into the queued command itself and
    // halved as before: 0x50 gives 0x28 and 0x60 gives 0x30.
    QrxCmd *third = exec->queued().at(2);
    exec->modifyOfflineAddr(third, addrs);
    EXPECT_EQ(Bytes(third->data(), third->data() + third->size()),
              listBytes(0x0262, 20, {0, 0, 0, 0, 0x00, 0x00, 0x00, 0x28, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x30}));
    QrxCmd *fourth = exec->queued().at(3);
    // Two addresses do not reach entries 6 and 7 of this command, so it stays as it was.
    exec->modifyOfflineAddr(fourth, {0x10, 0x20});
    EXPECT_EQ(Bytes(fourth->data(), fourth->data() + fourth->size()), listBytes(0x0263, 20));
    // A command with another code, here the 4-byte 0x0205, has no room for addresses and must pass
    // through unchanged.
    QrxCmd other(0x0205, false);
    exec->modifyOfflineAddr(&other, addrs);
    EXPECT_EQ(Bytes(other.data(), other.data() + other.size()), (Bytes{0x02, 0x05, 0x04, 0x00}));
}

TEST_F(Executor7State, OfflineMemory)
{
    // The size is the 32-bit value from byte 4, high byte first: 0x00800000 is 8 MiB.
    board->answer(0xAAA2, answer(0xAAA2, {0, 0, 0x00, 0x80, 0x00, 0x00}));
    std::uint32_t size = 0;
    ASSERT_TRUE(exec->getOfflineRamSize(size));
    EXPECT_EQ(size, 0x800000u);
    // Seven bytes lack the last one of the size; size keeps the 1 set below.
    board->answer(0xAAA2, Bytes{0xAA, 0xA2, 0, 0, 0x00, 0x80, 0x00});
    size = 1;
    EXPECT_FALSE(exec->getOfflineRamSize(size));
    EXPECT_EQ(size, 1u);

    // Blocks of 4096 bytes up to 0x7FF000 only.
    board->clearRecord();
    // 0x1001 is not a multiple of 4096, and 0x800000 is the first address behind the last block.
    EXPECT_FALSE(exec->setOfflineClearFile(0x1001));
    EXPECT_FALSE(exec->setOfflineClearFile(0x800000));
    std::uint8_t page[256] = {};
    // Three ways to be refused: an address that is not a multiple of 256, a page that is not full,
    // and an address past the end of the memory.
    EXPECT_FALSE(exec->setOfflineWriteOnePage(1, 1, 0x80, page, 256));
    EXPECT_FALSE(exec->setOfflineWriteOnePage(1, 1, 0, page, 100));
    EXPECT_FALSE(exec->setOfflineWriteOnePage(1, 1, 0x800000, page, 256));
    EXPECT_TRUE(board->commands().empty());

    // A job of 300 bytes and 24 bytes of 0xFF fill two pages, numbered 1 and 2 of 2, each
    // erased block first.
    board->answer(0xAA05, idleState());
    // Switched on before the commands are sent, so that they are collected for the download: 15
    // commands of 20 bytes are 300.
    exec->setOfflineMode(true);
    for (int i = 0; i < 15; ++i)
        exec->sendOfflineWarnIo(static_cast<std::uint32_t>(i), 0, 0, 0);
    std::uint32_t cmdSize = 0;
    ASSERT_TRUE(exec->getOfflineCmdSize(cmdSize));
    EXPECT_EQ(cmdSize, 300u);
    SdkError err = SdkError_Ok;
    ASSERT_TRUE(exec->OfflineDownload(err));
    std::vector<Bytes> pages;
    // The record also holds the erase and the state requests, so the page writes are picked out by
    // their code 0xAAA0.
    for (const Bytes &cmd : board->commands())
        if (cmd[0] == 0xAA && cmd[1] == 0xA0)
            pages.push_back(cmd);
    ASSERT_EQ(pages.size(), 2u);
    // Both pages lie in one block of 4096 bytes, so one erase is enough; a second one would wipe
    // the first page.
    EXPECT_EQ(board->count(0xAAA4), 1);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // 8 bytes of header and the page of 256. The header has the number of pages in bytes 4 and
        // 5 and that of this page, counted from 1, in bytes 6 and 7.
        ASSERT_EQ(pages[i].size(), 264u);
        EXPECT_EQ(Bytes(pages[i].begin(), pages[i].begin() + 8),
                  (Bytes{0xAA, 0xA0, 0, 0, 0x00, 0x02, 0x00, static_cast<std::uint8_t>(i + 1)}));
    }
    // The first page begins with the first warning command, the second with the 13th
    // (byte 256 is byte 16 of command 12), and ends in 0xFF from byte 300 - 256 = 44 on.
    EXPECT_EQ(Bytes(pages[0].begin() + 8, pages[0].begin() + 12), (Bytes{0x02, 0x94, 0x14, 0x00}));
    // The command begun at byte 240 has its last 4 bytes in this page, so the next one starts at
    // page offset 4; the 8 skips the header.
    EXPECT_EQ(pages[1][8 + 4], 0x02);
    EXPECT_EQ(pages[1][8 + 5], 0x94);
    EXPECT_EQ(pages[1][8 + 43], 0x00);
    for (std::size_t at = 8 + 44; at < 264; ++at)
        EXPECT_EQ(pages[1][at], 0xFF) << at;
}

TEST_F(Executor7State, EepromWritesInChunksOf32)
{
    EepromBoard eeprom(*board);
    eeprom.busyWrites = 1;
    // 70 bytes go out as 32, 32 and 6. The counts are sent less one, hence 31, 31 and 5 in the
    // table below.
    std::uint8_t data[70];
    for (int i = 0; i < 70; ++i)
        data[i] = static_cast<std::uint8_t>(i + 1);
    ASSERT_TRUE(exec->setEepromData(0x0100, data, 70));
    std::vector<Bytes> writes;
    for (const Bytes &cmd : board->commands())
        writes.push_back(cmd);
    // The first chunk is sent twice: the board was busy once.
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0], writes[1]);
    const struct
    {
        std::uint16_t addr;
        std::uint8_t count;
    } chunks[] = {{0x0100, 31}, {0x0120, 31}, {0x0140, 5}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The + 1 passes over the first sending, which was answered as busy.
        const Bytes &w = writes[static_cast<std::size_t>(i) + 1];
        ASSERT_EQ(w.size(), 40u);
        EXPECT_EQ(w[4] << 8 | w[5], chunks[i].addr);
        EXPECT_EQ(w[6], chunks[i].count);
        EXPECT_EQ(w[8], data[32 * i]);
    }
    // The command keeps its 40 bytes for a short chunk: 8 of header, 6 of data and 26 zeros.
    EXPECT_EQ(Bytes(writes[3].begin() + 14, writes[3].end()), Bytes(26, 0));
    EXPECT_EQ(std::memcmp(eeprom.memory.data() + 0x0100, data, 70), 0);
    EXPECT_EQ(countMatching("EEPROM write fail count:1"), 1);
    // A pause of 18 for each of the four writes sent, the repeated one included.
    EXPECT_EQ(exec->slept, 4u * 18u);

    board->clearRecord();
    // 8190 + 3 = 8193 is one past the 8192 bytes, so the whole write is refused before a first
    // chunk goes out.
    EXPECT_FALSE(exec->setEepromData(8190, data, 3));
    EXPECT_EQ(countMatching("EEPROM write range too big"), 1);
    EXPECT_TRUE(board->commands().empty());

    // Removes the simulated EEPROM, which would otherwise answer the writes in place of the
    // replies scripted here.
    board->onCommand(nullptr);
    board->withhold(0xAAD3, 1);
    EXPECT_FALSE(exec->setEepromData(0, data, 3));
    EXPECT_EQ(countMatching("EEPROM write transfer fail"), 1);
    board->answer(0xAAD3, answer(0xAAD3, {0, 0, 1}));
    EXPECT_FALSE(exec->setEepromData(0, data, 3));
    EXPECT_EQ(countMatching("EEPROM write fail too many count"), 1);
    // One write went without an answer, then 102 tries met a board that stayed busy; the number of
    // repeats is limited.
    EXPECT_EQ(board->count(0xAAD3), 1 + 102);
}

TEST_F(Executor7State, UserDataRoundTrip)
{
    EepromBoard eeprom(*board);
    // The user area starts at 0x0100 and the EEPROM ends at 0x2000.
    eeprom.put32(0, 0x0100);
    // The header holds the last address, not the size, so the EEPROM has 0x1FFF + 1 = 0x2000
    // bytes. User data starts 64 bytes behind the base: 0x0100 + 0x40 = 0x0140.
    eeprom.put32(4, 0x1FFF);
    std::uint32_t start = 0, size = 0;
    ASSERT_TRUE(exec->getUserRamInfo(start, size));
    EXPECT_EQ(start, 0x0140u);
    EXPECT_EQ(size, 0x1FFFu);
    EXPECT_EQ(exec->eeprom(), 0x2000u);

    std::uint8_t data[70];
    for (int i = 0; i < 70; ++i)
        data[i] = static_cast<std::uint8_t>(0xA0 ^ i);
    ASSERT_TRUE(exec->writeUserData(data, sizeof data));
    // The size record at the base + 32: the size, then a check value of 0.
    EXPECT_EQ(eeprom.memory[0x0123], 70);
    EXPECT_EQ(eeprom.memory[0x0127], 0);
    std::uint32_t stored = 0;
    // Has to come before readUserData: it also loads the check value that the read is judged by.
    ASSERT_TRUE(exec->getUserDataSize(stored));
    EXPECT_EQ(stored, 70u);
    std::uint8_t back[70] = {};
    ASSERT_TRUE(exec->readUserData(back, sizeof back));
    EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
    EXPECT_EQ(countMatching("EEPROM read data crc OK"), 1);

    // A check value that is not 0 fails the read after the bytes arrived.
    eeprom.put32(0x0124, 1);
    // Reads the record again, since the changed check value is not seen by the executor until
    // then.
    ASSERT_TRUE(exec->getUserDataSize(stored));
    EXPECT_EQ(exec->userCheck(), 1u);
    EXPECT_FALSE(exec->readUserData(back, sizeof back));
    EXPECT_EQ(countMatching("EEPROM read data crc fail"), 1);

    // More than 4096 bytes are read in two requests, the rest from the base + 4160.
    eeprom.put32(0x0124, 0);
    eeprom.put32(4, 0xFFFF);
    ASSERT_TRUE(exec->getUserRamInfo(start, size));
    ASSERT_TRUE(exec->getUserDataSize(stored));
    for (std::uint32_t i = 0; i < 5000; ++i)
        eeprom.memory[0x0140 + i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> big(5000);
    board->clearRecord();
    // 5000 bytes are split into 4096 and 904. The second part starts at 0x0140 + 4096 = 0x1140,
    // which is the base + 4160.
    ASSERT_TRUE(exec->readUserData(big.data(), 5000));
    EXPECT_EQ(board->count(0xAAD1), 2);
    EXPECT_EQ(std::memcmp(big.data(), eeprom.memory.data() + 0x0140, 5000), 0);

    // A base near the end of the 16-bit addresses would wrap onto the header at 0.
    exec->userBase() = 0xFFF0;
    board->clearRecord();
    EXPECT_FALSE(exec->writeUserData(data, sizeof data));
    EXPECT_FALSE(exec->readUserData(back, sizeof back));
    EXPECT_FALSE(exec->getUserDataSize(stored));
    EXPECT_TRUE(board->commands().empty());
}

TEST_F(Executor7State, EepromReadsRefuseBadAnswers)
{
    std::uint8_t buf[40 + 8];
    // The pattern marks bytes that were not written, so the last check can show where the copy
    // ended.
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_FALSE(exec->getEepromData(0, buf, 0));
    // 8180 + 20 = 8200 lies past the 8192 bytes. The length 0 before it is refused without this
    // message, so the count is 1.
    EXPECT_FALSE(exec->getEepromData(8180, buf, 20));
    EXPECT_EQ(countMatching("EEPROM read range too max"), 1);

    // The board stays busy after three announcements.
    board->answer(0xAAD1, answer(0xAAD1, {0, 0, 1}));
    EXPECT_FALSE(exec->getEepromData(0, buf, 8));
    EXPECT_EQ(board->count(0xAAD1), 3);
    EXPECT_EQ(countMatching("EEPROM pre read fail"), 1);
    board->withhold(0xAAD1, 1);
    EXPECT_FALSE(exec->getEepromData(0, buf, 8));
    EXPECT_EQ(countMatching("EEPROM pre read transfer fail"), 1);

    // A count past what arrived, and one that never comes.
    board->answer(0xAAD1, answer(0xAAD1, {0}));
    // The count claims 40 bytes, but of the 26 that arrived just 20 are data; copying by the count
    // would read past the answer.
    board->answer(0xAAD2, answer(0xAAD2, {0, 0, 40}, 26));
    EXPECT_FALSE(exec->getEepromData(0, buf, 8));
    EXPECT_EQ(countMatching("EEPROM return data size too max"), 1);
    board->answer(0xAAD2, answer(0xAAD2, {0, 0, 0}));
    EXPECT_FALSE(exec->getEepromData(0, buf, 8));
    EXPECT_EQ(countMatching("EEPROM read fail too many"), 1);
    // Count and length are right here, so it is the status 3 that makes the read fail.
    board->answer(0xAAD2, answer(0xAAD2, {3, 0, 8}, 14));
    EXPECT_FALSE(exec->getEepromData(0, buf, 8));
    EXPECT_EQ(countMatching("EEPROM read transfer err too many"), 1);

    // A board that sends 40 bytes for 8 asked fills only the 8.
    Bytes many = answer(0xAAD2, {0, 0, 40}, 46);
    for (int i = 0; i < 40; ++i)
        many[6 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    board->answer(0xAAD2, many);
    // The copy is bounded by the 8 bytes asked for and not by the count of the answer.
    ASSERT_TRUE(exec->getEepromData(0, buf, 8));
    EXPECT_EQ(buf[7], 7);
    for (std::size_t i = 8; i < sizeof buf; ++i)
        EXPECT_EQ(buf[i], 0xEE) << i;
}

TEST_F(Executor7State, RawDataExchange)
{
    // One byte more than the largest exchange of 1460, for the data as well as for the output
    // buffer. The two calls below test one limit each.
    std::uint8_t data[1461] = {1, 2, 3};
    std::uint8_t out[1461];
    EXPECT_EQ(exec->setDataTransmit(data, 1461, false, out, 16), -1);
    EXPECT_EQ(exec->setDataTransmit(data, 3, false, out, 1461), -1);
    EXPECT_TRUE(board->commands().empty());

    board->answer(0xAAC0, Bytes{0xAA, 0xC0, 0x07, 0x01, 9, 8, 7, 6, 5, 4});
    std::memset(out, 0xEE, sizeof out);
    // Returns the number of data bytes copied: 10 received less 4 of header. Byte 7 of out keeps
    // its 0xEE.
    EXPECT_EQ(exec->setDataTransmit(data, 3, true, out, 16), 6);
    // The length byte, then 1 for the flag, then the data unchanged.
    EXPECT_EQ(board->commands().back(), (Bytes{0xAA, 0xC0, 0x07, 0x01, 1, 2, 3}));
    EXPECT_EQ(Bytes(out, out + 7), (Bytes{9, 8, 7, 6, 5, 4, 0xEE}));
    // A small buffer cuts the answer to its size, and the result counts the 2 bytes copied, not
    // the 6 received.
    EXPECT_EQ(exec->setDataTransmit(data, 3, false, out, 2), 2);
    EXPECT_EQ(board->commands().back()[3], 0);

    // The largest exchange: 1464 bytes, whose length byte holds the low 8 bits.
    Bytes full(1464, 0x5A);
    full[0] = 0xAA;
    full[1] = 0xC0;
    board->answer(0xAAC0, full);
    EXPECT_EQ(exec->setDataTransmit(data, 1460, false, out, 1460), 1460);
    EXPECT_EQ(board->commands().back().size(), 1464u);
    // 1464 = 0x05B8, so 0xB8 is left in the single length byte.
    EXPECT_EQ(board->commands().back()[2], 0xB8);
    EXPECT_EQ(out[1459], 0x5A);

    // Three bytes are less than the header of 4, which is a failure, not an answer without data.
    board->answer(0xAAC0, Bytes{0xAA, 0xC0, 0x00});
    EXPECT_EQ(exec->setDataTransmit(data, 3, false, out, 16), -1);
    board->withhold(0xAAC0, 1);
    EXPECT_EQ(exec->setDataTransmit(data, 3, false, out, 16), -1);
}

TEST_F(Executor7State, AJobRunsOnABoardThatAnswersTheProbeWithProtocol1)
{
    // The probe's answer does not echo 0x0123: protocol 1, framed with head, tail and enlarged payloads.
    board->answer(0x0123, Bytes{0xAA, 0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Starts with the other protocol, so the value found below was set by the probe.
    BOARD_PROTOCOL protocol = BOARD_PROTOCOL_0;
    ASSERT_TRUE(Executor::getProtocol(board.get(), protocol));
    EXPECT_EQ(protocol, BOARD_PROTOCOL_1);
    EXPECT_TRUE(board->isHeadTail());
    EXPECT_TRUE(board->isEnlarge());

    board->answer(0xFFF1, answer(0xFFF1, {0x04}));
    board->answer(0xAA05, idleState());
    // The two answers above have to be scripted before this: init and the start ask the board for
    // its mode and state.
    ASSERT_EQ(exec->init(DevPar(), false, false, false), SdkError_Ok);
    ASSERT_TRUE(exec->setStartMark());
    EXPECT_FALSE(exec->isStopRun());
    // Drops the commands of the start, so the chunks and state requests counted below belong to
    // the jumps.
    board->clearRecord();

    // Thirty jumps of 18 bytes: chunks on USB hold at most 500 bytes, so 27 commands (486
    // bytes) go as soon as the 28th would pass the limit, the last three at the end.
    std::vector<Bytes> jumps;
    for (int i = 0; i < 30; ++i) {
        exec->sendMoveToAbs({i, 2 * i}, 10, 0);
        jumps.push_back(listBytes(0x0241, 18,
                                  {0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(i), 0x00, 0x00,
                                   static_cast<std::uint8_t>(2 * i)}));
    }
    // 27 * 18 = 486 fits, 28 * 18 = 504 does not. This call sends the rest that did not fill a
    // chunk and waits for the board to finish.
    ASSERT_TRUE(exec->exeCurCmd(true));
    Bytes first, second;
    for (int i = 0; i < 27; ++i)
        first.insert(first.end(), jumps[static_cast<std::size_t>(i)].begin(), jumps[static_cast<std::size_t>(i)].end());
    for (int i = 27; i < 30; ++i)
        second.insert(second.end(), jumps[static_cast<std::size_t>(i)].begin(), jumps[static_cast<std::size_t>(i)].end());
    // Commands are joined without padding and not split between chunks: the second chunk starts
    // with the header of the 28th jump.
    EXPECT_EQ(board->chunks(), (std::vector<Bytes>{first, second}));
    // Before each chunk the board's free cache was read; the wait at the end read it again.
    EXPECT_GE(board->count(0xAA05), 3);
}
