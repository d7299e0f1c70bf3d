#include "time/TaskSchedule.h"

#include "log/LogSource.h"
#include "thread/Thread.h"
#include "time/TaskScheduleImpl.h"
#include "time/TimeDate.h"

#include <utility>

namespace {

utils::TaskSchedule *g_taskSchedule = nullptr;

} // namespace

namespace utils {

const long long TaskSchedule::minutely = 60;
const long long TaskSchedule::hourly = 3600;
const long long TaskSchedule::daily = 86400;
const long long TaskSchedule::neverExpire = 0;
const std::uint64_t TaskSchedule::invalidTaskID = TaskScheduleImpl::invalidTaskID;

TaskSchedule::TaskSchedule()
    : m_impl(new TaskScheduleImpl(Thread::hardwareConcurrency()))
{
    m_impl->start();
}

TaskSchedule::~TaskSchedule()
{
    m_impl->stopAndJoin();
    delete m_impl;
}

TaskSchedule *TaskSchedule::instance()
{
    if (!g_taskSchedule)
        UTILS_LOG(LogLevel_Error, "Utils", "%s", "please call TaskSchedule::load first!");
    return g_taskSchedule;
}

std::uint64_t TaskSchedule::addSingleShotTask(long long time, std::function<void()> &&task)
{
    return m_impl->addSingleShotTask(time, std::move(task));
}

std::uint64_t TaskSchedule::addPeriodicTask(long long start, long long period, std::function<void()> &&task,
                                            long long expire)
{
    return m_impl->addPeriodicTask(start, period, std::move(task), expire, TimeDate::getTimestampSeconds());
}

bool TaskSchedule::removeTask(unsigned long long id)
{
    return m_impl->removeTask(id);
}

SdkError TaskSchedule::load(InitParam)
{
    if (!g_taskSchedule)
        g_taskSchedule = new TaskSchedule;
    return SdkError_Ok;
}

void TaskSchedule::unload()
{
    if (g_taskSchedule) {
        delete g_taskSchedule;
        g_taskSchedule = nullptr;
    }
    UTILS_LOG(LogLevel_Debug, "Utils", "%s", "TaskSchedule unloaded.");
}

} // namespace utils
