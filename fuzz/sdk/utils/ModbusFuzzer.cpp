// Frames a Modbus master sends, through the slave's check and decoder, as TCP (MBAP header
// first) and as RTU (address first, CRC last). The first byte picks the table layout. The
// decoder must never read past the frame, and what it accepts must lie inside its table.
#include "network/ModbusDecode.h"
#include "network/ModbusParam.h"
#include "network/ModbusReuqest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    ModbusParam param;
    const unsigned layout = data[0];
    param.coilStart = static_cast<std::uint16_t>(layout * 7);
    param.coilCount = static_cast<std::uint16_t>((layout & 3) == 0 ? 0 : 2000);
    param.holdingRegisterStart = static_cast<std::uint16_t>(layout);
    param.holdingRegisterCount = static_cast<std::uint16_t>((layout & 4) ? 0 : 125);
    param.inputRegisterCount = 10;
    param.discreteInputCount = static_cast<std::uint16_t>(layout);
    // An exact copy, so that a read past the frame is a read past the allocation.
    const std::vector<std::uint8_t> frame(data + 1, data + size);
    for (bool tcp : {true, false}) {
        utils::ModbusReuqest request;
        const std::uint8_t *bytes = frame.empty() ? nullptr : frame.data();
        const unsigned char code = utils::ModbusDecode::check(bytes, frame.size(), tcp, param, request);
        if (code == 0 && request.function >= 1 && request.function <= 6) {
            const bool coils = request.function == 1 || request.function == 5;
            const bool holding = request.function == 3 || request.function == 6;
            const int start = coils ? param.coilStart : holding ? param.holdingRegisterStart
                              : request.function == 2 ? param.discreteInputStart
                                                      : param.inputRegisterStart;
            const int count = coils ? param.coilCount : holding ? param.holdingRegisterCount
                              : request.function == 2 ? param.discreteInputCount
                                                      : param.inputRegisterCount;
            if (request.address < start || request.address + request.count > start + count)
                std::abort();
        }
        if (code == 0 && request.isBroadcastRequest() && request.function >= 1 && request.function <= 16 &&
            request.function != 9 && request.function != 10 && request.function != 13 && request.function != 14)
            std::abort();
    }
    return 0;
}
