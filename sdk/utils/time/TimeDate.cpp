/*
 * Keeps a local date and time as a Boost ptime in a heap record and builds, reads, shifts, formats
 * and parses it. Constructors and static factories obtain the instant first and hand it to
 * timedateRecord, whose result the object then owns and deletes. Accessors, comparisons and
 * timestamps read that instant, while the set and shift methods replace it. Bad dates given to
 * constructors or setDate throw Boost exceptions, whereas the shift and name methods answer with
 * an SdkError. A moved-from object has no record, so it may be destroyed or assigned to but not
 * read.
 */
#include "time/TimeDate.h"

#include "time/HijriDate.h"
#include "time/MonotonicClock.h"
#include "time/TimedateImpl.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/numeric/conversion/cast.hpp>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <locale>
#include <sstream>

namespace pt = boost::posix_time;
namespace greg = boost::gregorian;

namespace {

const pt::ptime &timedateEpoch()
{
    // Built on the first call, so static initializers in other source files can already use it.
    static const pt::ptime epoch(greg::date(1970, 1, 1));
    return epoch;
}

// Checks in the order callers see the exceptions: day range, month range, year range, then the
// day against its month.
greg::date timedateCheckedDate(int year, int month, int day)
{
    // The temporary exists for its constructor, which throws on the value 0 or 32. Casting the raw
    // argument instead would let 65537 wrap to 1 and pass as a valid day.
    if (day < 1 || day > 31)
        greg::greg_day d(static_cast<unsigned short>(day < 1 ? 0 : 32));
    if (month < 1 || month > 12)
        greg::greg_month m(static_cast<unsigned short>(month < 1 ? 0 : 13));
    if (year < 1400 || year > 9999)
        greg::greg_year y(static_cast<unsigned short>(year < 1400 ? 1399 : 10000));
    // All three values now fit an unsigned short. The date constructor itself throws for a day its
    // month lacks, such as 30 February.
    return greg::date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                      static_cast<unsigned short>(day));
}

// No part is range-checked. The sum is a plain duration, so 25:00:00 becomes 90000 seconds and,
// added to a date, lands at 01:00 on the next day.
pt::time_duration timedateClock(long long hour, long long minute, long long second)
{
    return pt::seconds(static_cast<long>(hour * 3600 + minute * 60 + second));
}

// The caller owns the returned record. Its name lists start empty, which makes format use Boost's
// own names.
utils::TimedateImpl *timedateRecord(const pt::ptime &instant)
{
    auto *impl = new utils::TimedateImpl;
    impl->instant = instant;
    return impl;
}

int timedateMonthNumber(const char *name)
{
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    for (int i = 0; i < 12; ++i) {
        // Moves in steps of three letters, so a match cannot straddle two names. "Mar" matches at
        // offset 6, where i is 2, and gives 3. No match gives 0.
        if (std::strncmp(months + 3 * i, name, 3) == 0)
            return i + 1;
    }
    return 0;
}

utils::TimeDate::BuildTime timedateBuildTime(const char *date, const char *time)
{
    // __DATE__ is "Mmm dd yyyy", __TIME__ "hh:mm:ss".
    utils::TimeDate::BuildTime t{};
    t.month = timedateMonthNumber(date);
    // A day below ten is padded with a space, so "Jan  5 2024" has a blank at index 4 that must
    // count as 0 and not as a digit.
    t.day = (date[4] == ' ' ? 0 : date[4] - '0') * 10 + (date[5] - '0');
    t.year = std::atoi(date + 7);
    t.hour = (time[0] - '0') * 10 + (time[1] - '0');
    t.minute = (time[3] - '0') * 10 + (time[4] - '0');
    t.second = (time[6] - '0') * 10 + (time[7] - '0');
    return t;
}

} // namespace

