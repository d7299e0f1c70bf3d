#pragma once

// An Executor7 on a scripted protocol 1 board: pauses only add up, the fields the board's
// answers set are open to the test, and list commands are read back from the queue.
#include "Executor7.h"
#include "LogCapture.h"
#include "QrxCmd.h"
#include "ScriptedTransfer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class Executor7Peer : public Executor7
{
public:
    Executor7Peer()
    {
        sleeper = [this](std::uint32_t ms) { slept += ms; };
        addressInUse = [](unsigned, unsigned) { return false; };
    }

    using Executor7::getDevHardID;
    using Executor7::getDevType;
    using Executor7::getOfflineCmdSize;
    using Executor7::modifyOfflineAddr;
    using Executor7::setOfflineWriteOnePage;

    std::uint64_t slept = 0;

    bool &stopRunFlag() { return stopRun; }
    bool &reMarkFlag() { return reMark; }
    double &unitsPerMm() { return bitsPerMm; }
    std::optional<std::array<std::uint8_t, 9>> &identity() { return boardIdentity; }
    DevSysInfo &info() { return sysInfo; }
    DevBaseState &state() { return baseState; }
    QrxCmdList &queued() { return pending; }
    std::uint16_t lastPulse() const { return lastMopaPulse; }
    std::uint32_t &eeprom() { return eepromLimit; }
    std::uint32_t &userBase() { return userDataBase; }
    std::uint32_t userCheck() const { return userDataCrc; }
};

// A protocol 1 board that answers every command with its echo and status 0 in 12 bytes.
class Executor7Test : public CapturedLogTest
{
public:
    using Bytes = ScriptedTransfer::Bytes;

protected:
    void SetUp() override
    {
        CapturedLogTest::SetUp();
        board = std::make_unique<ScriptedTransfer>();
        exec = std::make_unique<Executor7Peer>();
        exec->setTransfer(board.get());
    }

    void TearDown() override
    {
        exec.reset();
        board.reset();
        CapturedLogTest::TearDown();
    }

    // The list commands waiting in the queue, each as its bytes.
    std::vector<Bytes> queuedCommands()
    {
        std::vector<Bytes> out;
        for (int i = 0; i < exec->queued().count(); ++i) {
            const QrxCmd *cmd = exec->queued().at(i);
            out.emplace_back(cmd->data(), cmd->data() + cmd->size());
        }
        return out;
    }

    // What one call queues, from an empty queue.
    std::vector<Bytes> queuedBy(const std::function<void(Executor7Peer &)> &run)
    {
        exec->clearCmdList();
        run(*exec);
        return queuedCommands();
    }

public:
    // A list command as its table gives it: code, total length, 0, then the parameters from
    // offset 4 and zeros up to the length.
    static Bytes listBytes(std::uint16_t code, std::size_t length, Bytes params = {})
    {
        Bytes out{static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code),
                  static_cast<std::uint8_t>(length), 0};
        out.insert(out.end(), params.begin(), params.end());
        out.resize(length, 0);
        return out;
    }

    // An immediate command: code, the bytes from offset 2, zeros up to 12 bytes.
    static Bytes immediate(std::uint16_t code, Bytes from2 = {})
    {
        return ScriptedTransfer::reply(code, std::move(from2), 12);
    }

    // An answer: the echoed code, then the bytes from offset 2 on (the status first), padded.
    static Bytes answer(std::uint16_t code, Bytes from2, std::size_t length = 12)
    {
        return ScriptedTransfer::reply(code, std::move(from2), length);
    }

protected:
    std::unique_ptr<ScriptedTransfer> board;
    std::unique_ptr<Executor7Peer> exec;
};
