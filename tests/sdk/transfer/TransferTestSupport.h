#pragma once

// The fixture of the transfer tests: the library loaded with its log captured, the loopback
// network and an empty USB backend installed, so no test reaches a real interface or device.
#include "LogCapture.h"
#include "LoopbackNetEnv.h"
#include "Sequencing.h"
#include "SimGalvoBoard.h"

#include "Transfer.h"
#include "UdpTransfer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class TransferTest : public CapturedLogTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the board on UDP and points the loopback network at it.
    void startUdpBoard();
    // A transfer to the board's UDP socket from 127.0.0.1, framed as for the protocol; open.
    std::unique_ptr<Transfer> openUdpTransfer(BOARD_PROTOCOL protocol = BOARD_PROTOCOL_0);

    std::shared_ptr<LoopbackNetEnv> env;
    SimGalvoBoard board;
};

// A frame built by hand, independent of the library's own: header, length, the sequence and
// flag bytes given, payload, tail byte and the check byte over payload bytes 0, 1, L-10, L-9.
std::vector<std::uint8_t> frameOf(const std::vector<std::uint8_t> &payload, std::uint8_t seqByte = 0x80,
                                  std::uint8_t flagByte = 0);

// A protocol command of 12 bytes with no parameters.
std::vector<std::uint8_t> command(std::uint16_t code);
// One command exchange with a 256-byte reply buffer; the reply holds what came, empty on failure.
bool exchangeCmd(Transfer &transfer, std::uint16_t code, std::vector<std::uint8_t> &reply, bool checkCode = true);
// One data exchange, unchecked code, as the executor sends list data.
bool exchangeData(Transfer &transfer, std::vector<std::uint8_t> chunk);

// Dotted text to the host-order integer the control records hold.
std::uint32_t hostOrder(const char *dotted);
