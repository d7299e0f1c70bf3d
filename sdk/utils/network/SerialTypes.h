#pragma once

#include <cstdint>

// A serial line's settings; each value is what it names.
enum SerialBaudRate : std::uint32_t {
    SerialBaudRate_110 = 110,
    SerialBaudRate_300 = 300,
    SerialBaudRate_600 = 600,
    SerialBaudRate_1200 = 1200,
    SerialBaudRate_2400 = 2400,
    SerialBaudRate_4800 = 4800,
    SerialBaudRate_9600 = 9600,
    SerialBaudRate_14400 = 14400,
    SerialBaudRate_19200 = 19200,
    SerialBaudRate_38400 = 38400,
    SerialBaudRate_57600 = 57600,
    SerialBaudRate_115200 = 115200,
    SerialBaudRate_128000 = 128000,
    SerialBaudRate_256000 = 256000,
};

enum SerialDataBit : std::uint8_t {
    SerialDataBit_5 = 5,
    SerialDataBit_6 = 6,
    SerialDataBit_7 = 7,
    SerialDataBit_8 = 8,
};

enum SerialParity : std::uint8_t {
    SerialParity_None = 0,
    SerialParity_Odd = 1,
    SerialParity_Even = 2,
    SerialParity_Mark = 3,
    SerialParity_Space = 4,
};

enum SerialStopBit : std::uint8_t {
    SerialStopBit_One = 1,
    SerialStopBit_Two = 2,
    SerialStopBit_OneAndHalf = 3,
};

enum SerialFlowCtl : std::uint8_t {
    SerialFlowCtl_None = 0,
    SerialFlowCtl_XonXoff = 1,
    SerialFlowCtl_RtsCts = 2,
};
