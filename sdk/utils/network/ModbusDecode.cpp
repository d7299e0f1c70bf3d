#include "ModbusDecode.h"

#include "network/ModbusParam.h"
#include "network/ModbusReuqest.h"

#include <cstring>

namespace utils {

namespace {

struct ModbusTable
{
    std::uint16_t start;
    std::uint16_t count;
    int limit;
};

std::uint16_t modbusBe16(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

bool modbusOutside(const ModbusTable &table, int address, int quantity)
{
    const int s = table.start;
    const int n = table.count;
    const int last = address + quantity - 1;
    return address < s || address > s + n - 1 || last < s || last > s + n - 1;
}

} // namespace

bool ModbusDecode::ids(const std::uint8_t *frame, std::size_t length, bool tcp, std::uint8_t &slave,
                       std::uint8_t &function)
{
    const std::size_t header = tcp ? tcpHeader : rtuHeader;
    if (!frame || length < header + 1)
        return false;
    slave = frame[header - 1];
    function = frame[header];
    return true;
}

unsigned char ModbusDecode::check(const std::uint8_t *frame, std::size_t length, bool tcp, const ModbusParam &param,
                                  ModbusReuqest &request)
{
    request = ModbusReuqest();
    std::memset(request.value.bits, 0, sizeof request.value.bits);
    if (!ids(frame, length, tcp, request.slave, request.function))
        return 3;
    const std::size_t header = tcp ? tcpHeader : rtuHeader;
    // An RTU frame ends with its two CRC bytes.
    const std::size_t end = tcp ? length : (length >= 2 ? length - 2 : 0);
    const std::uint8_t *data = frame + header + 1;
    const std::size_t available = end > header + 1 ? end - header - 1 : 0;

    ModbusTable table{0, 0, 0};
    switch (request.function) {
    case 1:
        table = {param.coilStart, param.coilCount, 2000};
        break;
    case 2:
        table = {param.discreteInputStart, param.discreteInputCount, 2000};
        break;
    case 3:
        table = {param.holdingRegisterStart, param.holdingRegisterCount, 125};
        break;
    case 4:
        table = {param.inputRegisterStart, param.inputRegisterCount, 125};
        break;
    case 5:
        table = {param.coilStart, param.coilCount, 1};
        break;
    case 6:
        table = {param.holdingRegisterStart, param.holdingRegisterCount, 1};
        break;
    case 15:
        table = {param.coilStart, param.coilCount, 1968};
        break;
    case 16:
        table = {param.holdingRegisterStart, param.holdingRegisterCount, 123};
        break;
    case 7:
    case 8:
    case 11:
    case 12:
        return 1;
    case 17:
        return tcp || request.isBroadcastRequest() ? 1 : 0;
    default:
        return 0;
    }

    if (available < 4)
        return 3;
    request.address = modbusBe16(data);
    switch (request.function) {
    case 5:
        request.count = 1;
        if (data[2] != 0x00 && data[2] != 0xFF)
            return 3;
        request.value.bits[0] = data[2];
        break;
    case 6:
        request.count = 1;
        request.value.registers[0] = modbusBe16(data + 2);
        break;
    case 15:
    case 16: {
        request.count = modbusBe16(data + 2);
        if (available < 5)
            return 3;
        const std::size_t bytes = data[4];
        if (bytes > sizeof request.value.bits || available < 5 + bytes)
            return 3;
        std::memcpy(request.value.bits, data + 5, bytes);
        break;
    }
    default:
        request.count = modbusBe16(data + 2);
        break;
    }
    if (request.count > table.limit)
        return 3;
    if (modbusOutside(table, request.address, request.count))
        return 2;
    return request.isBroadcastRequest() ? 1 : 0;
}

} // namespace utils
