#pragma once

#include "UtilsExport.h"

namespace utils {

// Reader/writer lock with one upgradable owner besides the readers. A waiting writer keeps new
// readers and upgraders out; an upgrade owner becomes exclusive ahead of waiting writers. Not
// recursive; a copy is a new, free lock.
class UTILS_API SharedMutex
{
public:
    SharedMutex();
    SharedMutex(const SharedMutex &other);
    SharedMutex(SharedMutex &&other) noexcept;
    SharedMutex &operator=(const SharedMutex &other);
    SharedMutex &operator=(SharedMutex &&other) noexcept;
    ~SharedMutex();

    void lockShared();
    bool tryLockShared();
    void unlockShared();

    void lock();
    bool tryLock();
    void unlock();

    void lockUpgrade();
    bool tryLockUpgrade();
    void unlockUpgrade();

    void unlockUpgradeAndLock();
    bool tryUnlockUpgradeAndLock();
    void unlockAndLockUpgrade();
    void unlockAndLockShared();
    void unlockUpgradeAndLockShared();

private:
    struct State;

    void releaseWaiters();

    State *m_state;
};

} // namespace utils
