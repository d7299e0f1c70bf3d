#pragma once

#include <cstddef>
#include <cstdint>

class ModbusParam;

namespace utils {

class ModbusReuqest;

// The request check in front of libmodbus, on one received frame (TCP: MBAP header first; RTU:
// the address byte first and the CRC last). Nothing past the received bytes is read.
class ModbusDecode
{
public:
    static constexpr std::size_t tcpHeader = 7;
    static constexpr std::size_t rtuHeader = 1;

    // Unit id and function code; false when the frame is too short to hold them.
    static bool ids(const std::uint8_t *frame, std::size_t length, bool tcp, std::uint8_t &slave,
                    std::uint8_t &function);
    // 0 when the request passes, else the exception code to answer with.
    static unsigned char check(const std::uint8_t *frame, std::size_t length, bool tcp, const ModbusParam &param,
                               ModbusReuqest &request);
};

} // namespace utils
