#pragma once

#include "UtilsExport.h"

#include <cstdint>

// One value of a key as an enumeration reports it: its raw bytes whatever its type.
struct UTILS_API RegitryValue
{
    RegitryValue();
    explicit RegitryValue(std::uint64_t userValue);

    std::uint64_t userValue;
    // 0 none, 1 text, 2 expandable text, 3 binary, 4 32-bit, 5 32-bit big-endian, 6 link,
    // 7 text list, 8 64-bit, 9 other.
    std::uint8_t type;
    wchar_t name[255];
    std::uint64_t nameLength;
    wchar_t data[255];
    std::uint64_t dataLength;
};
