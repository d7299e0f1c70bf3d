#include "thread/SharedMutex.h"

#include "thread/Thread.h"

#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace utils {

struct SharedMutex::State
{
    std::uint32_t uSharedCount = 0;
    bool bExclusive = false;
    bool bUpgrade = false;
    bool bExclusiveWaitingBlocked = false;
    std::mutex stateMutex;
    std::condition_variable sharedGate;
    std::condition_variable exclusiveGate;
    std::condition_variable upgradeGate;

    void assertFree() const
    {
        assert(!bExclusive);
        assert(!bUpgrade);
        assert(uSharedCount == 0);
    }
    void assertExclusive() const
    {
        assert(bExclusive);
        assert(uSharedCount == 0);
        assert(!bUpgrade);
    }
    void assertShared() const
    {
        assert(!bExclusive);
        assert(uSharedCount>0);
    }
    void assertUpgrade() const
    {
        assert(!bExclusive);
        assert(bUpgrade);
        assert(uSharedCount>0);
    }
};

SharedMutex::SharedMutex()
    : m_state(new State)
{
}

SharedMutex::SharedMutex(const SharedMutex &)
    : SharedMutex()
{
}

SharedMutex::SharedMutex(SharedMutex &&other) noexcept
    : m_state(other.m_state)
{
    other.m_state = nullptr;
}

SharedMutex &SharedMutex::operator=(const SharedMutex &)
{
    return *this;
}

SharedMutex &SharedMutex::operator=(SharedMutex &&other) noexcept
{
    if (this != &other) {
        delete m_state;
        m_state = other.m_state;
        other.m_state = nullptr;
    }
    return *this;
}

SharedMutex::~SharedMutex()
{
    delete m_state;
}

void SharedMutex::releaseWaiters()
{
    m_state->exclusiveGate.notify_one();
    m_state->sharedGate.notify_all();
}

void SharedMutex::lockShared()
{
    // A stop request never ends a wait for the lock.
    UnstoppableGuard unstoppable;
    State &s = *m_state;
    std::unique_lock<std::mutex> guard(s.stateMutex);
    s.sharedGate.wait(guard, [&s] { return !s.bExclusive && !s.bExclusiveWaitingBlocked; });
    ++s.uSharedCount;
}

bool SharedMutex::tryLockShared()
{
    State &s = *m_state;
    std::lock_guard<std::mutex> guard(s.stateMutex);
    if (s.bExclusive || s.bExclusiveWaitingBlocked)
        return false;
    ++s.uSharedCount;
    return true;
}

void SharedMutex::unlockShared()
{
    State &s = *m_state;
    std::lock_guard<std::mutex> guard(s.stateMutex);
    s.assertShared();
    if (--s.uSharedCount > 0)
        return;
    if (s.bUpgrade) {
        // Hand the lock straight to the upgrader waiting to become exclusive.
        s.bUpgrade = false;
        s.bExclusive = true;
        s.upgradeGate.notify_one();
    } else {
        s.bExclusiveWaitingBlocked = false;
    }
    releaseWaiters();
}

void SharedMutex::lock()
{
    UnstoppableGuard unstoppable;
    State &s = *m_state;
    std::unique_lock<std::mutex> guard(s.stateMutex);
    s.bExclusiveWaitingBlocked = true;
    s.exclusiveGate.wait(guard, [&s] { return s.uSharedCount == 0 && !s.bExclusive; });
    s.bExclusive = true;
}

bool SharedMutex::tryLock()
{
    State &s = *m_state;
    std::lock_guard<std::mutex> guard(s.stateMutex);
    if (s.uSharedCount != 0 || s.bExclusive)
        return false;
    s.bExclusive = true;
    return true;
}

void SharedMutex::unlock()
{
    State &s = *m_state;
    std::lock_guard<std::mutex> guard(s.stateMutex);
    s.assertExclusive();
    s.bExclusive = false;
    s.bExclusiveWaitingBlocked = false;
    s.assertFree();
    releaseWaiters();
}

void SharedMutex::lockUpgrade()
{
    UnstoppableGuard unstoppable;
    State &s = *m_state;
    std::unique_lock<std::mutex> guard(s.stateMutex);
    s.sharedGate.wait(guard, [&s] { return !s.bExclusive && !s.bExclusiveWaitingBlocked && !s.bUpgrade; });
    ++s.uSharedCount;
    s.bUpgrade = true;
}

bool SharedMutex::tryLockUpgrade()
{
    State &s = *m_state;
    std::lock_guard<std::mutex> guard(s.stateMutex);
    if (s.bExclusive || s.bExclusiveWaitingBlocked || s.bUpgrade)
        return false;
    ++s.uSharedCount;
    s.bUpgrade = true;
    s.assertUpgrade();
    return true;
}

void SharedMutex::unlockUpgrade()
{
    State &s = *m_state;
    std::lock_guard<std::mutex> guard(s.stateMutex);
    s.bUpgrade = false;
    --s.uSharedCount;
    if (s.uSharedCount > 0) {
        s.sharedGate.notify_all();
    } else {
        s.bExclusiveWaitingBlocked = false;
        releaseWaiters();
    }
}

void SharedMutex::unlockUpgradeAndLock()
{
    UnstoppableGuard unstoppable;
    State &s = *m_state;
    std::unique_lock<std::mutex> guard(s.stateMutex);
    s.assertUpgrade();
    --s.uSharedCount;
    s.upgradeGate.wait(guard, [&s] { return s.uSharedCount == 0; });
    s.bUpgrade = false;
    s.bExclusive = true;
    s.assertExclusive();
}

bool SharedMutex::tryUnlockUpgradeAndLock()
{
    State &s = *m_state;
    std::lock_guard<std::mutex> guard(s.stateMutex);
    s.assertUpgrade();
    if (s.bExclusive || s.bExclusiveWaitingBlocked || !s.bUpgrade || s.uSharedCount != 1)
        return false;
    s.uSharedCount = 0;
    s.bExclusive = true;
    s.bUpgrade = false;
    s.assertExclusive();
    return true;
}

void SharedMutex::unlockAndLockUpgrade()
{
    State &s = *m_state;
    std::lock_guard<std::mutex> guard(s.stateMutex);
    s.assertExclusive();
    s.bExclusive = false;
    s.bUpgrade = true;
    ++s.uSharedCount;
    s.bExclusiveWaitingBlocked = false;
    s.assertUpgrade();
    releaseWaiters();
}

void SharedMutex::unlockAndLockShared()
{
    State &s = *m_state;
    std::lock_guard<std::mutex> guard(s.stateMutex);
    s.assertExclusive();
    s.bExclusive = false;
    ++s.uSharedCount;
    s.bExclusiveWaitingBlocked = false;
    releaseWaiters();
}

void SharedMutex::unlockUpgradeAndLockShared()
{
    State &s = *m_state;
    std::lock_guard<std::mutex> guard(s.stateMutex);
    s.assertUpgrade();
    s.bUpgrade = false;
    s.bExclusiveWaitingBlocked = false;
    releaseWaiters();
}

} // namespace utils
