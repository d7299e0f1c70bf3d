#pragma once

#include "InitParam.h"
#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "log/LogLevel.h"

#include <cstdint>

namespace utils {

UTILS_API SdkError load(InitParam param);
UTILS_API void unload();

// Tag that picks the constructor which starts the stopwatch at once.
struct UTILS_API TimerStart
{
    static const TimerStart instance;
};

// A stopwatch on the monotonic clock, and the library-wide millisecond sleep.
class UTILS_API Timer
{
public:
    enum Unit : std::int32_t {
        Unit_Millisecond = 0,
        Unit_Microsecond = 1,
    };

    explicit Timer(Unit unit = Unit_Millisecond);
    Timer(TimerStart, Unit unit);
    Timer(const Timer &other);
    Timer &operator=(const Timer &other);
    virtual ~Timer();

    void start();
    // Time since the last start in the unit, truncated; 0 before the first start.
    std::uint64_t count();

    // 0xFFFF while the timer is not loaded.
    static std::uint16_t sleepResolution();

    // Plain sleep at first; load points it to the precise sleep.
    static void (*sleep)(unsigned ms);

private:
    friend SdkError utils::load(InitParam param);
    friend void utils::unload();

    static SdkError load(InitParam param);
    static void unload();

    struct Counter
    {
        std::int64_t start = 0;
        std::int64_t last = 0;
        std::int64_t frequency = 0;
    };

    Unit m_unit;
    Counter *m_counter;
    // Kept for the layout; nothing is pinned here.
    std::uint64_t m_processorMask;
};

// Logs "<name> finished, cost <n> ms." when the scope ends.
class UTILS_API FunctionTimeMeasure
{
public:
    FunctionTimeMeasure(const char *name, const char *module, Timer::Unit unit, LogLevel level);
    FunctionTimeMeasure(const FunctionTimeMeasure &other);
    FunctionTimeMeasure &operator=(const FunctionTimeMeasure &other);
    ~FunctionTimeMeasure();

private:
    const char *m_name;
    const char *m_module;
    Timer m_timer;
    LogLevel m_level;
};

} // namespace utils
