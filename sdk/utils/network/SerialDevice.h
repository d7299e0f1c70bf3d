#pragma once

#include "UtilsExport.h"

#include <string>

// One serial port present on the machine.
class UTILS_API SerialDevice
{
public:
    SerialDevice();
    SerialDevice(const SerialDevice &other);
    SerialDevice(SerialDevice &&other) noexcept;
    SerialDevice &operator=(const SerialDevice &other);
    SerialDevice &operator=(SerialDevice &&other) noexcept;
    ~SerialDevice();

    // The path that opens it, such as /dev/ttyUSB0.
    std::string portName;
    // The USB product, or the port name.
    std::string friendlyName;
    // The driver, or the port name.
    std::string description;
};
