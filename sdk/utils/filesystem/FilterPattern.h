#pragma once

// The ';'-separated suffix patterns that path listings and file types share.
#include <string>
#include <vector>

namespace utils {
namespace filterpattern {

// The patterns in order, each without its leading '*'. Two ';' in a row or a leading ';' give
// an empty pattern (it matches everything); a trailing ';' adds none.
std::vector<std::string> split(std::string filter);
// Whether the text ends with the pattern, ignoring ASCII case.
bool matches(const std::string &text, const std::string &pattern);
bool matchesAny(const std::string &text, const std::vector<std::string> &patterns);

} // namespace filterpattern
} // namespace utils
