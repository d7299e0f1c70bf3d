// Protocol 0 immediate commands: the board's answers decoded, refused short answers, the model
// table, outputs, the EEPROM and the offline memory commands.
#include "ExecutorFixture.h"
#include "axis/AxisSetting.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using Bytes = ScriptedTransfer::Bytes;

// Feeds single status bytes through getDevState(). 0x08 alone means run state 3, but 0x28 adds bit
// 5 and gives run state 1 with ready set, so bit 5 outranks bit 3. 0x80 and 0x40 raise offline and
// flashBusy and leave the run state at 0.
TEST_F(ExecutorTest, StateByteDecoding)
{
    start();
    struct Case
    {
        std::uint8_t s;
        std::uint32_t runState;
        bool ready, offline, flashBusy;
    };
    const Case cases[] = {
        {0x28, 1, true, false, false},
        {0x08, 3, false, false, false},
        {0x10, 3, false, false, false},
        {0x80, 0, false, true, false},
        {0x40, 0, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.s));
        board->answer(0x0101, stateReply(c.s, 25, 0, 0x5A, 0x0E));
        // A fresh structure per case, so no flag can survive from the row before.
        DevBaseState st;
        ASSERT_TRUE(exec->getDevState(st, true));
        EXPECT_TRUE(st.stateValid);
        EXPECT_EQ(st.runState, c.runState);
        EXPECT_EQ(st.ready, c.ready);
        EXPECT_EQ(st.offline, c.offline);
        EXPECT_EQ(st.flashBusy, c.flashBusy);
        // The cache byte counts in units of 4 KiB: 25 × 4 = 100.
        EXPECT_EQ(st.freeCacheKiB, 100u);
        EXPECT_EQ(st.inputs, 0x5Au);
        // Axis byte 0x0E: axis 0 = (0x0E >> 1) & 3 = 3, axis 1 = ((0x0E >> 2) & 2) | 0 = 2.
        EXPECT_EQ(exec->ext().axisBusy[0], 3);
        EXPECT_EQ(exec->ext().axisBusy[1], 2);
    }
}

TEST_F(ExecutorTest, MarkCounterWrapsAt16Bits)
{
    start();
    // The single answer is used up first; later reads get the standing answer of 4 set on the next
    // line.
    board->answerOnce(0x0101, stateReply(0x28, 255, 65530));
    board->answer(0x0101, stateReply(0x28, 255, 4));
    std::uint32_t count = 0;
    ASSERT_TRUE(exec->getMarkCount(true, count));
    EXPECT_EQ(count, 65530u);
    ASSERT_TRUE(exec->getMarkCount(true, count));
    // The step is taken in 16 bits: 4 - 65530 wraps to 10, and 65530 + 10 = 65540. Using the
    // board's value directly would make the count fall back to 4.
    EXPECT_EQ(count, 65540u);

    // A counter reset the board refuses continues from the board's 16-bit counter, which
    // stands at the low bits of the count (65540 - 65536 = 4).
    board->answer(0x010D, ScriptedTransfer::reply(0x010D, {0xFF, 0xFF}));
    // Returns true even though the board answered 0xFFFF, because the executor can restart the
    // count on its own side.
    EXPECT_TRUE(exec->setResetCount());
    // With false the count comes from what the executor holds; the board is not asked until the
    // next call.
    ASSERT_TRUE(exec->getMarkCount(false, count));
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(exec->getMarkCount(true, count));
    EXPECT_EQ(count, 0u);
    board->answer(0x0101, stateReply(0x28, 255, 6));
    ASSERT_TRUE(exec->getMarkCount(true, count));
    // The board moved from 4 to 6, so two marks have been made since the reset.
    EXPECT_EQ(count, 2u);

    board->answer(0x010D, ScriptedTransfer::reply(0x010D, {0, 0}));
    EXPECT_TRUE(exec->setResetCount());
    board->answer(0x0101, stateReply(0x28, 255, 3));
    ASSERT_TRUE(exec->getMarkCount(true, count));
    // After an accepted reset the reference is 0, not the last reading of 6, so the board's 3
    // counts as three marks and not as a 16-bit wrap.
    EXPECT_EQ(count, 3u);
}

