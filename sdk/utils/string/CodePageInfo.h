#pragma once

#include "UtilsExport.h"

#include <cstdint>
#include <string>

namespace utils {
namespace codec {

// One entry of the system's code-page list.
struct UTILS_API CodePageInfo
{
    CodePageInfo();
    CodePageInfo(const CodePageInfo &other);
    CodePageInfo(CodePageInfo &&other) noexcept;
    CodePageInfo &operator=(const CodePageInfo &other);
    CodePageInfo &operator=(CodePageInfo &&other) noexcept;
    ~CodePageInfo();

    std::uint32_t codePage;
    std::string name; // UTF-8
};

} // namespace codec
} // namespace utils
