#pragma once

#include "Transfer.h"

#include <cstdint>
#include <string>

// 2000 for boards of protocol 0, 1000 for boards of protocol 1.
enum BOARD_TYPE : std::int32_t {
    BOARD_TYPE_PROTOCOL1 = 1000,
    BOARD_TYPE_PROTOCOL0 = 2000,
};

// The board model number decoded from the board's version.
enum BOARD_TYPE_SUB : std::int32_t {};

enum BoardMode : std::int32_t {
    BoardMode_NoAnswer = 0,
    BoardMode_Boot = 1,
    BoardMode_App = 2,
};

enum AxisID : std::int32_t {
    AxisID_0 = 0,
    AxisID_1 = 1,
    AxisID_2 = 2,
    AxisID_3 = 3,
};

// The board's last decoded state; both protocols fill it.
struct DevBaseState
{
    // Protocol 0: 0 idle, 1 list finished, 3 list running.
    std::uint32_t runState = 1;
    bool offline = false;
    bool flashBusy = false;
    bool statusBit1 = true;
    bool statusBit2 = true;
    bool statusBit3 = false;
    bool statusBit4 = true;
    bool statusBit5 = true;
    std::uint8_t statusByte11 = 0;
    std::uint16_t statusWord12 = 0;
    bool ready = true;
    bool statusBit15 = false;
    std::uint32_t freeCacheKiB = 4095;
    std::uint32_t inputs = 0;
    std::uint32_t outputs = 0;
    std::uint16_t statusWord28 = 0;
    std::uint16_t statusWord30 = 0;
    std::uint32_t markCount = 0;
    std::uint16_t statusWord36 = 0;
    // The last state read got an answer.
    bool stateValid = false;
    std::uint16_t statusWord40 = 0;
};

struct DevExtState
{
    std::uint32_t extValue0 = 0;
    std::uint32_t extValue1 = 0;
    std::uint32_t axisCounter[4] = {};
    std::uint32_t auxValue1 = 0;
    std::uint32_t auxValue3 = 0;
    std::uint32_t auxValue2 = 0;
    // Bit 0 set while that axis moves.
    std::uint8_t axisBusy[4] = {};
    std::uint8_t laserState = 0;
    std::uint8_t extByte45 = 0;
    std::uint8_t extByte46 = 0;
};

// The board's identity and capabilities.
struct DevSysInfo
{
    std::uint8_t infoByte0 = 0;
    std::uint8_t infoByte1 = 0;
    std::string devId;
    // Protocol 0 keeps the four FPGA version numbers in words 4 to 7.
    std::uint16_t versionWords[12] = {};
    std::uint16_t axisCount = 2;
    std::uint8_t reMarkSupported = 0;
    std::uint8_t offlineCapable = 0;
    std::uint8_t offlineCmdWide = 0;
};

struct DevInfo
{
    DevPar devPar;
    DevSysInfo sysInfo;
    BOARD_TYPE boardType = static_cast<BOARD_TYPE>(-1);
    BOARD_TYPE_SUB boardSubType = static_cast<BOARD_TYPE_SUB>(-1);
};

struct AxisState
{
    std::uint32_t axisId = 0;
    bool flags[8] = {};
    // The board's counter, with 0x40000000 as zero.
    std::uint32_t rawPosition = 0x40000000u;
    std::int32_t position = 0;
};

// One offline document: its parameter and byte address in the board's offline memory.
// Protocol 0 sends the parameter's low byte, protocol 1 all 32 bits.
struct OfflineParam
{
    std::uint32_t flag = 0;
    std::uint32_t address = 0;
};
