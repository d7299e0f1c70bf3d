/*
 * Measures elapsed time on the monotonic clock and provides the sleep function that callers reach
 * through the pointer Timer::sleep. A Timer keeps its start value in a Counter of its own, and
 * count compares the clock with it without stopping it. Timer::load reads the clock's resolution
 * and, when that rounds to one millisecond, switches the pointer to the precise sleep.
 * FunctionTimeMeasure starts a Timer when constructed and logs the count when destroyed.
 */
#include "time/Timer.h"

#include "log/LogSource.h"
#include "time/MonotonicClock.h"

#include <cerrno>
#include <ctime>

namespace {

constexpr std::int64_t timerNanosPerSecond = 1000000000;

// -1 while not loaded; the minimum period in milliseconds after load.
int g_sleepResolution = -1;

// Resumed after a signal with what is left, so a signal never shortens the sleep.
void timerPlainSleep(unsigned ms)
{
    // 1500 ms splits into 1 s and 500,000,000 ns, since the nanosecond field must stay below one
    // second.
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Sleeps to an absolute deadline, so neither signals nor late wake-ups add up.
void timerPreciseSleep(unsigned ms)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    // Starting at .8 s, 500 ms more gives 1,300,000,000 ns, which is carried to one more second
    // and 300,000,000 ns.
    if (deadline.tv_nsec >= timerNanosPerSecond) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= timerNanosPerSecond;
    }
    // Returns the error number itself and leaves errno alone. The deadline is absolute, so the
    // same call can simply be repeated.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

} // namespace

namespace utils {

const TimerStart TimerStart::instance{};

void (*Timer::sleep)(unsigned ms) = timerPlainSleep;

Timer::Timer(Unit unit)
    : m_unit(unit)
    , m_counter(new Counter)
    , m_processorMask(0)
{
}

Timer::Timer(TimerStart, Unit unit)
    : Timer(unit)
{
    start();
}

// Needs a Counter of its own because each destructor deletes one.
Timer::Timer(const Timer &other)
    : m_unit(other.m_unit)
    , m_counter(new Counter(*other.m_counter))
    , m_processorMask(other.m_processorMask)
{
}

Timer &Timer::operator=(const Timer &other)
{
    m_unit = other.m_unit;
    *m_counter = *other.m_counter;
    m_processorMask = other.m_processorMask;
    return *this;
}

Timer::~Timer()
{
    delete m_counter;
}

void Timer::start()
{
    if (m_processorMask == 0)
        m_processorMask = 1;
    // A frequency of zero marks a timer that was never started; count relies on that. Calling
    // start again restarts the measurement.
    m_counter->frequency = timerNanosPerSecond;
    m_counter->start = utils::monotonicNanos();
}

std::uint64_t Timer::count()
{
    if (m_counter->frequency == 0)
        return 0;
    m_counter->last = utils::monotonicNanos();
    // 2,500,000 ns come to 2.5 ms, returned as 2, or as 2500 in microseconds.
    double elapsed = static_cast<double>(m_counter->last - m_counter->start) * 1000.0
        / static_cast<double>(m_counter->frequency);
    if (m_unit != Unit_Millisecond)
        elapsed *= 1000.0;
    return static_cast<std::uint64_t>(elapsed);
}

std::uint16_t Timer::sleepResolution()
{
    // The unloaded value -1 becomes 0xFFFF under the mask.
    return static_cast<std::uint16_t>(g_sleepResolution & 0xFFFF);
}

SdkError Timer::load(InitParam)
{
    if (g_sleepResolution == -1) {
        timespec resolution{};
        if (clock_getres(CLOCK_MONOTONIC, &resolution) == 0) {
            const std::int64_t nanos = static_cast<std::int64_t>(resolution.tv_sec) * timerNanosPerSecond
                + resolution.tv_nsec;
            // The shortest period in whole milliseconds, never below one.
            const std::int64_t ms = (nanos + 999999) / 1000000;
            g_sleepResolution = static_cast<int>(ms < 1 ? 1 : ms);
            if (g_sleepResolution == 1)
                sleep = timerPreciseSleep;
        }
    }
    UTILS_LOG(LogLevel_Debug, "Utils", "%s", "timer loaded.");
    return SdkError_Ok;
}

void Timer::unload()
{
    g_sleepResolution = -1;
    UTILS_LOG(LogLevel_Debug, "Utils", "%s", "timer unloaded.");
}

FunctionTimeMeasure::FunctionTimeMeasure(const char *name, const char *module, Timer::Unit unit, LogLevel level)
    : m_name(name)
    , m_module(module)
    , m_timer(TimerStart::instance, unit)
    , m_level(level)
{
}

// The copy logs its own line when it is destroyed, besides the one of the original.
FunctionTimeMeasure::FunctionTimeMeasure(const FunctionTimeMeasure &other) = default;
FunctionTimeMeasure &FunctionTimeMeasure::operator=(const FunctionTimeMeasure &other) = default;

FunctionTimeMeasure::~FunctionTimeMeasure()
{
    const unsigned long long cost = m_timer.count();
    Logger(m_level, m_module).write(m_name ? m_name : "").write(" finished, cost ").write(cost).write(" ms.");
}

} // namespace utils
