#pragma once

#include <string>

namespace utils {

struct Version;

namespace _impl {

// PRETTY_NAME of an os-release text, unquoted; empty when it has none.
std::string prettyNameFromOsRelease(const std::string &text);
// The Windows names of processor architectures, found from a uname machine text.
std::string architectureName(const std::string &machine);
// "<name>, <major>.<minor>.<build>, <architecture> based"; "Unrecognized System" without a name.
std::string systemProductText(const std::string &prettyName, const Version &version, const std::string &machine);

} // namespace _impl
} // namespace utils
