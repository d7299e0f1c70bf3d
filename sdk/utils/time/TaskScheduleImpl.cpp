#include "time/TaskScheduleImpl.h"

#include "log/LogSource.h"
#include "log/LoggerGuard.h"
#include "thread/SharedMutexHold.h"
#include "time/MonotonicClock.h"
#include "time/TimeDate.h"
#include "time/Timer.h"

#include <boost/lockfree/queue.hpp>

#include <utility>

namespace {

constexpr long long schedulerNanosPerSecond = 1000000000LL;

} // namespace

namespace utils {

struct TaskScheduleImpl::FreeIds
{
    boost::lockfree::queue<std::uint64_t, boost::lockfree::capacity<TaskScheduleImpl::maxTaskCount>> queue;
};

TaskScheduleImpl::TaskScheduleImpl(std::size_t workers)
    : m_pool(workers)
    , m_freeIds(new FreeIds)
{
    for (std::uint64_t id = 1; id <= maxTaskCount; ++id)
        m_freeIds->queue.push(id);
}

TaskScheduleImpl::~TaskScheduleImpl()
{
    stopAndJoin();
    // What the ticks posted still runs before the table goes.
    m_pool.joinAll();
}

std::uint64_t TaskScheduleImpl::insertTask(Task &&task)
{
    std::uint64_t id = invalidTaskID;
    if (!m_freeIds->queue.pop(id)) {
        UTILS_LOG(LogLevel_Error, "Utils", "max task count exceed, only %llu tasks supportted.",
                  static_cast<unsigned long long>(maxTaskCount));
        return invalidTaskID;
    }
    SharedMutexExclusiveHold hold(m_lock);
    m_tasks.emplace(id, std::move(task));
    return id;
}

std::uint64_t TaskScheduleImpl::addSingleShotTask(long long time, std::function<void()> &&task)
{
    Task entry;
    entry.callable = std::move(task);
    entry.due = time;
    entry.singleShot = true;
    return insertTask(std::move(entry));
}

std::uint64_t TaskScheduleImpl::addPeriodicTask(long long start, long long period, std::function<void()> &&task,
                                                long long expire, long long now)
{
    long long due = start;
    if (due < now) {
        // Moving a past start forward needs a positive period.
        if (period <= 0) {
            UTILS_LOG(LogLevel_Error, "Utils", "task period %lld is not positive, the task is not added.", period);
            return invalidTaskID;
        }
        due += (now - start + period - 1) / period * period;
    }
    Task entry;
    entry.callable = std::move(task);
    entry.due = due;
    entry.period = period;
    entry.expire = expire;
    return insertTask(std::move(entry));
}

bool TaskScheduleImpl::removeTask(std::uint64_t id)
{
    SharedMutexExclusiveHold hold(m_lock);
    const auto it = m_tasks.find(id);
    if (it == m_tasks.end())
        return false;
    m_tasks.erase(it);
    m_freeIds->queue.push(id);
    return true;
}

void TaskScheduleImpl::tick(long long now)
{
    // Held exclusively: taking upgrade ownership under a shared hold to erase would wait for
    // ever on an add or remove that waits for the tick's shared hold to end.
    SharedMutexExclusiveHold hold(m_lock);
    for (auto it = m_tasks.begin(); it != m_tasks.end();) {
        Thread::setStopPoint();
        UnstoppableGuard unstoppable;
        Task &task = it->second;
        bool posted = false;
        if (task.due <= now) {
            task.due += task.period;
            m_pool.pushTask(task.callable);
            posted = true;
        }
        const bool expired = task.expire > 0 && task.expire <= now;
        if ((posted && task.singleShot) || expired) {
            m_freeIds->queue.push(it->first);
            it = m_tasks.erase(it);
        } else {
            ++it;
        }
    }
}

bool TaskScheduleImpl::hasTask(std::uint64_t id)
{
    SharedMutexSharedHold shared(m_lock);
    return m_tasks.count(id) != 0;
}

long long TaskScheduleImpl::dueTime(std::uint64_t id)
{
    SharedMutexSharedHold shared(m_lock);
    const auto it = m_tasks.find(id);
    return it == m_tasks.end() ? 0 : it->second.due;
}

void TaskScheduleImpl::run()
{
    LoggerGuard guard(LogLevel_Debug, "Utils", "run", logSourceFileName(__FILE__), __LINE__);
    UTILS_LOG(LogLevel_Debug, "Utils", "%s", "TaskSchedule service start...");
    long long deadline = monotonicNanos() + schedulerNanosPerSecond;
    while (!Thread::shouldStop()) {
        tick(TimeDate::getTimestampSeconds());
        while (!Thread::shouldStop() && monotonicNanos() < deadline)
            Timer::sleep(1);
        deadline += schedulerNanosPerSecond;
    }
}

} // namespace utils
