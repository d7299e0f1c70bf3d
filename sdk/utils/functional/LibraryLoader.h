#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "thread/SharedMutex.h"

#include <map>
#include <memory>
#include <string>

namespace utils {

class path;

// A dynamic library loaded by path, with its looked-up symbols remembered (missing ones too).
// The static forms share one loader per path text for the whole process; a registered loader
// stays loaded until the library leaves the process.
class UTILS_API LibraryLoader
{
public:
    LibraryLoader();
    // The outcome shows in isOpen().
    explicit LibraryLoader(const path &file);
    // One owner for the handle and the cache.
    LibraryLoader(const LibraryLoader &) = delete;
    LibraryLoader &operator=(const LibraryLoader &) = delete;
    ~LibraryLoader();

    // 0x230003 when nothing is at the path, 0x230005 when it does not load; closes first.
    SdkError open(const path &file);
    bool isOpen() const;
    // Null when nothing is loaded (logged) or the library lacks the name (not logged).
    void *getFuncAddress(const char *name) const;
    void close();

    static std::shared_ptr<LibraryLoader> loadLibrary(const path &file, SdkError &err);
    static void *getFuncAddress(const path &file, const char *name, SdkError &err);

private:
    void *m_handle;
    mutable SharedMutex m_lock;
    std::unique_ptr<std::map<std::string, void *>> m_symbols;
};

} // namespace utils
