#pragma once

#include "UtilsExport.h"

#include <cstdint>

// The root key and the rights of RegitryHelper::open.
enum RegitryRoot : std::uint8_t {
    RegitryRoot_LocalMachine = 0,
    RegitryRoot_CurrentUser = 1,
};

enum RegitryAccessType : std::uint8_t {
    RegitryAccessType_Read = 0,
    RegitryAccessType_Write = 1,
    RegitryAccessType_Execute = 2, // the same rights as Read
    RegitryAccessType_AllAccess = 3,
};

// One subkey as an enumeration reports it.
struct UTILS_API RegitryItem
{
    static const std::uint64_t g_maxLen;

    RegitryItem();
    explicit RegitryItem(std::uint64_t userValue);

    std::uint64_t userValue;
    std::uint8_t type;
    wchar_t name[255];
    // The enumeration stores the buffer size here, not the name's length.
    std::uint64_t nameLength;
};
