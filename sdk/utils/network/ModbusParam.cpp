#include "ModbusParam.h"

#include <utility>

ModbusParam::ModbusParam(int slaveId_, unsigned int timeout, ModbusErrorRecoveryMode recovery)
    : mode(ModeTcp), ip("127.0.0.1"), port(502),
      serial("COM1", SerialBaudRate_115200, SerialDataBit_8, SerialParity_None, SerialStopBit_One, SerialFlowCtl_None),
      slaveId(static_cast<std::uint8_t>(slaveId_)), byteTimeout(timeout), responseTimeout(timeout),
      indicationTimeout(timeout), errorRecoveryMode(recovery), coilCount(0), coilStart(0), discreteInputCount(0),
      discreteInputStart(0), inputRegisterCount(0), inputRegisterStart(0), holdingRegisterCount(0),
      holdingRegisterStart(0)
{
}

ModbusParam::ModbusParam(const char *ip_, unsigned short port_, int slaveId_, unsigned int timeout,
                         ModbusErrorRecoveryMode recovery)
    : ModbusParam(slaveId_, timeout, recovery)
{
    ip = ip_ ? ip_ : "";
    port = port_;
}

ModbusParam::ModbusParam(const char *portName, SerialBaudRate rate, SerialDataBit dataBits, SerialParity parity,
                         SerialStopBit stopBits, int slaveId_, unsigned int timeout, ModbusErrorRecoveryMode recovery)
    : ModbusParam(slaveId_, timeout, recovery)
{
    ip = "0.0.0.0";
    port = 0;
    setRTU(portName, rate, dataBits, parity, stopBits);
}

ModbusParam::ModbusParam(const ModbusParam &other) = default;
ModbusParam::ModbusParam(ModbusParam &&other) noexcept = default;
ModbusParam &ModbusParam::operator=(const ModbusParam &other) = default;
ModbusParam &ModbusParam::operator=(ModbusParam &&other) noexcept = default;
ModbusParam::~ModbusParam() = default;

void ModbusParam::setTCP(const char *ip_, unsigned short port_)
{
    mode = ModeTcp;
    ip = ip_ ? ip_ : "";
    port = port_;
}

void ModbusParam::setRTU(const char *portName, SerialBaudRate rate, SerialDataBit dataBits, SerialParity parity,
                         SerialStopBit stopBits)
{
    mode = ModeRtu;
    serial = SerialAddr(portName ? portName : "", rate, dataBits, parity, stopBits, SerialFlowCtl_None);
}
