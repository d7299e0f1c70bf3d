#pragma once

#include "UtilsExport.h"

#include <cstdint>

namespace utils {

// A decoded request: unit id (0 broadcast), function, first address and quantity in host order,
// and for the writes the value as sent.
class UTILS_API ModbusReuqest
{
public:
    union UTILS_API ModbusRquestValue
    {
        ModbusRquestValue();
        ModbusRquestValue(const ModbusRquestValue &other);
        ModbusRquestValue &operator=(const ModbusRquestValue &other);
        ModbusRquestValue &operator=(ModbusRquestValue &&other) noexcept;

        std::uint8_t bits[250];
        std::uint16_t registers[125];
    };

    ModbusReuqest();
    ModbusReuqest(const ModbusReuqest &other);
    ModbusReuqest &operator=(const ModbusReuqest &other);
    ModbusReuqest &operator=(ModbusReuqest &&other) noexcept;

    bool isBroadcastRequest() const;

    std::uint8_t slave;
    std::uint8_t function;
    std::uint16_t address;
    std::uint16_t count;
    ModbusRquestValue value;
};

} // namespace utils
