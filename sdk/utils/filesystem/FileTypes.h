#pragma once

#include "UtilsExport.h"
#include "filesystem/FileExtension.h"

#include <string>
#include <vector>

namespace utils {
class path;
}

// File-name patterns by entry, in the order given; the combined list is the form that
// utils::path::getChildrenPaths takes.
class UTILS_API FileTypes : public std::vector<FileExtension>
{
public:
    using std::vector<FileExtension>::vector;
    FileTypes() = default;
    FileTypes(const FileTypes &other) = default;
    FileTypes(FileTypes &&other) noexcept = default;
    FileTypes &operator=(const FileTypes &other) = default;
    FileTypes &operator=(FileTypes &&other) noexcept = default;
    ~FileTypes() = default;

    // Whether the file name matches a pattern of any entry.
    bool match(const utils::path &p) const;
    std::string getFilterString();
    // Less every whole pattern named in excluded (';'-separated), each once, exact case.
    std::string getFilterString(const std::string &excluded);
};
