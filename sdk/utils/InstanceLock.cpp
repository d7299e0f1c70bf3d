/*
 * Turns a name into a lock file path and holds an exclusive lock through one open descriptor.
 */
#include "InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace utils {

std::string InstanceLock::lockPath(const std::string &name)
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string path = runtime && *runtime ? runtime : "/tmp";
    path += '/';
    for (const char c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_' || c == '.';
        // "my app/1" becomes "my_app_1".
        path += kept ? c : '_';
    }
    path += ".lock";
    return path;
}

SdkError InstanceLock::acquire(const std::string &name)
{
    const std::string path = lockPath(name);
    // O_CLOEXEC keeps programs started by exec from inheriting the lock; O_NOFOLLOW refuses a
    // symbolic link as the file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return SdkError_AlreadyExists;
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked < 0 && errno == EINTR);
    if (locked < 0) {
        ::close(fd);
        return SdkError_AlreadyExists;
    }
    // The old lock goes only once the new one is held, so a failed call keeps it.
    release();
    m_fd = fd;
    return SdkError_Ok;
}

void InstanceLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace utils
