#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Takes the next float from a fuzzer's input; 0 once the input is used up.
inline float readFloat(const uint8_t *&data, size_t &size)
{
    float f = 0.0f;
    if (size >= sizeof f) {
        std::memcpy(&f, data, sizeof f);
        data += sizeof f;
        size -= sizeof f;
    }
    return f;
}
