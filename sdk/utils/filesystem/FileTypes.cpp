#include "filesystem/FileTypes.h"

#include "filesystem/FilterPattern.h"
#include "filesystem/Path.h"

bool FileTypes::match(const utils::path &p) const
{
    const std::string name = p.getFileNameA();
    for (const FileExtension &entry : *this) {
        if (utils::filterpattern::matchesAny(name, utils::filterpattern::split(entry.patterns)))
            return true;
    }
    return false;
}

std::string FileTypes::getFilterString()
{
    std::string out;
    for (const FileExtension &entry : *this) {
        if (!out.empty() && out.back() != ';')
            out += ';';
        out += entry.patterns;
    }
    if (!out.empty() && out.back() == ';')
        out.pop_back();
    return out;
}

// Whole patterns only: cutting text out of the joined list would also cut inside longer
// patterns (*.b out of *.bmp) and leave empty patterns behind, which match every file.
std::string FileTypes::getFilterString(const std::string &excluded)
{
    const std::string full = getFilterString();
    std::vector<std::string> patterns;
    std::size_t start = 0;
    while (start <= full.size() && !full.empty()) {
        const std::size_t end = full.find(';', start);
        patterns.push_back(full.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    start = 0;
    while (start < excluded.size()) {
        std::size_t end = excluded.find(';', start);
        if (end == std::string::npos)
            end = excluded.size();
        const std::string piece = excluded.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        for (auto it = patterns.begin(); it != patterns.end(); ++it) {
            if (*it == piece) {
                patterns.erase(it);
                break;
            }
        }
    }
    std::string out;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (i)
            out += ';';
        out += patterns[i];
    }
    return out;
}
