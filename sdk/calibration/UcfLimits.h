#pragma once

#include <cstddef>
#include <cstdint>

// Calibration files come from users: these caps keep a hostile or corrupt one from making
// the reader allocate or loop without bound. Real files hold a few grids of at most 65 × 65.
namespace mvkcal {

constexpr std::size_t kMaxUcfBytes = 32u * 1024u * 1024u;
constexpr std::size_t kMaxUcfLines = 1000000;
constexpr int kMaxGrids = 64;
constexpr int kMaxGridSize = 1025;
constexpr int kMaxLineEntries = 100;
// Beyond it (resolution + 1) and resolution squared stop being exact in the models.
constexpr std::int32_t kMaxResolution = 1 << 24;

} // namespace mvkcal
