#pragma once

#include <cstdint>

namespace utils {

// How a stream file opens; the low byte picks the mode and the value is kept whole. The text
// forms act as the binary ones here: there is no run-time text mode, so lines end in LF.
enum FileMode : std::uint32_t {
    Read = 1,
    Write = 2,
    Append = 3,
    ReadText = 129,
    WriteText = 130,
    AppendText = 131,
};

// The origin of a seek; any other value counts as Begin.
enum FilePosition : std::uint32_t {
    Begin = 0,
    Current = 1,
    End = 2,
};

} // namespace utils
