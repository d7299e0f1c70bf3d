#pragma once

#include "thread/SharedMutex.h"

namespace utils {

// Shared ownership of a SharedMutex for one scope (inside the library).
class SharedMutexSharedHold
{
public:
    explicit SharedMutexSharedHold(SharedMutex &lock)
        : m_lock(lock)
    {
        m_lock.lockShared();
    }
    ~SharedMutexSharedHold() { m_lock.unlockShared(); }
    SharedMutexSharedHold(const SharedMutexSharedHold &) = delete;
    SharedMutexSharedHold &operator=(const SharedMutexSharedHold &) = delete;

private:
    SharedMutex &m_lock;
};

// Exclusive ownership of a SharedMutex for one scope.
class SharedMutexExclusiveHold
{
public:
    explicit SharedMutexExclusiveHold(SharedMutex &lock)
        : m_lock(lock)
    {
        m_lock.lock();
    }
    ~SharedMutexExclusiveHold() { m_lock.unlock(); }
    SharedMutexExclusiveHold(const SharedMutexExclusiveHold &) = delete;
    SharedMutexExclusiveHold &operator=(const SharedMutexExclusiveHold &) = delete;

private:
    SharedMutex &m_lock;
};

} // namespace utils
