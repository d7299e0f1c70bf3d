#pragma once

#include "UtilsExport.h"
#include "network/SerialAddr.h"

#include <cstdint>
#include <string>

// libmodbus's error-recovery flags, handed to it unchanged.
enum ModbusErrorRecoveryMode : std::uint8_t {
    ModbusErrorRecoveryMode_None = 0,
    ModbusErrorRecoveryMode_Link = 2,
    ModbusErrorRecoveryMode_Protocol = 4,
};

// A Modbus slave's transport, identity, time-outs (milliseconds) and its four tables; the
// constructors leave every table empty.
class UTILS_API ModbusParam
{
public:
    static constexpr std::uint8_t ModeTcp = 1;
    static constexpr std::uint8_t ModeRtu = 2;

    ModbusParam(int slaveId = 1, unsigned int timeout = 1000,
                ModbusErrorRecoveryMode mode = ModbusErrorRecoveryMode_None);
    ModbusParam(const char *ip, unsigned short port, int slaveId, unsigned int timeout, ModbusErrorRecoveryMode mode);
    ModbusParam(const char *portName, SerialBaudRate rate, SerialDataBit dataBits, SerialParity parity,
                SerialStopBit stopBits, int slaveId, unsigned int timeout, ModbusErrorRecoveryMode mode);
    ModbusParam(const ModbusParam &other);
    ModbusParam(ModbusParam &&other) noexcept;
    ModbusParam &operator=(const ModbusParam &other);
    ModbusParam &operator=(ModbusParam &&other) noexcept;
    ~ModbusParam();

    void setTCP(const char *ip, unsigned short port);
    void setRTU(const char *portName, SerialBaudRate rate, SerialDataBit dataBits, SerialParity parity,
                SerialStopBit stopBits);

    std::uint8_t mode;
    std::string ip;
    std::uint16_t port;
    SerialAddr serial;
    std::uint8_t slaveId;
    std::uint32_t byteTimeout;
    std::uint32_t responseTimeout;
    std::uint32_t indicationTimeout;
    std::uint8_t errorRecoveryMode;
    std::uint16_t coilCount, coilStart;
    std::uint16_t discreteInputCount, discreteInputStart;
    std::uint16_t inputRegisterCount, inputRegisterStart;
    std::uint16_t holdingRegisterCount, holdingRegisterStart;
};
