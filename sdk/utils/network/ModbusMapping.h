#pragma once

#include "UtilsExport.h"

#include <cstdint>

class ModbusParam;

namespace utils {

// The open slave's tables as the request handler sees them; element 0 of each is the table's
// start address. Also the packing helpers for bits and floats in registers.
class UTILS_API ModbusMapping
{
public:
    ModbusMapping();

    // dest[index + i] = bit i of value, least significant first.
    static void setBits(unsigned char *dest, unsigned char index, unsigned char value);
    static void setBits(unsigned char *dest, unsigned char index, unsigned short count, const unsigned char *src);
    // src[index] to src[index + n - 1] packed into one byte, n = count but at most 8.
    static unsigned char getBit(const unsigned char *src, unsigned char index, unsigned short count);

    // Two registers in the named wire order of the four bytes, A the most significant.
    static float getFloat(const unsigned short *src);
    static void setFloat(float value, unsigned short *dest);
    static float getFloatABCD(const unsigned short *src);
    static float getFloatDCBA(const unsigned short *src);
    static float getFloatBADC(const unsigned short *src);
    static float getFloatCDAB(const unsigned short *src);
    static void setFloatABCD(float value, unsigned short *dest);
    static void setFloatDCBA(float value, unsigned short *dest);
    static void setFloatBADC(float value, unsigned short *dest);
    static void setFloatCDAB(float value, unsigned short *dest);

    ModbusParam *slaveParam;
    std::uint8_t *coils;
    std::uint8_t *discreteInputs;
    std::uint16_t *holdingRegisters;
    std::uint16_t *inputRegisters;
};

} // namespace utils
