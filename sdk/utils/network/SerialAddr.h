#pragma once

#include "UtilsExport.h"
#include "network/SerialTypes.h"

#include <string>

// A serial port's name and line settings.
class UTILS_API SerialAddr
{
public:
    SerialAddr(const char *name = "COM1", SerialBaudRate rate = SerialBaudRate_115200,
               SerialDataBit data = SerialDataBit_8, SerialParity parityKind = SerialParity_None,
               SerialStopBit stop = SerialStopBit_One, SerialFlowCtl flow = SerialFlowCtl_None);
    SerialAddr(const SerialAddr &other);
    SerialAddr(SerialAddr &&other) noexcept;
    SerialAddr &operator=(const SerialAddr &other);
    SerialAddr &operator=(SerialAddr &&other) noexcept;
    ~SerialAddr();

    // "/dev/..." is used as it is; "\\.\" stands for "/dev/"; any other name is looked for in /dev.
    std::string portName;
    SerialBaudRate baudRate;
    SerialDataBit dataBit;
    SerialParity parity;
    SerialStopBit stopBit;
    SerialFlowCtl flowCtl;
};
