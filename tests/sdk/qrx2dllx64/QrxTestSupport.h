#pragma once

// The fixture of the board API tests: a scratch working folder (the library logs to ./logs/),
// the loopback network, simulated boards behind the fake USB backend, and the library stopped
// and its current card reset after each test.
#include "LoopbackNetEnv.h"
#include "SimGalvoBoard.h"
#include "WorkingFolder.h"

#include "CardMarker.h"
#include "Qrx2dllx64.h"
#include "QrxMark.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QrxTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts count boards behind the USB backend; init_dll then finds them.
    void attachUsbBoards(int count, bool opens = true);
    // Starts board 0 on loopback UDP as a network card at 127.0.0.1.
    void startNetworkBoard();

    // The list commands board 0 took since the last clear.
    std::vector<SimGalvoBoard::Command> listCommands(int board = 0) { return boards[board].listCommands(); }
    CardMarker &engine(int card = 0) { return *qrx::engineOf(card); }
    // Runs list 1 of card 0 and waits until the worker has finished it.
    void runList1();

    std::shared_ptr<LoopbackNetEnv> env;
    SimGalvoBoard boards[2];
    std::unique_ptr<WorkingFolder> folder;
};

// Polls until done() holds; false only when the bound, far beyond any run, passed.
bool waitUntil(const std::function<bool()> &done, std::chrono::seconds limit = std::chrono::seconds(20));

// A list command's 16-bit field at a byte offset (big-endian).
std::uint16_t field(const SimGalvoBoard::Command &c, std::size_t at);
std::vector<std::uint16_t> codesOf(const std::vector<SimGalvoBoard::Command> &commands);
// Dotted text to the network-order integer of the interface.
unsigned networkOrder(const char *dotted);
