#pragma once

#include "UtilsExport.h"
#include "thread/SharedMutex.h"
#include "thread/Thread.h"
#include "thread/ThreadPool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace utils {

// The scheduler behind TaskSchedule: a thread that ticks once a second and posts the due tasks
// to its pool. Times are local wall-clock seconds (TimeDate::getTimestampSeconds). The tick is a
// function of the given time, so it can run without the thread.
class UTILS_API TaskScheduleImpl : public Thread
{
public:
    static constexpr std::uint64_t invalidTaskID = 0xFFFFFFFFFFFFFFFFull;
    static constexpr std::uint64_t maxTaskCount = 128;

    explicit TaskScheduleImpl(std::size_t workers);
    TaskScheduleImpl(const TaskScheduleImpl &) = delete;
    TaskScheduleImpl &operator=(const TaskScheduleImpl &) = delete;
    ~TaskScheduleImpl() override;

    std::uint64_t addSingleShotTask(long long time, std::function<void()> &&task);
    std::uint64_t addPeriodicTask(long long start, long long period, std::function<void()> &&task, long long expire,
                                  long long now);
    bool removeTask(std::uint64_t id);

    // Posts every task due at now, then drops the single-shot and expired ones.
    void tick(long long now);

    bool hasTask(std::uint64_t id);
    long long dueTime(std::uint64_t id);
    ThreadPool &pool() { return m_pool; }

    void run() override;

private:
    struct Task
    {
        std::function<void()> callable;
        long long due = 0;
        long long period = 0;
        long long expire = 0;
        bool singleShot = false;
    };
    struct FreeIds;

    std::uint64_t insertTask(Task &&task);

    std::map<std::uint64_t, Task> m_tasks;
    ThreadPool m_pool;
    SharedMutex m_lock;
    std::unique_ptr<FreeIds> m_freeIds;
};

} // namespace utils
