#include "ModbusReuqest.h"

#include <cstring>

namespace utils {

static_assert(sizeof(ModbusReuqest) == 256, "a request is 256 bytes");

ModbusReuqest::ModbusRquestValue::ModbusRquestValue()
{
    std::memset(bits, 0, sizeof bits);
}

ModbusReuqest::ModbusRquestValue::ModbusRquestValue(const ModbusRquestValue &other)
{
    std::memcpy(bits, other.bits, sizeof bits);
}

ModbusReuqest::ModbusRquestValue &ModbusReuqest::ModbusRquestValue::operator=(const ModbusRquestValue &other)
{
    std::memmove(bits, other.bits, sizeof bits);
    return *this;
}

ModbusReuqest::ModbusRquestValue &ModbusReuqest::ModbusRquestValue::operator=(ModbusRquestValue &&other) noexcept
{
    std::memmove(bits, other.bits, sizeof bits);
    return *this;
}

ModbusReuqest::ModbusReuqest() : slave(0), function(0), address(0), count(0) {}

ModbusReuqest::ModbusReuqest(const ModbusReuqest &other) = default;

ModbusReuqest &ModbusReuqest::operator=(const ModbusReuqest &other) = default;

ModbusReuqest &ModbusReuqest::operator=(ModbusReuqest &&other) noexcept = default;

bool ModbusReuqest::isBroadcastRequest() const
{
    return slave == 0;
}

} // namespace utils
