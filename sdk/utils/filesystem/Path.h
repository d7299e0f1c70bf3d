#pragma once

#include "UtilsExport.h"
#include "debug/EnumFlags.h"
#include "filesystem/FilePathType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace utils {

class pathImpl;

// A file-system path. Narrow text is UTF-8 and kept exactly as given (nothing is normalised);
// wide text converts through the codec, and text that does not convert is the empty path. The
// default value is the running program's folder. Nothing here throws: failures are false, 0,
// empty texts or empty lists, with an error line where the operation says so.
class UTILS_API path
{
public:
    path();
    path(const char *text);
    path(const std::string &text);
    path(const wchar_t *text);
    path(const std::wstring &text);
    path(const path &other);
    path(path &&other) noexcept;
    // Takes ownership of the object.
    explicit path(pathImpl *impl);
    ~path();

    static path currentFolder();
    static path fromPath(const std::string &text);
    static path fromPath(const std::wstring &text);

    // A source without text leaves the target as it was.
    path &operator=(const path &other);
    path &operator=(path &&other) noexcept;

    void setPath(const std::string &text);
    void setPath(const std::wstring &text);

    std::string getPathA() const;
    std::wstring getPathW() const;
    std::wstring getPath() const;
    std::string getFileNameA() const;
    std::wstring getFileNameW() const;
    std::wstring getFileName() const;
    // With its dot, lower-cased; empty when there is none.
    std::string getExtensionA() const;
    std::wstring getExtensionW() const;
    std::wstring getExtension() const;
    // The name of the folder that holds the entry, not its full path.
    std::string getDirNameA() const;
    std::wstring getDirNameW() const;
    std::wstring getDirName() const;
    std::string parentPathA() const;
    std::wstring parentPathW() const;
    std::wstring parentPath() const;
    path parent() const;
    // Appends the text as one more element, with '/' between; the text is never interpreted.
    path join(const std::string &text) const;
    path join(const std::wstring &text) const;
    bool empty() const;
    const void *getImpl() const;

    // Never logs.
    bool isExist() const;
    static bool isExist(const std::string &text);
    static bool isExist(const std::wstring &text);
    // These log one error line when the status query fails, a missing path included.
    bool isFile() const;
    static bool isFile(const std::string &text);
    static bool isFile(const std::wstring &text);
    bool isFolder() const;
    static bool isFolder(const std::string &text);
    static bool isFolder(const std::wstring &text);
    bool isLink() const;
    static bool isLink(const std::string &text);
    static bool isLink(const std::wstring &text);
    bool isReadable() const;
    static bool isReadable(const std::string &text);
    static bool isReadable(const std::wstring &text);
    bool isWritable() const;
    static bool isWritable(const std::string &text);
    static bool isWritable(const std::wstring &text);
    // 0 on failure, logged.
    std::uint64_t fileSize() const;
    // Measures the given path, not this one; 0 on failure, not logged.
    std::uint64_t fileSize(const std::string &text) const;
    std::uint64_t fileSize(const std::wstring &text) const;
    FilePathType type() const;

    // True when a folder was made; false without a line when it was there already.
    bool mkdir();
    // Creates a missing file empty; an existing file keeps its content.
    bool touch();
    // True when something was removed; false without a line when nothing was there.
    bool rm();
    // Renames the entry within its folder, replacing a file of that name; this object keeps
    // its text.
    bool rename(const std::string &name);
    bool rename(const std::wstring &name);
    // Replaces an existing file at the target; across file systems the entry is copied, then
    // removed.
    static bool move(const path &from, const path &to);
    path &replaceFilename(const std::string &name);
    path &replaceFilename(const std::wstring &name);

    // The folder's direct entries whose kind is in the set.
    std::vector<path> getChildrenPaths(EnumFlags<FilePathType> kinds) const;
    // The folder's direct entries whose text ends with one of the ';'-separated patterns
    // (leading '*' dropped, ASCII case ignored, an empty pattern matches all); each entry
    // once.
    std::vector<path> getChildrenPaths(const std::string &filter) const;

    // Exact text comparison: names are case-sensitive here.
    bool operator==(const path &other) const;
    bool operator!=(const path &other) const;
    bool operator<(const path &other) const;
    bool operator<=(const path &other) const;
    bool operator>(const path &other) const;
    bool operator>=(const path &other) const;

private:
    pathImpl *m_impl;
};

} // namespace utils
