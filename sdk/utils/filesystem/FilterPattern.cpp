#include "filesystem/FilterPattern.h"

namespace utils {
namespace filterpattern {

std::vector<std::string> split(std::string filter)
{
    std::vector<std::string> patterns;
    if (!filter.empty() && filter.back() == ';')
        filter.pop_back();
    if (filter.empty())
        return patterns;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = filter.find(';', start);
        std::string pattern = filter.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t first = pattern.find_first_not_of('*');
        pattern.erase(0, first == std::string::npos ? pattern.size() : first);
        patterns.push_back(std::move(pattern));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return patterns;
}

bool matches(const std::string &text, const std::string &pattern)
{
    if (pattern.size() > text.size())
        return false;
    const std::size_t start = text.size() - pattern.size();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(text[start + i]);
        unsigned char b = static_cast<unsigned char>(pattern[i]);
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

bool matchesAny(const std::string &text, const std::vector<std::string> &patterns)
{
    for (const std::string &pattern : patterns) {
        if (matches(text, pattern))
            return true;
    }
    return false;
}

} // namespace filterpattern
} // namespace utils
