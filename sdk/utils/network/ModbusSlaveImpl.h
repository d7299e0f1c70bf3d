#pragma once

#include "network/ModbusParam.h"

#include <atomic>
#include <cstdint>

struct _modbus;
struct _modbus_mapping_t;

namespace utils {

// The link of an open slave: its settings, the libmodbus context and tables, the connected
// peer (-1 while none; for TCP the client socket, for RTU 0 once the line is open) and the
// forced exception (0 none).
struct ModbusSlaveImpl
{
    ModbusSlaveImpl() = default;
    ModbusSlaveImpl(const ModbusSlaveImpl &) = delete;
    ModbusSlaveImpl &operator=(const ModbusSlaveImpl &) = delete;
    ~ModbusSlaveImpl();

    ModbusParam slaveParam;
    _modbus *context = nullptr;
    _modbus_mapping_t *mapping = nullptr;
    int link = -1;
    std::atomic<std::uint8_t> forcedException{0};
};

} // namespace utils
