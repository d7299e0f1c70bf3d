#include "ModbusMapping.h"

#include <algorithm>
#include <cstring>

namespace utils {

namespace {

std::uint32_t modbusFloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float modbusBitsFloat(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The four bytes A (most significant) to D of a float's bit pattern.
struct ModbusFloatBytes
{
    unsigned a, b, c, d;
    explicit ModbusFloatBytes(float value)
    {
        const std::uint32_t bits = modbusFloatBits(value);
        a = bits >> 24;
        b = (bits >> 16) & 0xFF;
        c = (bits >> 8) & 0xFF;
        d = bits & 0xFF;
    }
    ModbusFloatBytes(unsigned a_, unsigned b_, unsigned c_, unsigned d_) : a(a_), b(b_), c(c_), d(d_) {}
    float value() const { return modbusBitsFloat((a << 24) | (b << 16) | (c << 8) | d); }
};

unsigned short modbusWord(unsigned high, unsigned low)
{
    return static_cast<unsigned short>((high << 8) | low);
}

} // namespace

ModbusMapping::ModbusMapping()
    : slaveParam(nullptr), coils(nullptr), discreteInputs(nullptr), holdingRegisters(nullptr), inputRegisters(nullptr)
{
}

void ModbusMapping::setBits(unsigned char *dest, unsigned char index, unsigned char value)
{
    for (int i = 0; i < 8; ++i)
        dest[index + i] = (value >> i) & 1;
}

void ModbusMapping::setBits(unsigned char *dest, unsigned char index, unsigned short count, const unsigned char *src)
{
    for (unsigned i = 0; i < count; ++i)
        dest[index + i] = (src[i / 8] >> (i % 8)) & 1;
}

unsigned char ModbusMapping::getBit(const unsigned char *src, unsigned char index, unsigned short count)
{
    const unsigned n = std::min<unsigned>(count, 8);
    unsigned value = 0;
    for (unsigned i = 0; i < n; ++i)
        value |= static_cast<unsigned>(src[index + i]) << i;
    return static_cast<unsigned char>(value);
}

float ModbusMapping::getFloat(const unsigned short *src)
{
    return getFloatCDAB(src);
}

void ModbusMapping::setFloat(float value, unsigned short *dest)
{
    setFloatCDAB(value, dest);
}

float ModbusMapping::getFloatABCD(const unsigned short *src)
{
    return ModbusFloatBytes(src[0] >> 8, src[0] & 0xFF, src[1] >> 8, src[1] & 0xFF).value();
}

float ModbusMapping::getFloatDCBA(const unsigned short *src)
{
    return ModbusFloatBytes(src[1] & 0xFF, src[1] >> 8, src[0] & 0xFF, src[0] >> 8).value();
}

float ModbusMapping::getFloatBADC(const unsigned short *src)
{
    return ModbusFloatBytes(src[0] & 0xFF, src[0] >> 8, src[1] & 0xFF, src[1] >> 8).value();
}

float ModbusMapping::getFloatCDAB(const unsigned short *src)
{
    return ModbusFloatBytes(src[1] >> 8, src[1] & 0xFF, src[0] >> 8, src[0] & 0xFF).value();
}

void ModbusMapping::setFloatABCD(float value, unsigned short *dest)
{
    const ModbusFloatBytes f(value);
    dest[0] = modbusWord(f.a, f.b);
    dest[1] = modbusWord(f.c, f.d);
}

void ModbusMapping::setFloatDCBA(float value, unsigned short *dest)
{
    const ModbusFloatBytes f(value);
    dest[0] = modbusWord(f.d, f.c);
    dest[1] = modbusWord(f.b, f.a);
}

void ModbusMapping::setFloatBADC(float value, unsigned short *dest)
{
    const ModbusFloatBytes f(value);
    dest[0] = modbusWord(f.b, f.a);
    dest[1] = modbusWord(f.d, f.c);
}

void ModbusMapping::setFloatCDAB(float value, unsigned short *dest)
{
    const ModbusFloatBytes f(value);
    dest[0] = modbusWord(f.c, f.d);
    dest[1] = modbusWord(f.a, f.b);
}

} // namespace utils
