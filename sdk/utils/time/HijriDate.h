#pragma once

#include "UtilsExport.h"

namespace utils {

class TimeDate;

// A date of the tabular Islamic calendar (30-year cycle, 11 leap years); a plain value.
class UTILS_API HijriDate
{
public:
    HijriDate();
    HijriDate(unsigned short year, unsigned short month, unsigned short day);
    explicit HijriDate(const TimeDate &date);

    HijriDate &fromGregorian(const TimeDate &date);
    TimeDate toGregorian() const;

    static bool isLeapYear(unsigned short year);
    bool isLeapYear() const;
    static unsigned short getHowManyDaysThisMonth(unsigned short year, unsigned short month);
    unsigned short getHowManyDaysThisMonth() const;

    unsigned short year() const { return m_year; }
    unsigned short month() const { return m_month; }
    unsigned short day() const { return m_day; }

    unsigned short getDayOfYear() const;
    unsigned char getWeekOfYear() const;
    // 0 Monday to 6 Sunday.
    unsigned char getDayOfWeek() const;
    // 1 Monday to 7 Sunday.
    unsigned char getWeekDay() const;

private:
    // Days from 1 January of year 1 (proleptic Gregorian), which is day 0.
    long dayNumber() const;
    static long gregorianDayNumber(int year, int month, int day);

    unsigned short m_year;
    unsigned short m_month;
    unsigned short m_day;
};

} // namespace utils
