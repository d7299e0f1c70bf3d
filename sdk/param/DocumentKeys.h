#pragma once

#include <cstddef>

namespace param {

constexpr std::size_t documentKeyLength = 16;

// The built-in key of that index (0 to 3), documentKeyLength bytes.
const char *documentKey(unsigned index);

} // namespace param
