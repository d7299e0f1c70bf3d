#pragma once

#include "InitParam.h"
#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <cstdint>
#include <functional>

namespace utils {

UTILS_API SdkError load(InitParam param);
UTILS_API void unload();

class TaskScheduleImpl;

// Runs single-shot and periodic tasks on a worker pool, checked once a second. Times are local
// wall-clock seconds as TimeDate::getTimestampSeconds gives them. A scheduler has one owner.
class UTILS_API TaskSchedule
{
public:
    static const long long minutely;
    static const long long hourly;
    static const long long daily;
    static const long long neverExpire;
    static const std::uint64_t invalidTaskID;

    TaskSchedule();
    TaskSchedule(const TaskSchedule &) = delete;
    TaskSchedule &operator=(const TaskSchedule &) = delete;
    ~TaskSchedule();

    static TaskSchedule *instance();

    std::uint64_t addSingleShotTask(long long time, std::function<void()> &&task);
    std::uint64_t addPeriodicTask(long long start, long long period, std::function<void()> &&task,
                                  long long expire = 0);
    bool removeTask(unsigned long long id);

private:
    friend SdkError utils::load(InitParam param);
    friend void utils::unload();

    static SdkError load(InitParam param);
    static void unload();

    TaskScheduleImpl *m_impl;
};

} // namespace utils