TEST_F(ExecutorTest, ShortOrMissingStateAnswersAreFailedReads)
{
    start();
    // Seven bytes: the cache byte arrived, the counter did not.
    board->answer(0x0101, Bytes{0x01, 0x01, 0x28, 0, 0, 0, 25});
    DevBaseState st;
    EXPECT_FALSE(exec->getDevState(st, true));
    EXPECT_FALSE(st.stateValid);
    // 255 × 4, not the 100 that the cache byte of the short answer would give: nothing is taken
    // from a partial answer.
    EXPECT_EQ(st.freeCacheKiB, 1020u);

    board->withhold(0x0101);
    std::uint32_t levels = 0;
    EXPECT_FALSE(exec->getInPortState(levels, true));
    // On a failed read the levels are still overwritten, with 65535, so a caller has to look at
    // the return value first.
    EXPECT_EQ(levels, 65535u);
    // Preset to a value other than 0 to show that a failed read clears the count.
    std::uint32_t count = 7;
    EXPECT_FALSE(exec->getMarkCount(true, count));
    EXPECT_EQ(count, 0u);
    bool alive = true;
    // Unlike the count, the heart value is left as it was on failure, while alive is forced to
    // false.
    std::uint16_t heart = 9;
    EXPECT_FALSE(exec->getDevHeartState(heart, alive));
    EXPECT_FALSE(alive);
    EXPECT_EQ(heart, 9);

    board->answer(0x0103, Bytes{0x01, 0x03, 0x05, 0, 1, 2, 3});
    DevExtState ext;
    EXPECT_FALSE(exec->getDevExtState(ext, true));
    // The laser state is the low part of the first byte, 0x35 giving 5. The two auxiliary values
    // are read high byte first.
    board->answer(0x0103, ScriptedTransfer::reply(0x0103, {0x35, 0, 0, 0, 1, 2, 0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_TRUE(exec->getDevExtState(ext, true));
    EXPECT_EQ(ext.laserState, 5);
    EXPECT_EQ(ext.auxValue1, 0x00000102u);
    EXPECT_EQ(ext.auxValue2, 0xAABBCCDDu);
    std::uint8_t laser = 0;
    EXPECT_TRUE(exec->getLaserState(laser));
    EXPECT_EQ(laser, 5);
}

TEST_F(ExecutorTest, BoardModeWord)
{
    struct Case
    {
        const char *name;
        Bytes answer;
        BoardMode mode;
    };
    // The word in the last two bytes decides if it is 0x55AA or 0xAA55; otherwise bit 0 of the
    // first byte does. The first two rows set that bit against the word to prove the order, and
    // {2} shows that bit 0 counts, not a nonzero byte. The last row writes raw bytes because
    // reply() yields an answer long enough to be accepted even from one value.
    const Case cases[] = {
        {"boot word wins over bit 0", ScriptedTransfer::reply(0x0140, {1, 0, 0, 0, 0, 0, 0, 0, 0x55, 0xAA}), BoardMode_Boot},
        {"application word", ScriptedTransfer::reply(0x0140, {0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0x55}), BoardMode_App},
        {"other word, bit 0 set", ScriptedTransfer::reply(0x0140, {1}), BoardMode_App},
        {"other word, bit 0 clear", ScriptedTransfer::reply(0x0140, {2}), BoardMode_Boot},
        {"short answer", Bytes{0x01, 0x40, 0x01}, BoardMode_NoAnswer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        board->answer(0x0140, c.answer);
        EXPECT_EQ(exec->getBoardMode(), c.mode);
    }
    board->withhold(0x0140, 1);
    EXPECT_EQ(exec->getBoardMode(), BoardMode_NoAnswer);
    // The request is on record although its answer was withheld.
    const Bytes sent = board->commands().back();
    EXPECT_EQ(sent, (Bytes{0x01, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01}));
    // The answers scripted so far are short or withheld and would read as no answer, so App here
    // comes from the virtual setting.
    board->setVirtual(true);
    EXPECT_EQ(exec->getBoardMode(), BoardMode_App);
}

TEST_F(ExecutorTest, FpgaVersionGivesTheModel)
{
    // A version, the model number expected for it (-1 where the table has none) and the three
    // capability bytes derived alongside.
    struct Case
    {
        std::array<std::uint8_t, 4> version;
        int model;
        std::uint8_t reMark, capable, wide;
    };
    // Several rows sit on both sides of a limit: 5.5.118 is model 4 and 5.5.119 model 5, 5.0.19 is
    // 0 and 5.0.20 is 1, 7.5.9 is 11 and 7.5.10 is unknown. Others show that the same model can
    // differ in capability, as 5.5.71 and 5.5.75 do.
    const Case cases[] = {
        {{5, 5, 71, 12}, 3, 0, 0, 0},  {{5, 5, 75, 12}, 3, 0, 1, 0},  {{5, 5, 40, 12}, 4, 0, 1, 0},
        {{5, 5, 20, 12}, 4, 0, 0, 0},  {{5, 5, 95, 1}, 13, 1, 0, 0},  {{5, 5, 50, 1}, 2, 0, 0, 0},
        {{5, 5, 118, 13}, 4, 0, 1, 1}, {{5, 5, 119, 13}, 5, 0, 0, 1}, {{5, 6, 0, 14}, 6, 0, 1, 1},
        {{5, 6, 0, 3}, 6, 0, 0, 0},    {{5, 7, 50, 0}, 14, 1, 0, 0},  {{5, 7, 0, 0}, -1, 0, 0, 0},
        {{5, 8, 0, 16}, 7, 0, 1, 0},   {{5, 8, 0, 17}, 8, 0, 1, 1},   {{5, 8, 0, 18}, -1, 0, 0, 0},
        {{5, 9, 0, 3}, 12, 1, 0, 0},   {{5, 9, 0, 19}, 16, 0, 0, 0},  {{5, 10, 0, 1}, 17, 0, 0, 0},
        {{5, 11, 0, 1}, 9, 0, 1, 1},   {{5, 11, 0, 2}, -1, 0, 0, 0},  {{5, 16, 0, 0}, 12, 1, 0, 1},
        {{5, 17, 0, 0}, 10, 0, 0, 0},  {{5, 18, 0, 0}, 13, 1, 0, 1},  {{5, 0, 20, 0}, 1, 0, 0, 0},
        {{5, 2, 0, 0}, 1, 0, 0, 0},    {{5, 0, 19, 0}, 0, 0, 0, 0},   {{5, 13, 0, 0}, 0, 0, 0, 0},
        {{5, 30, 0, 0}, 0, 0, 0, 0},   {{7, 5, 9, 0}, 11, 0, 0, 0},   {{7, 5, 10, 0}, -1, 0, 0, 0},
        {{8, 1, 2, 3}, 18, 0, 0, 0},   {{9, 0, 0, 0}, -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.version[0]) << "." << int(c.version[1]) << "."
                                        << int(c.version[2]) << "." << int(c.version[3]));
        board->answer(0x0110, ScriptedTransfer::reply(0x0110, {c.version[0], c.version[1], c.version[2], c.version[3]}));
        BOARD_TYPE type = static_cast<BOARD_TYPE>(0);
        BOARD_TYPE_SUB sub = static_cast<BOARD_TYPE_SUB>(-1);
        DevSysInfo info;
        // A leftover value, expected to be 0 afterwards: getDevType() must clear what the caller's
        // structure held before.
        info.infoByte0 = 7;
        // An unknown version is still a successful read; it shows as model -1, not as a false
        // return.
        ASSERT_TRUE(exec->getDevType(type, sub, info));
        EXPECT_EQ(type, BOARD_TYPE_PROTOCOL0);
        EXPECT_EQ(static_cast<int>(sub), c.model);
        EXPECT_EQ(info.reMarkSupported, c.reMark);
        EXPECT_EQ(info.offlineCapable, c.capable);
        EXPECT_EQ(info.offlineCmdWide, c.wide);
        EXPECT_EQ(info.infoByte0, 0);
        EXPECT_EQ(info.versionWords[4], c.version[0]);
        EXPECT_EQ(info.versionWords[7], c.version[3]);
    }
    // The dots are escaped to match literally, and this version stands in one row, hence exactly
    // one log entry.
    EXPECT_EQ(countMatching(".*GetSSVersion FPGA:5\\.5\\.71\\.12"), 1);
    // One version number short. Three of the four would be enough to pick a model for some rows,
    // but the answer must be refused as a whole.
    board->answer(0x0110, Bytes{0x01, 0x10, 5, 5, 71});
    BOARD_TYPE type = static_cast<BOARD_TYPE>(0);
    BOARD_TYPE_SUB sub = static_cast<BOARD_TYPE_SUB>(-1);
    DevSysInfo info;
    EXPECT_FALSE(exec->getDevType(type, sub, info));
    EXPECT_EQ(static_cast<int>(sub), -1);
}

TEST_F(ExecutorTest, OutputsAndControl)
{
    start();
    // The immediate command cannot time an output, so a duration of 50 is refused before anything
    // is sent; the same call with 0 goes through.
    EXPECT_FALSE(exec->setOutPortState(3, true, 50));
    EXPECT_TRUE(board->commands().empty());
    EXPECT_TRUE(exec->setOutPortState(3, true, 0));
    // Mask 0x3 with value 0x2 becomes one command per port: port 0 off, then port 1 on. That makes
    // six commands from five calls.
    EXPECT_TRUE(exec->setOutPortStateAll(0x3, 0x2));
    EXPECT_TRUE(exec->setPauseMark());
    EXPECT_TRUE(exec->setResumeMark());
    EXPECT_TRUE(exec->setDevOffline());
    const std::vector<Bytes> sent = board->commands();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0], (Bytes{0x01, 0x11, 0x03, 0, 0, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[1], (Bytes{0x01, 0x11, 0x00, 0, 0, 0x00, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[2], (Bytes{0x01, 0x11, 0x01, 0, 0, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[3], (Bytes{0x01, 0x25, 0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[4], (Bytes{0x01, 0x25, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[5], (Bytes{0x01, 0x18, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    board->answer(0x0112, ScriptedTransfer::reply(0x0112, {0x00, 0x81}));
    std::uint32_t levels = 0;
    EXPECT_TRUE(exec->getOutPortState(levels, true));
    EXPECT_EQ(levels, 0x81u);
    // 0xFFFF marks a failed read here, not sixteen outputs switched on.
    board->answer(0x0112, ScriptedTransfer::reply(0x0112, {0xFF, 0xFF}));
    EXPECT_FALSE(exec->getOutPortState(levels, true));
    // With false the last good levels come back; the failed read in between did not replace them.
    EXPECT_TRUE(exec->getOutPortState(levels, false));
    EXPECT_EQ(levels, 0x81u);

    // A first byte of 1 is a refusal and 0 is acceptance.
    board->answer(0x0120, ScriptedTransfer::reply(0x0120, {1}));
    EXPECT_FALSE(exec->setSoftTiggerMark());
    board->answer(0x0120, ScriptedTransfer::reply(0x0120, {0}));
    EXPECT_TRUE(exec->setSoftTiggerMark());

    // A reset without an answer fails and leaves the stop flag down; setStopMark() is what raises
    // it.
    board->withhold(0x0105, 1);
    EXPECT_FALSE(exec->setReset());
    EXPECT_FALSE(exec->isStopRun());
    EXPECT_TRUE(exec->setStopMark());
    EXPECT_TRUE(exec->isStopRun());
}

TEST_F(ExecutorTest, AxisStates)
{
    start();
    std::vector<AxisSetting> axes(3);
    axes[0].axisId = 0;
    axes[1].axisId = 1;
    axes[1].bRevRot = true;
    axes[2].axisId = 2;
    // State bits: axis 0 bit 0 and bit 4 set; axis 1 bit 3 and bit 7 set.
    board->answer(0x1667, ScriptedTransfer::reply(0x1667, {0, 0x99, 0x40, 0, 0, 0x10, 0x3F, 0xFF, 0xFF, 0xF6}));
    std::vector<AxisState> states;
    // The board has two axes: axis 2 needs no command.
    ASSERT_TRUE(exec->getAxisStates(axes, states, true));
    EXPECT_EQ(board->count(0x1668), 0);
    // The third axis gets no entry at all, so the result can be shorter than the list of axes
    // passed in.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].axisId, 0u);
    EXPECT_FALSE(states[0].flags[0]);
    EXPECT_TRUE(states[0].flags[1]);
    EXPECT_FALSE(states[0].flags[2]);
    EXPECT_TRUE(states[0].flags[3]);
    EXPECT_TRUE(states[0].flags[4]);
    EXPECT_EQ(states[0].rawPosition, 0x40000010u);
    // Position is 0x40000000 - raw, so a raw value 16 above the midpoint reads as -16.
    EXPECT_EQ(states[0].position, -16);
    EXPECT_TRUE(states[1].flags[0]);
    EXPECT_FALSE(states[1].flags[1]);
    // Reversed: flag 2 looks at bit 7, flag 3 at bit 6.
    EXPECT_FALSE(states[1].flags[2]);
    EXPECT_TRUE(states[1].flags[3]);
    EXPECT_EQ(states[1].rawPosition, 0x3FFFFFF6u);
    // 0x40000000 - raw = 10, negated for the reversed axis.
    EXPECT_EQ(states[1].position, -10);

    // Status 1 refuses the read, and the caller's list is emptied so that old states cannot be
    // mistaken for new ones.
    board->answer(0x1667, ScriptedTransfer::reply(0x1667, {1}));
    EXPECT_FALSE(exec->getAxisStates(axes, states, true));
    EXPECT_TRUE(states.empty());
    board->answer(0x1667, Bytes{0x16, 0x67, 0, 0x99, 0x40});
    EXPECT_FALSE(exec->getAxisStates(axes, states, true));
    EXPECT_TRUE(exec->getAxisStates(axes, states, false));
    // The remembered state is not the last good 0x40000010: the failed reads put it back to the
    // midpoint, which stands for position 0.
    EXPECT_EQ(states[0].rawPosition, 0x40000000u);
}

TEST_F(ExecutorTest, EepromRangesAndBlocks)
{
    start();
    std::uint8_t data[100] = {};
    // 8100 + 100 = 8200 runs past the permitted range, and the check comes before any transfer.
    EXPECT_FALSE(exec->setEepromData(8100, data, 100));
    EXPECT_EQ(countMatching(".*EEPROM write range too big"), 1);
    EXPECT_FALSE(exec->getEepromData(8100, data, 100));
    EXPECT_EQ(countMatching(".*EEPROM read range too max"), 1);
    EXPECT_TRUE(board->commands().empty());

    // Numbering the bytes from 1 makes it visible which source byte ended up where, and tells data
    // from zero padding.
    for (int i = 0; i < 40; ++i)
        data[i] = static_cast<std::uint8_t>(i + 1);
    // The first block is refused once and sent again.
    board->answerOnce(0x0183, ScriptedTransfer::reply(0x0183, {1}));
    EXPECT_TRUE(exec->setEepromData(0x0102, data, 40));
    const std::vector<Bytes> sent = board->commands();
    // 40 bytes make two blocks, 32 and 8; the repeat of the refused block is the third command.
    ASSERT_EQ(sent.size(), 3u);
    // Six header bytes plus a full block of 32.
    ASSERT_EQ(sent[0].size(), 38u);
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(Bytes(sent[1].begin(), sent[1].begin() + 6), (Bytes{0x01, 0x83, 0x01, 0x02, 31, 0}));
    EXPECT_EQ(sent[1][6], 1);
    EXPECT_EQ(sent[1][37], 32);
    // The address moves on by 32, from 0x0102 to 0x0122, and the length byte is the count less
    // one: 7 for 8 bytes.
    EXPECT_EQ(Bytes(sent[2].begin(), sent[2].begin() + 6), (Bytes{0x01, 0x83, 0x01, 0x22, 7, 0}));
    EXPECT_EQ(sent[2][6], 33);
    EXPECT_EQ(sent[2][13], 40);
    // A short last block is followed by zeros, not by whatever lies after the 40 bytes in the
    // source.
    EXPECT_EQ(sent[2][14], 0);
    EXPECT_EQ(countMatching(".*EEPROM write fail count:1"), 1);
    // One wait of 18 per command sent, the refused one included.
    EXPECT_EQ(exec->slept, 3u * 18u);
}

TEST_F(ExecutorTest, EepromReadCopiesOnlyWhatIsLeft)
{
    start();
    // The board answers 40 bytes where 8 were asked for.
    Bytes answer{0x01, 0x82, 40, 0};
    for (int i = 0; i < 40; ++i)
        answer.push_back(static_cast<std::uint8_t>(0xA0 + i));
    board->answer(0x0182, answer);
    std::array<std::uint8_t, 16> buffer;
    // The fill value marks untouched bytes, so a copy beyond the 8 requested shows up at index 8.
    buffer.fill(0xEE);
    ASSERT_TRUE(exec->getEepromData(16, buffer.data(), 8));
    EXPECT_EQ(buffer[0], 0xA0);
    EXPECT_EQ(buffer[7], 0xA7);
    EXPECT_EQ(buffer[8], 0xEE);
    const Bytes request = board->commands()[0];
    // Reading takes two commands: 0x0181 announces address and length, again as count less one,
    // and 0x0182 fetches the data.
    EXPECT_EQ(request, (Bytes{0x01, 0x81, 0x00, 0x10, 0x00, 0x07, 0, 0, 0, 0, 0, 0}));

    // A count beyond what arrived is refused.
    board->answer(0x0182, ScriptedTransfer::reply(0x0182, {40, 0, 1, 2}));
    EXPECT_FALSE(exec->getEepromData(16, buffer.data(), 8));
    EXPECT_EQ(countMatching(".*EEPROM return data size too max"), 1);

    // A refusal of the announcing command fails the read with a log message of its own.
    board->answer(0x0181, ScriptedTransfer::reply(0x0181, {1}));
    EXPECT_FALSE(exec->getEepromData(16, buffer.data(), 8));
    EXPECT_EQ(countMatching(".*EEPROM pre read fail"), 1);
}

TEST_F(ExecutorTest, OfflineMemoryCommands)
{
    start();
    // Neither 100 nor 0x800000 is accepted as an address, and neither reaches the board; 4096 is
    // sent in three bytes as 00 10 00.
    EXPECT_FALSE(exec->setOfflineClearFile(100));
    EXPECT_FALSE(exec->setOfflineClearFile(0x800000));
    EXPECT_TRUE(board->commands().empty());
    EXPECT_TRUE(exec->setOfflineClearFile(4096));
    EXPECT_EQ(board->commands().back(), (Bytes{0x01, 0x15, 0x20, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0}));

    std::uint8_t page[256];
    for (int i = 0; i < 256; ++i)
        page[i] = static_cast<std::uint8_t>(i);
    // The address must lie on a 256-byte page and the data must be one full page: address 100
    // fails the first rule, length 100 the second.
    EXPECT_FALSE(exec->setOfflineWriteOnePage(1, 1, 100, page, 256));
    EXPECT_FALSE(exec->setOfflineWriteOnePage(1, 1, 256, page, 100));
    EXPECT_TRUE(exec->setOfflineWriteOnePage(1, 1, 0x000300, page, 256));
    const Bytes written = board->commands().back();
    // Twelve header bytes plus the page of 256. Page byte 0 is therefore at index 12 and page byte
    // 255 at index 267.
    ASSERT_EQ(written.size(), 268u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 13),
              (Bytes{0x01, 0x13, 0x02, 0x00, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0x00}));
    EXPECT_EQ(written[267], 0xFF);
}
