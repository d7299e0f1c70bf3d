/*
 * Declares a date and time value whose state sits behind one owned pointer, which keeps the Boost
 * headers out of the code that includes this. Objects come from the constructors or the static
 * from... functions, are changed in place by the set and shift methods, and are read back as
 * fields, timestamps or text. Copies are deep, and a move leaves the source without a record.
 */
#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <cstddef>
#include <string>

namespace utils {

class HijriDate;
struct TimedateImpl;

// A local wall-clock date and time to the microsecond, years 1400 to 9999. Timestamps count
// the local calendar time as if it were UTC.
class UTILS_API TimeDate
{
public:
    struct BuildTime
    {
        int year, month, day, hour, minute, second;
    };
    // Filled during dynamic initialization, so a static initializer in another source file may
    // still read zeros.
    static const BuildTime g_sdkBuildTime;

    TimeDate();
    TimeDate(int year, int month, int day);
    TimeDate(int year, int month, int day, long long hour, long long minute, long long second);
    // Seconds after today's local midnight, not an epoch timestamp.
    explicit TimeDate(unsigned long long seconds);
    TimeDate(const TimeDate &other);
    TimeDate(TimeDate &&other) noexcept;
    explicit TimeDate(const HijriDate &date);
    // Takes ownership: the object deletes impl.
    explicit TimeDate(TimedateImpl *impl);
    TimeDate &operator=(const TimeDate &other);
    TimeDate &operator=(TimeDate &&other) noexcept;
    ~TimeDate();

    // Milliseconds; the variants named Seconds return whole seconds.
    static long long getTimestamp();
    static long long getTimestampSeconds();
    // Unrelated to the calendar, so use it for differences and not as a date.
    static long long getMonotonicTimestamp();
    static long long getMonotonicTimestampSeconds();
    static TimeDate fromTimestampSeconds(long long seconds);
    static std::string getTodayLocal();
    static std::string getTodayUtc();
    static std::string getNowLocal();
    static std::string getNowUtc();

    static bool isLeapYear(unsigned short year);
    // 0 for a month outside 1 to 12 or a year outside 1400 to 9999.
    static unsigned short getHowManyDaysThisMonth(unsigned short year, unsigned short month);
    static unsigned short getHowManyDaysThisYear(unsigned short year);

    unsigned short year() const;
    unsigned short month() const;
    unsigned short day() const;
    long long hour() const;
    long long minute() const;
    long long second() const;
    // 0 Sunday to 6 Saturday.
    unsigned char getDayOfWeek() const;
    unsigned short getDayOfYear() const;
    // ISO 8601 week number.
    unsigned char getWeekOfYear() const;
    bool isLeapYear() const;
    unsigned short getHowManyDaysThisMonth() const;
    unsigned short getHowManyDaysThisYear() const;
    // other minus this, in calendar days.
    long differentInDays(const TimeDate &other) const;
    // True when both fall on the same calendar day.
    bool isSameDay(const TimeDate &other) const;

    bool operator==(const TimeDate &other) const;
    bool operator!=(const TimeDate &other) const;
    bool operator<(const TimeDate &other) const;
    bool operator<=(const TimeDate &other) const;
    bool operator>(const TimeDate &other) const;
    bool operator>=(const TimeDate &other) const;

    long long toTimestamp() const;
    long long toTimestampSecond() const;

    // Throws on an invalid date, whereas shiftByMonth reports a result outside the year range by
    // its return value.
    TimeDate &setDate(unsigned short year, unsigned short month, unsigned short day);
    TimeDate &setTime(long long hour, long long minute, long long second);
    SdkError shiftByYear(int n);
    SdkError shiftByMonth(int n);
    SdkError shiftByDay(int n);
    SdkError shiftByHour(int n);
    SdkError shiftByMinute(int n);
    SdkError shiftBySecond(int n);

    // The week lists need exactly 7 names and the month lists exactly 12. Any other count, or
    // null, returns SdkError_OutOfRange and keeps the old list.
    SdkError setLongWeekName(const std::string *names, std::size_t count);
    SdkError setShortWeekName(const std::string *names, std::size_t count);
    SdkError setLongMonthName(const std::string *names, std::size_t count);
    SdkError setShortMonthName(const std::string *names, std::size_t count);

    std::string toISOString() const;
    static TimeDate fromISOString(const std::string &text);
    std::string format(const char *fmt) const;
    // Text that does not match fmt yields the current time, so a caller cannot tell failure from
    // the result alone.
    static TimeDate fromString(const char *fmt, const std::string &text);

    HijriDate toHijri() const;
    TimeDate &fromHijri(const HijriDate &date);

private:
    // Owned; null after the object was moved from.
    TimedateImpl *m_impl;
};

} // namespace utils
