#pragma once

#include "debug/EnumFlags.h"

#include <cstdint>

namespace utils {

// The kind of a file-system entry, as flag bits; a missing path is Other.
enum class FilePathType : std::uint8_t {
    File = 1,
    Folder = 2,
    Link = 4,
    Other = 8,
};

} // namespace utils

inline constexpr EnumFlags<utils::FilePathType> operator|(utils::FilePathType a, utils::FilePathType b)
{
    return EnumFlags<utils::FilePathType>(a) | EnumFlags<utils::FilePathType>(b);
}