namespace utils {

// Holds the moment this source file was compiled, so it changes when this file is rebuilt and not
// when others are.
const TimeDate::BuildTime TimeDate::g_sdkBuildTime = timedateBuildTime(__DATE__, __TIME__);

TimeDate::TimeDate()
    : m_impl(timedateRecord(pt::microsec_clock::local_time()))
{
}

// A ptime made from a date alone stands at midnight.
TimeDate::TimeDate(int year, int month, int day)
    : m_impl(timedateRecord(pt::ptime(timedateCheckedDate(year, month, day))))
{
}

TimeDate::TimeDate(int year, int month, int day, long long hour, long long minute, long long second)
    : m_impl(timedateRecord(pt::ptime(timedateCheckedDate(year, month, day), timedateClock(hour, minute, second))))
{
}

// Counts from today's local midnight, not from 1970: 3600 gives 01:00 today. For an epoch value
// use fromTimestampSeconds. The numeric_cast throws when the value does not fit a long long.
TimeDate::TimeDate(unsigned long long seconds)
    : m_impl(timedateRecord(pt::ptime(greg::day_clock::local_day(),
                                      pt::seconds(boost::numeric_cast<long long>(seconds)))))
{
}

// Copies the whole record, custom names included, so the two objects share nothing. The source
// must still have its record.
TimeDate::TimeDate(const TimeDate &other)
    : m_impl(new TimedateImpl(*other.m_impl))
{
}

TimeDate::TimeDate(TimeDate &&other) noexcept
    : m_impl(other.m_impl)
{
    // Without this both destructors would delete the same record.
    other.m_impl = nullptr;
}

TimeDate::TimeDate(const HijriDate &date)
    : TimeDate(date.toGregorian())
{
}

TimeDate::TimeDate(TimedateImpl *impl)
    : m_impl(impl)
{
}

TimeDate &TimeDate::operator=(const TimeDate &other)
{
    if (this != &other) {
        // An existing record is overwritten in place. A moved-from target has none and gets a new
        // one.
        if (m_impl)
            *m_impl = *other.m_impl;
        else
            m_impl = new TimedateImpl(*other.m_impl);
    }
    return *this;
}

TimeDate &TimeDate::operator=(TimeDate &&other) noexcept
{
    // On self-assignment the delete below would free the very record about to be taken over.
    if (this != &other) {
        delete m_impl;
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

TimeDate::~TimeDate()
{
    delete m_impl;
}

// Milliseconds of the local calendar time, so the value jumps when the clock is set or daylight
// saving changes. Measure intervals with getMonotonicTimestamp.
long long TimeDate::getTimestamp()
{
    return (pt::microsec_clock::local_time() - timedateEpoch()).total_microseconds() / 1000;
}

long long TimeDate::getTimestampSeconds()
{
    return (pt::second_clock::local_time() - timedateEpoch()).total_microseconds() / 1000000;
}

long long TimeDate::getMonotonicTimestamp()
{
    return monotonicNanos() / 1000000;
}

long long TimeDate::getMonotonicTimestampSeconds()
{
    return monotonicNanos() / 1000000000LL;
}

// Reverses toTimestampSecond for whole seconds. No time zone is applied in either direction.
TimeDate TimeDate::fromTimestampSeconds(long long seconds)
{
    return TimeDate(timedateRecord(timedateEpoch() + pt::seconds(static_cast<long>(seconds))));
}

// Basic ISO form without separators, such as 20240229.
std::string TimeDate::getTodayLocal()
{
    return greg::to_iso_string(greg::day_clock::local_day());
}

std::string TimeDate::getTodayUtc()
{
    return greg::to_iso_string(greg::day_clock::universal_day());
}

std::string TimeDate::getNowLocal()
{
    return pt::to_iso_string(pt::second_clock::local_time());
}

std::string TimeDate::getNowUtc()
{
    return pt::to_iso_string(pt::second_clock::universal_time());
}

bool TimeDate::isLeapYear(unsigned short year)
{
    // A century year needs the division by 400: 1900 is not a leap year, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned short TimeDate::getHowManyDaysThisMonth(unsigned short year, unsigned short month)
{
    // Month 0 or 13 must be turned away before it indexes the table. The answer 0 marks invalid
    // input.
    if (month < 1 || month > 12 || year < 1400 || year > 9999)
        return 0;
    static const unsigned short lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

unsigned short TimeDate::getHowManyDaysThisYear(unsigned short year)
{
    if (year < 1400 || year > 9999)
        return 0;
    return isLeapYear(year) ? 366 : 365;
}

unsigned short TimeDate::year() const
{
    return m_impl->instant.date().year();
}

unsigned short TimeDate::month() const
{
    return m_impl->instant.date().month();
}

unsigned short TimeDate::day() const
{
    return m_impl->instant.date().day();
}

long long TimeDate::hour() const
{
    return m_impl->instant.time_of_day().hours();
}

long long TimeDate::minute() const
{
    return m_impl->instant.time_of_day().minutes();
}

long long TimeDate::second() const
{
    return m_impl->instant.time_of_day().seconds();
}

unsigned char TimeDate::getDayOfWeek() const
{
    return static_cast<unsigned char>(m_impl->instant.date().day_of_week().as_number());
}

unsigned short TimeDate::getDayOfYear() const
{
    return m_impl->instant.date().day_of_year();
}

// The week can belong to a neighbouring year: 1 January 2021 gives 53 while year() gives 2021.
unsigned char TimeDate::getWeekOfYear() const
{
    return static_cast<unsigned char>(m_impl->instant.date().week_number());
}

bool TimeDate::isLeapYear() const
{
    return isLeapYear(year());
}

unsigned short TimeDate::getHowManyDaysThisMonth() const
{
    return getHowManyDaysThisMonth(year(), month());
}

unsigned short TimeDate::getHowManyDaysThisYear() const
{
    return getHowManyDaysThisYear(year());
}

// Positive when other is later. The times of day are dropped first, so 23:59 to 00:01 the next
// morning counts as one day.
long TimeDate::differentInDays(const TimeDate &other) const
{
    return static_cast<long>((other.m_impl->instant.date() - m_impl->instant.date()).days());
}

bool TimeDate::isSameDay(const TimeDate &other) const
{
    // These three fields are numeric, so custom month and weekday names cannot affect the result.
    return format("%Y%m%d") == other.format("%Y%m%d");
}

// The comparisons look at the instant alone. Objects with different custom names can be equal.
bool TimeDate::operator==(const TimeDate &other) const { return m_impl->instant == other.m_impl->instant; }
bool TimeDate::operator!=(const TimeDate &other) const { return m_impl->instant != other.m_impl->instant; }
bool TimeDate::operator<(const TimeDate &other) const { return m_impl->instant < other.m_impl->instant; }
bool TimeDate::operator<=(const TimeDate &other) const { return m_impl->instant <= other.m_impl->instant; }
bool TimeDate::operator>(const TimeDate &other) const { return m_impl->instant > other.m_impl->instant; }
bool TimeDate::operator>=(const TimeDate &other) const { return m_impl->instant >= other.m_impl->instant; }

long long TimeDate::toTimestamp() const
{
    // The division truncates toward zero, so 1500 microseconds before 1970 gives -1 and not -2.
    return (m_impl->instant - timedateEpoch()).total_microseconds() / 1000;
}

long long TimeDate::toTimestampSecond() const
{
    return (m_impl->instant - timedateEpoch()).total_microseconds() / 1000000;
}

TimeDate &TimeDate::setDate(unsigned short year, unsigned short month, unsigned short day)
{
    // Checked before the record is touched, so an exception leaves the old date in place.
    const greg::date date = timedateCheckedDate(year, month, day);
    m_impl->instant = pt::ptime(date, m_impl->instant.time_of_day());
    return *this;
}

// Also clears the microseconds. Values past the end of the day carry into the date, as in the
// constructor.
TimeDate &TimeDate::setTime(long long hour, long long minute, long long second)
{
    m_impl->instant = pt::ptime(m_impl->instant.date(), timedateClock(hour, minute, second));
    return *this;
}

// Goes through the month arithmetic, so 29 February 2024 plus one year becomes 28 February 2025.
SdkError TimeDate::shiftByYear(int n)
{
    return shiftByMonth(n * 12);
}

SdkError TimeDate::shiftByMonth(int n)
{
    try {
        const greg::date date = m_impl->instant.date();
        const int y = date.year();
        const int m = date.month();
        const int d = date.day();
        // The last day of a month stays the last day: 30 April plus one month gives 31 May.
        const bool lastDay = d == date.end_of_month().day();
        // Months are counted from zero to make the division work. January 2024 plus one is 2024 *
        // 12 + 0 + 1 = 24289, which splits into year 2024 and index 1, February.
        const long long total = static_cast<long long>(y) * 12 + (m - 1) + n;
        long long newYear = total / 12;
        long long monthIndex = total % 12;
        // The remainder of a negative total is negative in C++. It is moved into 0 to 11 so that
        // the year is rounded down.
        if (monthIndex < 0) {
            monthIndex += 12;
            newYear -= 1;
        }
        if (newYear < 1400 || newYear > 9999)
            return SdkError_OutOfRange;
        const int newMonth = static_cast<int>(monthIndex) + 1;
        const int last = getHowManyDaysThisMonth(static_cast<unsigned short>(newYear), static_cast<unsigned short>(newMonth));
        // A day that is not the last is cut to the target month: 30 January 2024 becomes 29
        // February.
        const int newDay = lastDay ? last : std::min(d, last);
        m_impl->instant = pt::ptime(timedateCheckedDate(static_cast<int>(newYear), newMonth, newDay),
                                    m_impl->instant.time_of_day());
        return SdkError_Ok;
    } catch (const std::exception &) {
        return SdkError_OutOfRange;
    }
}

SdkError TimeDate::shiftByDay(int n)
{
    try {
        m_impl->instant += greg::days(n);
        return SdkError_Ok;
    } catch (const std::exception &) {
        return SdkError_OutOfRange;
    }
}

SdkError TimeDate::shiftByHour(int n)
{
    // An hour is 3,600,000,000 microseconds, more than a 32-bit int holds, so the product is
    // formed in long long, where it fits for every 32-bit n.
    m_impl->instant += pt::microseconds(static_cast<long long>(n) * 3600000000LL);
    return SdkError_Ok;
}

SdkError TimeDate::shiftByMinute(int n)
{
    m_impl->instant += pt::microseconds(static_cast<long long>(n) * 60000000LL);
    return SdkError_Ok;
}

SdkError TimeDate::shiftBySecond(int n)
{
    m_impl->instant += pt::microseconds(static_cast<long long>(n) * 1000000LL);
    return SdkError_Ok;
}

namespace {

SdkError timedateSetNames(std::vector<std::string> &list, const std::string *names, std::size_t count,
                          std::size_t expected)
{
    // A list is replaced in full or left as it was, so a stored list is either empty or complete
    // and can be indexed by weekday or month.
    if (count != expected || !names)
        return SdkError_OutOfRange;
    list.assign(names, names + count);
    return SdkError_Ok;
}

} // namespace

// Seven names, Sunday first, the order in which Boost numbers weekdays.
SdkError TimeDate::setLongWeekName(const std::string *names, std::size_t count)
{
    return timedateSetNames(m_impl->longWeekNames, names, count, 7);
}

SdkError TimeDate::setShortWeekName(const std::string *names, std::size_t count)
{
    return timedateSetNames(m_impl->shortWeekNames, names, count, 7);
}

SdkError TimeDate::setLongMonthName(const std::string *names, std::size_t count)
{
    return timedateSetNames(m_impl->longMonthNames, names, count, 12);
}

SdkError TimeDate::setShortMonthName(const std::string *names, std::size_t count)
{
    return timedateSetNames(m_impl->shortMonthNames, names, count, 12);
}

// Appends a fraction such as .250000 when the microseconds are not zero.
std::string TimeDate::toISOString() const
{
    return pt::to_iso_string(m_impl->instant);
}

TimeDate TimeDate::fromISOString(const std::string &text)
{
    // No catch here, unlike fromString: an exception from the parser reaches the caller.
    return TimeDate(timedateRecord(pt::from_iso_string(text)));
}

std::string TimeDate::format(const char *fmt) const
{
    auto *facet = new pt::time_facet(fmt ? fmt : "");
    // An empty list must not be passed on, as it would replace the facet's default names with
    // nothing.
    if (!m_impl->longWeekNames.empty())
        facet->long_weekday_names(m_impl->longWeekNames);
    if (!m_impl->shortWeekNames.empty())
        facet->short_weekday_names(m_impl->shortWeekNames);
    if (!m_impl->longMonthNames.empty())
        facet->long_month_names(m_impl->longMonthNames);
    if (!m_impl->shortMonthNames.empty())
        facet->short_month_names(m_impl->shortMonthNames);
    std::ostringstream out;
    // The locale takes ownership of the facet and deletes it with its last reference, so there is
    // no delete here.
    out.imbue(std::locale(std::locale::classic(), facet));
    out << m_impl->instant;
    return out.str();
}

TimeDate TimeDate::fromString(const char *fmt, const std::string &text)
{
    TimeDate result;
    auto *facet = new pt::time_input_facet(fmt ? fmt : "");
    facet->time_duration_format("%O:%M:%S%F");
    std::istringstream in(text);
    in.imbue(std::locale(std::locale::classic(), facet));
    pt::ptime read(boost::date_time::not_a_date_time);
    try {
        in >> read;
    } catch (const std::exception &) {
        // A text that does not match keeps the current time.
        return result;
    }
    // A failed parse can also show as the stream's fail bit without an exception. Then too the
    // result keeps the current time.
    if (!in.fail())
        result.m_impl->instant = read;
    return result;
}

HijriDate TimeDate::toHijri() const
{
    return HijriDate(*this);
}

TimeDate &TimeDate::fromHijri(const HijriDate &date)
{
    const TimeDate converted = date.toGregorian();
    // Takes the instant alone, so custom names set on this object survive.
    m_impl->instant = converted.m_impl->instant;
    return *this;
}

} // namespace utils
