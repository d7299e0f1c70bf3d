#include "system/OsRelease.h"

#include "string/StringUtils.h"
#include "string/Version.h"

#include <sstream>

namespace {

// A shell-style value: double quotes with backslash escapes, single quotes literal, or bare.
std::string unquotedOsReleaseValue(const std::string &raw)
{
    if (raw.empty())
        return raw;
    const char quote = raw[0];
    if (quote != '"' && quote != '\'')
        return raw;
    std::string value;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == quote)
            break;
        if (quote == '"' && c == '\\' && i + 1 < raw.size()) {
            value += raw[++i];
            continue;
        }
        value += c;
    }
    return value;
}

} // namespace

namespace utils {
namespace _impl {

std::string prettyNameFromOsRelease(const std::string &text)
{
    static const std::string key = "PRETTY_NAME=";
    std::istringstream lines(text);
    std::string line;
    std::string name;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, key.size(), key) == 0)
            name = unquotedOsReleaseValue(line.substr(key.size())); // the last assignment wins
    }
    return name;
}

std::string architectureName(const std::string &machine)
{
    struct Name
    {
        const char *machine;
        bool prefix;
        const char *name;
    };
    static const Name names[] = {
        {"x86_64", false, "x64"},    {"amd64", false, "x64"},   {"aarch64", false, "ARM x64"},
        {"arm64", false, "ARM x64"}, {"i386", false, "x86"},    {"i486", false, "x86"},
        {"i586", false, "x86"},      {"i686", false, "x86"},    {"ia64", false, "IA x64"},
        {"alpha", false, "Alpha"},   {"arm", true, "ARM"},      {"mips", true, "MIPS"},
    };
    for (const Name &n : names) {
        const std::string m = n.machine;
        if (n.prefix ? machine.compare(0, m.size(), m) == 0 : machine == m)
            return n.name;
    }
    return utils::format("Unknown Architecture: %s", machine.c_str());
}

std::string systemProductText(const std::string &prettyName, const Version &version, const std::string &machine)
{
    const std::string name = prettyName.empty() ? std::string("Unrecognized System") : prettyName;
    return utils::format("%s, %d.%d.%d, %s based", name.c_str(), version.major, version.minor, version.build,
                         architectureName(machine).c_str());
}

} // namespace _impl
} // namespace utils
