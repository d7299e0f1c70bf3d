#include "network/SerialAddr.h"

SerialAddr::SerialAddr(const char *name, SerialBaudRate rate, SerialDataBit data, SerialParity parityKind,
                       SerialStopBit stop, SerialFlowCtl flow)
    : portName(name ? name : ""), baudRate(rate), dataBit(data), parity(parityKind), stopBit(stop), flowCtl(flow)
{
}

SerialAddr::SerialAddr(const SerialAddr &other) = default;
SerialAddr::SerialAddr(SerialAddr &&other) noexcept = default;
SerialAddr &SerialAddr::operator=(const SerialAddr &other) = default;
SerialAddr &SerialAddr::operator=(SerialAddr &&other) noexcept = default;
SerialAddr::~SerialAddr() = default;
