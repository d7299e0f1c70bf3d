#pragma once

#include "debug/SdkError.h"

#include <string>

namespace utils {

// The single-instance lock: an exclusive flock on "<name>.lock" in the runtime folder. The
// kernel drops it with its holder, so a crashed process never refuses later starts.
class InstanceLock
{
public:
    // The lock file of a name; the name is reduced to letters, digits, '-', '_' and '.' so it
    // never leaves the folder.
    static std::string lockPath(const std::string &name);

    // 0x240000 when the name is held, in this process or another, or the file cannot be made;
    // on success the lock held before (if any) is released.
    SdkError acquire(const std::string &name);
    void release();

private:
    int m_fd = -1;
};

} // namespace utils
