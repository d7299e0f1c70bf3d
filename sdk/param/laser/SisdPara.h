#pragma once

#include <cstdint>

// Settings that the second board protocol sends unchanged: three values big-endian, then flag
// as bit 0 of the next byte. They have no stored form.
struct DASISDPara
{
    std::uint16_t value0 = 0;
    std::uint16_t value1 = 0;
    std::uint16_t value2 = 0;
    bool flag = true;
};

struct PowerSISDPara
{
    std::uint16_t value0 = 0;
    std::uint16_t value1 = 0;
    std::uint16_t value2 = 0;
    bool flag = true;
};

struct PWMSISDPara
{
    std::uint32_t value0 = 0;
    std::uint32_t value1 = 0;
    std::uint32_t value2 = 0;
    bool flag = true;
};

static_assert(sizeof(DASISDPara) == 8 && sizeof(PowerSISDPara) == 8 && sizeof(PWMSISDPara) == 16,
              "the executor sends these records by member");
