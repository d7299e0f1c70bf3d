#pragma once

// Field helpers of board protocol 1, shared by its command builders.
#include "FieldValue.h"
#include "QrxCmd.h"

#include <algorithm>
#include <cstdint>

namespace wire7 {

// The port masks and levels, the mark input, offline values and the heartbeat counter.
inline void putLowFirst(QrxCmd &cmd, long position, std::uint32_t value, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        cmd.setField(position + i, (value >> (8 * i)) & 0xFFu, 1);
}

inline std::uint32_t readBig32(const std::uint8_t *p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

inline std::uint16_t readLow16(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// A computed value for a 24-bit field: limited to the field rather than wrapped.
inline std::uint32_t field24(double value, bool round = true)
{
    return std::min(fieldValue<std::uint32_t>(value, round), 0xFFFFFFu);
}

// A signed 16-bit field, limited to its range and sent as two's complement.
inline std::uint16_t signed16(double value, bool round)
{
    return static_cast<std::uint16_t>(fieldValue<std::int16_t>(value, round));
}

// A product for a 32-bit field that saturates instead of wrapping to a short time.
inline std::uint32_t times(std::uint32_t value, std::uint32_t factor)
{
    const std::uint64_t product = static_cast<std::uint64_t>(value) * factor;
    return product > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(product);
}

// The board's byte of axis bits starts at bit 2: axes 6 and up, and negative ids, have no bit.
inline std::uint8_t axisBit(int axisId)
{
    return axisId >= 0 && axisId < 6 ? static_cast<std::uint8_t>(1u << (axisId + 2)) : 0;
}

// The 32 ports of a mask; a port outside it has no bit.
inline std::uint32_t portBit(std::uint32_t port)
{
    return port < 32 ? 1u << port : 0u;
}

// Pulses per millimetre, divided in single precision as the board's firmware does.
template <typename Setting>
double pulsesPerMm(const Setting &s)
{
    return static_cast<double>(static_cast<float>(s.pitchPulse) / s.screwPitch);
}

} // namespace wire7
