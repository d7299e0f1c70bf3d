#pragma once

// An Executor5 on a scripted transport: pauses only add up (no test sleeps), the address probe
// is scripted, and the fields the board answers set are open to the test.
#include "Executor5.h"
#include "LogCapture.h"
#include "QrxCmd.h"
#include "ScriptedTransfer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Executor5Peer : public Executor5
{
public:
    Executor5Peer()
    {
        sleeper = [this](std::uint32_t ms) {
            slept += ms;
            if (onSleep)
                onSleep();
        };
        addressInUse = [this](unsigned dst, unsigned) {
            probed.push_back(dst);
            return dst == busyAddress;
        };
    }

    using Executor::calcCurrentPower;
    using Executor::calcPower;
    using Executor5::getDevType;
    using Executor5::getOfflineCmdSize;
    using Executor5::setOfflineWriteOnePage;

    std::uint64_t slept = 0;
    // Called after each pause, as another thread's step during it.
    std::function<void()> onSleep;
    std::vector<unsigned> probed;
    // Network order.
    unsigned busyAddress = 0xFFFFFFFFu;

    bool &stopRunFlag() { return stopRun; }
    bool &reMarkFlag() { return reMark; }
    DevPar &card() { return devPar; }
    DevSysInfo &info() { return sysInfo; }
    DevBaseState &state() { return baseState; }
    DevExtState &ext() { return extState; }
    QrxCmdList &queued() { return pending; }
    QrxCmdList &offlineQueued() { return offlineList; }
    std::vector<std::uint32_t> &docAddr() { return offlineDocAddr; }
    std::uint32_t chunkLimit() const { return boardBufferSize; }
    std::uint32_t flushLevel() const { return bufferSize; }
    BOARD_TYPE type() const { return boardType; }
    BOARD_TYPE_SUB subType() const { return boardSubType; }
    std::uint32_t &eeprom() { return eepromLimit; }
    void setProtocolVersion(int v) { protVer = v; }
    void setChunkLimit(std::uint32_t v) { boardBufferSize = v; }
};

// The executor with a USB board answering every command with its echo and running.
class ExecutorTest : public CapturedLogTest
{
protected:
    void SetUp() override
    {
        CapturedLogTest::SetUp();
        board = std::make_unique<ScriptedTransfer>();
        exec = std::make_unique<Executor5Peer>();
        exec->setTransfer(board.get());
    }

    void TearDown() override
    {
        exec.reset();
        board.reset();
        CapturedLogTest::TearDown();
    }

    // As init leaves it on a board in application mode, then running.
    void start(std::uint32_t chunk = 2880)
    {
        board->answer(0x0140, ScriptedTransfer::reply(0x0140, {0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0x55}));
        // Ready, with 1020 KiB of free cache.
        board->answer(0x0101, stateReply(0x28));
        ASSERT_EQ(exec->init(DevPar(), false, false, false), SdkError_Ok);
        exec->setChunkLimit(chunk);
        exec->setBufferSize(chunk);
        ASSERT_TRUE(exec->setStartMark());
        board->clearRecord();
        exec->slept = 0;
    }

    // The state answer with state byte s, free cache in 4 KiB units and the counter.
    static ScriptedTransfer::Bytes stateReply(std::uint8_t s, std::uint8_t cache = 255, std::uint16_t counter = 0,
                                              std::uint8_t inputs = 0, std::uint8_t axisByte = 0)
    {
        return ScriptedTransfer::reply(0x0101, {s, 0, 0, inputs, cache, 0, axisByte,
                                                static_cast<std::uint8_t>(counter >> 8),
                                                static_cast<std::uint8_t>(counter)});
    }

    // The list commands queued or sent so far, 12 bytes each, from the chunks and the queue.
    std::vector<ScriptedTransfer::Bytes> listCommands()
    {
        std::vector<ScriptedTransfer::Bytes> out;
        for (const ScriptedTransfer::Bytes &chunk : board->chunks())
            for (std::size_t at = 0; at + 12 <= chunk.size(); at += 12)
                out.emplace_back(chunk.begin() + static_cast<long>(at), chunk.begin() + static_cast<long>(at) + 12);
        for (int i = 0; i < exec->queued().count(); ++i) {
            QrxCmd *cmd = exec->queued().at(i);
            out.emplace_back(cmd->data(), cmd->data() + cmd->size());
        }
        return out;
    }

    std::unique_ptr<ScriptedTransfer> board;
    std::unique_ptr<Executor5Peer> exec;
};
