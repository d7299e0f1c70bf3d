#pragma once

#include "UtilsExport.h"

#include <mutex>

namespace utils {

// A recursive lock behind one pointer, so its layout stays fixed for callers; a copy is a new,
// unlocked mutex.
class UTILS_API Mutex
{
public:
    Mutex();
    Mutex(const Mutex &other);
    Mutex(Mutex &&other) noexcept;
    Mutex &operator=(const Mutex &other);
    Mutex &operator=(Mutex &&other) noexcept;
    ~Mutex();

    void lock();
    bool tryLock();
    void unlock();

private:
    std::recursive_mutex *m_mutex;
};

} // namespace utils
