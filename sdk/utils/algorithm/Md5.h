#pragma once

#include "UtilsExport.h"

#include <cstddef>
#include <string>

namespace utils {
namespace algorithm {
namespace md5 {

// The MD5 digest as 32 upper-case hexadecimal digits; empty for a null buffer or 0 bytes.
UTILS_API std::string md5String(const char *data, std::size_t length);
UTILS_API std::string md5String(const std::string &text);
// The digest of the whole file (UTF-8 path), read through a mapping; empty for a null path or
// a file that cannot be mapped, an empty one included.
UTILS_API std::string md5File(char *path);

} // namespace md5
} // namespace algorithm
} // namespace utils
