#include "time/HijriDate.h"

#include "time/TimeDate.h"

namespace {

const int hijriDaysBeforeMonth[12] = {0, 30, 59, 89, 118, 148, 177, 207, 236, 266, 295, 325};
const int hijriLeapsBeforeYear[30] = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5,
                                      5, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 10, 10, 10, 11};
const int gregorianDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

long hijriDayNumber(long y, int m, int d)
{
    const int monthIndex = (m >= 1 && m <= 12) ? m - 1 : 0;
    return 354 * y + hijriDaysBeforeMonth[monthIndex] + hijriLeapsBeforeYear[(y - 1) % 30 >= 0 ? (y - 1) % 30 : 0] + d
        + 11 * ((y - 1) / 30) + 226659;
}

bool gregorianLeap(long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int gregorianMonthLength(long y, int m)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && gregorianLeap(y) ? 29 : lengths[m - 1];
}

} // namespace

namespace utils {

HijriDate::HijriDate()
    : HijriDate(1, 1, 1)
{
}

HijriDate::HijriDate(unsigned short year, unsigned short month, unsigned short day)
    : m_year(year)
    , m_month(month)
    , m_day(day)
{
}

HijriDate::HijriDate(const TimeDate &date)
    : HijriDate()
{
    fromGregorian(date);
}

long HijriDate::gregorianDayNumber(int y, int m, int d)
{
    const long year = y;
    long n = d + 365 * year - 366 + (year - 1) / 4 - (year - 1) / 100 + (year - 1) / 400
        + gregorianDaysBeforeMonth[m - 1];
    if (gregorianLeap(year) && m > 2)
        n += 1;
    return n;
}

long HijriDate::dayNumber() const
{
    return hijriDayNumber(m_year, m_month, m_day);
}

HijriDate &HijriDate::fromGregorian(const TimeDate &date)
{
    const long n = gregorianDayNumber(date.year(), date.month(), date.day());
    long year = (n - 227014) / 355;
    while (n >= hijriDayNumber(year + 1, 1, 1))
        ++year;
    int month = 1;
    while (month < 12 && hijriDayNumber(year, month, getHowManyDaysThisMonth(year, month)) < n)
        ++month;
    m_year = static_cast<unsigned short>(year);
    m_month = static_cast<unsigned short>(month);
    m_day = static_cast<unsigned short>(n - hijriDayNumber(year, month, 1) + 1);
    return *this;
}

TimeDate HijriDate::toGregorian() const
{
    const long n = dayNumber();
    long year = n / 366;
    while (n >= gregorianDayNumber(static_cast<int>(year + 1), 1, 1))
        ++year;
    int month = 1;
    while (month < 12
           && gregorianDayNumber(static_cast<int>(year), month, gregorianMonthLength(year, month)) < n)
        ++month;
    const long day = n - gregorianDayNumber(static_cast<int>(year), month, 1) + 1;
    return TimeDate(static_cast<int>(year), month, static_cast<int>(day));
}

bool HijriDate::isLeapYear(unsigned short year)
{
    switch (year % 30) {
    case 2: case 5: case 7: case 10: case 13: case 16: case 18: case 21: case 24: case 26: case 29:
        return true;
    default:
        return false;
    }
}

bool HijriDate::isLeapYear() const
{
    return isLeapYear(m_year);
}

unsigned short HijriDate::getHowManyDaysThisMonth(unsigned short year, unsigned short month)
{
    if (month % 2 == 1 || (month == 12 && isLeapYear(year)))
        return 30;
    return 29;
}

unsigned short HijriDate::getHowManyDaysThisMonth() const
{
    return getHowManyDaysThisMonth(m_year, m_month);
}

unsigned short HijriDate::getDayOfYear() const
{
    const int monthIndex = (m_month >= 1 && m_month <= 12) ? m_month - 1 : 0;
    return static_cast<unsigned short>(hijriDaysBeforeMonth[monthIndex] + m_day);
}

unsigned char HijriDate::getWeekOfYear() const
{
    return static_cast<unsigned char>((getDayOfYear() + 6) / 7);
}

unsigned char HijriDate::getDayOfWeek() const
{
    return static_cast<unsigned char>(dayNumber() % 7);
}

unsigned char HijriDate::getWeekDay() const
{
    return static_cast<unsigned char>(dayNumber() % 7 + 1);
}

} // namespace utils
