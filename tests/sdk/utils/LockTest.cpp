#include "Sequencing.h"

#include "thread/Mutex.h"
#include "thread/SharedMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

bool tryLockElsewhere(utils::Mutex &mutex)
{
    return std::async(std::launch::async, [&mutex] {
               const bool got = mutex.tryLock();
               if (got)
                   mutex.unlock();
               return got;
           })
        .get();
}

// True when a writer waits: then no new reader is admitted.
bool writerWaiting(utils::SharedMutex &lock)
{
    if (lock.tryLockShared()) {
        lock.unlockShared();
        return false;
    }
    return true;
}

} // namespace

TEST(MutexTest, RecursiveOwnerMustUnlockAsOftenAsItLocked)
{
    utils::Mutex mutex;
    mutex.lock();
    EXPECT_TRUE(mutex.tryLock());
    EXPECT_FALSE(tryLockElsewhere(mutex));
    mutex.unlock();
    EXPECT_FALSE(tryLockElsewhere(mutex));
    mutex.unlock();
    EXPECT_TRUE(tryLockElsewhere(mutex));
}

TEST(MutexTest, CopiesAndAssignmentShareNoLockState)
{
    utils::Mutex held;
    held.lock();
    utils::Mutex copy(held);
    EXPECT_TRUE(tryLockElsewhere(copy));

    utils::Mutex target;
    target = held;
    EXPECT_TRUE(tryLockElsewhere(target));
    EXPECT_FALSE(tryLockElsewhere(held));

    utils::Mutex moved(std::move(target));
    EXPECT_TRUE(tryLockElsewhere(moved));
    held.unlock();
}

TEST(SharedMutexTest, ReadersKeepTheWriterOutAndAWaitingWriterKeepsNewcomersOut)
{
    utils::SharedMutex lock;
    lock.lockShared();
    lock.lockShared();
    EXPECT_FALSE(lock.tryLock());
    // tryLock never marks a writer as waiting.
    EXPECT_TRUE(lock.tryLockUpgrade());
    lock.unlockUpgrade();

    std::atomic<bool> written{false};
    std::thread writer([&] {
        lock.lock();
        written = true;
        lock.unlock();
    });
    ASSERT_TRUE(waitUntil([&] { return writerWaiting(lock); }));
    EXPECT_FALSE(lock.tryLockShared());
    EXPECT_FALSE(lock.tryLockUpgrade());
    EXPECT_FALSE(written);
    lock.unlockShared();
    EXPECT_FALSE(written);
    lock.unlockShared();
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();
}

TEST(SharedMutexTest, UpgradeOwnerTurnsExclusiveOnlyWhenAlone)
{
    utils::SharedMutex lock;
    lock.lockUpgrade();
    lock.lockShared();
    EXPECT_FALSE(lock.tryLockUpgrade());
    EXPECT_FALSE(lock.tryUnlockUpgradeAndLock());
    lock.unlockShared();
    EXPECT_TRUE(lock.tryUnlockUpgradeAndLock());
    EXPECT_FALSE(lock.tryLockShared());
    lock.unlockAndLockUpgrade();
    EXPECT_TRUE(lock.tryLockShared());
    lock.unlockShared();
    lock.unlockUpgradeAndLockShared();
    EXPECT_TRUE(lock.tryLockUpgrade());
    lock.unlockUpgrade();
    lock.unlockShared();
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();
}

TEST(SharedMutexTest, UpgradeWaitsForTheReadersAndGoesAheadOfAWaitingWriter)
{
    utils::SharedMutex lock;
    TestLatch readersIn(2);
    std::promise<void> releaseFirst, releaseSecond;
    auto reader = [&](std::future<void> release) {
        lock.lockShared();
        readersIn.countDown();
        release.wait();
        lock.unlockShared();
    };
    std::thread first(reader, releaseFirst.get_future());
    std::thread second(reader, releaseSecond.get_future());
    ASSERT_TRUE(readersIn.wait());

    TestLatch upgradeHeld(1);
    std::promise<void> goUpgrade, finishExclusive;
    std::promise<void> upgraded;
    std::future<void> upgradedSeen = upgraded.get_future();
    std::atomic<bool> writerIn{false};
    std::thread upgrader([&] {
        lock.lockUpgrade();
        upgradeHeld.countDown();
        goUpgrade.get_future().wait();
        lock.unlockUpgradeAndLock();
        upgraded.set_value();
        finishExclusive.get_future().wait();
        EXPECT_FALSE(writerIn);
        lock.unlock();
    });
    ASSERT_TRUE(upgradeHeld.wait());
    std::thread writer([&] {
        lock.lock();
        writerIn = true;
        lock.unlock();
    });
    ASSERT_TRUE(waitUntil([&] { return writerWaiting(lock); }));

    goUpgrade.set_value();
    releaseFirst.set_value();
    first.join();
    EXPECT_NE(upgradedSeen.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    releaseSecond.set_value();
    second.join();
    ASSERT_EQ(upgradedSeen.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(writerIn);
    finishExclusive.set_value();
    upgrader.join();
    writer.join();
    EXPECT_TRUE(writerIn);
}

TEST(SharedMutexTest, DowngradeLetsWaitingReadersIn)
{
    utils::SharedMutex lock;
    lock.lock();
    std::promise<void> readerIn;
    std::future<void> readerSeen = readerIn.get_future();
    std::promise<void> leave;
    std::thread reader([&] {
        lock.lockShared();
        readerIn.set_value();
        leave.get_future().wait();
        lock.unlockShared();
    });
    lock.unlockAndLockShared();
    ASSERT_EQ(readerSeen.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(lock.tryLock());
    leave.set_value();
    reader.join();
    EXPECT_FALSE(lock.tryLock());
    lock.unlockShared();
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();
}

TEST(SharedMutexTest, CopyIsFreeWhateverTheSource)
{
    utils::SharedMutex lock;
    lock.lock();
    utils::SharedMutex copy(lock);
    EXPECT_TRUE(copy.tryLock());
    copy.unlock();
    utils::SharedMutex assigned;
    assigned.lockShared();
    assigned = lock;
    // Assignment changes nothing: the reader is still in.
    EXPECT_FALSE(assigned.tryLock());
    assigned.unlockShared();
    lock.unlock();
}
