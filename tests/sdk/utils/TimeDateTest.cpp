#include "time/HijriDate.h"
#include "time/TimeDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Local time is pinned, so the wall clock the values stand for is known.
class PinnedZone
{
public:
    explicit PinnedZone(const char *zone)
    {
        const char *old = std::getenv("TZ");
        m_had = old != nullptr;
        m_old = old ? old : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~PinnedZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    std::string m_old;
};

std::string thrownText(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "";
}

std::string stamp(const utils::TimeDate &t)
{
    return t.toISOString();
}

} // namespace

TEST(TimeDateTest, BadNumbersThrowInTheOrderDayMonthYear)
{
    struct Case
    {
        int year, month, day;
        const char *text;
    };
    const Case cases[] = {
        {2024, 2, 30, "Day of month is not valid for year"},
        {2023, 2, 29, "Day of month is not valid for year"},
        {1399, 1, 1, "Year is out of valid range: 1400..9999"},
        {10000, 1, 1, "Year is out of valid range: 1400..9999"},
        {2024, 13, 1, "Month number is out of range 1..12"},
        {2024, 0, 1, "Month number is out of range 1..12"},
        {2024, 13, 0, "Day of month value is out of range 1..31"},
        {1399, 13, 32, "Day of month value is out of range 1..31"},
        {2024, 2, 29, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(thrownText([&] { utils::TimeDate(c.year, c.month, c.day); }), c.text);
        utils::TimeDate value(2024, 1, 31, 8, 0, 0);
        EXPECT_EQ(thrownText([&] { value.setDate(c.year, c.month, c.day); }), c.text);
        if (*c.text)
            EXPECT_EQ(stamp(value), "20240131T080000");
    }
}

TEST(TimeDateTest, CalendarCounts)
{
    struct Case
    {
        unsigned short year, month, days;
    };
    const Case cases[] = {{2100, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2023, 4, 30}, {2023, 12, 31},
                          {2024, 13, 0}, {2024, 0, 0},  {1399, 1, 0},  {10000, 1, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(utils::TimeDate::getHowManyDaysThisMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    EXPECT_EQ(utils::TimeDate::getHowManyDaysThisYear(2024), 366);
    EXPECT_EQ(utils::TimeDate::getHowManyDaysThisYear(2100), 365);
    EXPECT_EQ(utils::TimeDate::getHowManyDaysThisYear(1399), 0);
}

TEST(TimeDateTest, FieldsTextsAndArithmetic)
{
    PinnedZone zone("UTC0");
    utils::TimeDate t(2024, 8, 9, 10, 4, 2);
    EXPECT_EQ(t.toISOString(), "20240809T100402");
    EXPECT_EQ(t.shiftBySecond(0), SdkError_Ok);
    utils::TimeDate later = utils::TimeDate::fromISOString("20240809T100402.000005");
    EXPECT_EQ(later.toISOString(), "20240809T100402.000005");
    EXPECT_TRUE(t < later);
    EXPECT_EQ(utils::TimeDate::fromISOString(t.toISOString()), t);

    utils::TimeDate carried(2024, 8, 9);
    carried.setTime(25, 0, 0);
    EXPECT_EQ(stamp(carried), "20240810T010000");
    carried.setTime(-1, 0, 0);
    EXPECT_EQ(stamp(carried), "20240809T230000");
    EXPECT_EQ(stamp(utils::TimeDate(2024, 8, 9, 0, 0, 90061)), "20240810T010101");
    EXPECT_EQ(thrownText([] { utils::TimeDate(1ull << 63); }), "bad numeric conversion: positive overflow");
    EXPECT_EQ(utils::TimeDate(3600ull).hour(), 1);

    EXPECT_EQ(utils::TimeDate(2024, 3, 1).differentInDays(utils::TimeDate(2024, 2, 28, 23, 0, 0)), -2);
    EXPECT_EQ(utils::TimeDate(2024, 2, 28).differentInDays(utils::TimeDate(2024, 3, 1)), 2);

    EXPECT_EQ(stamp(utils::TimeDate::fromTimestampSeconds(0)), "19700101T000000");
    EXPECT_EQ(utils::TimeDate::fromTimestampSeconds(0).toTimestampSecond(), 0);
    EXPECT_EQ(stamp(utils::TimeDate::fromTimestampSeconds(-1)), "19691231T235959");
    EXPECT_EQ(utils::TimeDate::fromTimestampSeconds(-1).toTimestampSecond(), -1);
    EXPECT_EQ(utils::TimeDate::fromTimestampSeconds(86400 + 1).toTimestamp(), 86401000);

    struct Shift
    {
        utils::TimeDate start;
        std::function<SdkError(utils::TimeDate &)> shift;
        SdkError result;
        const char *expected;
    };
    const Shift shifts[] = {
        {utils::TimeDate(2023, 2, 28, 6, 0, 0), [](utils::TimeDate &v) { return v.shiftByMonth(1); }, SdkError_Ok,
         "20230331T060000"},
        {utils::TimeDate(2024, 2, 29), [](utils::TimeDate &v) { return v.shiftByMonth(12); }, SdkError_Ok,
         "20250228T000000"},
        {utils::TimeDate(2024, 1, 30), [](utils::TimeDate &v) { return v.shiftByMonth(1); }, SdkError_Ok,
         "20240229T000000"},
        {utils::TimeDate(2024, 1, 31), [](utils::TimeDate &v) { return v.shiftByMonth(-2); }, SdkError_Ok,
         "20231130T000000"},
        {utils::TimeDate(2024, 5, 15), [](utils::TimeDate &v) { return v.shiftByYear(8000); }, SdkError_OutOfRange,
         "20240515T000000"},
        {utils::TimeDate(2024, 5, 15), [](utils::TimeDate &v) { return v.shiftByYear(-625); }, SdkError_OutOfRange,
         "20240515T000000"},
        {utils::TimeDate(2024, 12, 31), [](utils::TimeDate &v) { return v.shiftByDay(1); }, SdkError_Ok,
         "20250101T000000"},
        {utils::TimeDate(2024, 12, 31), [](utils::TimeDate &v) { return v.shiftByHour(-1); }, SdkError_Ok,
         "20241230T230000"},
        {utils::TimeDate(2024, 12, 31), [](utils::TimeDate &v) { return v.shiftByMinute(90); }, SdkError_Ok,
         "20241231T013000"},
    };
    for (const Shift &s : shifts) {
        utils::TimeDate value = s.start;
        EXPECT_EQ(s.shift(value), s.result) << s.expected;
        EXPECT_EQ(stamp(value), s.expected);
    }

    EXPECT_EQ(utils::TimeDate(2021, 1, 1).getWeekOfYear(), 53);
    EXPECT_EQ(utils::TimeDate(2024, 12, 30).getWeekOfYear(), 1);
    EXPECT_EQ(utils::TimeDate(2024, 8, 11).getDayOfWeek(), 0);
    EXPECT_EQ(utils::TimeDate(2024, 12, 31).getDayOfYear(), 366);
}

TEST(TimeDateTest, SameDayMeansTheSameCalendarDay)
{
    EXPECT_TRUE(utils::TimeDate(2024, 8, 9, 1, 0, 0).isSameDay(utils::TimeDate(2024, 8, 9, 23, 59, 59)));
    EXPECT_FALSE(utils::TimeDate(2024, 8, 9, 23, 59, 59).isSameDay(utils::TimeDate(2024, 8, 10)));
}

TEST(TimeDateTest, NamesAndFreeFormat)
{
    utils::TimeDate sunday(2024, 8, 11, 9, 5, 0);
    const std::string week[7] = {"Ahad", "Isnin", "Selasa", "Rabu", "Khamis", "Jumaat", "Sabtu"};
    EXPECT_EQ(sunday.setLongWeekName(week, 7), SdkError_Ok);
    EXPECT_EQ(sunday.format("%A"), "Ahad");
    EXPECT_EQ(sunday.setShortMonthName(week, 11), SdkError_OutOfRange);
    EXPECT_EQ(sunday.setLongWeekName(week, 6), SdkError_OutOfRange);
    EXPECT_EQ(sunday.format("%A %Y-%m-%d %H:%M"), "Ahad 2024-08-11 09:05");
    utils::TimeDate copy(sunday);
    EXPECT_EQ(copy.format("%A"), "Ahad");

    const utils::TimeDate read = utils::TimeDate::fromString("%Y-%m-%d %H:%M:%S", "2024-08-09 10:04:02");
    EXPECT_EQ(stamp(read), "20240809T100402");
    // Text that does not match leaves the current time.
    const utils::TimeDate before;
    const utils::TimeDate unread = utils::TimeDate::fromString("%Y-%m-%d", "not a date");
    EXPECT_GE(unread, before);
}

TEST(TimeDateTest, TimestampsCountLocalTimeAsIfItWereUtc)
{
    // An hour east of UTC in winter: the local clock's seconds run one hour ahead of Unix time.
    PinnedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const long long unixBefore = static_cast<long long>(std::time(nullptr));
    const long long local = utils::TimeDate::getTimestampSeconds();
    const long long unixAfter = static_cast<long long>(std::time(nullptr));
    std::tm parts{};
    const time_t now = static_cast<time_t>(unixBefore);
    localtime_r(&now, &parts);
    const long long offset = parts.tm_gmtoff;
    EXPECT_TRUE(offset == 3600 || offset == 7200);
    EXPECT_GE(local, unixBefore + offset);
    EXPECT_LE(local, unixAfter + offset + 1);
    const utils::TimeDate today;
    EXPECT_EQ(utils::TimeDate::getTodayLocal(), today.format("%Y%m%d"));
}

TEST(HijriDateTest, ConversionBothWays)
{
    struct Case
    {
        int year, month, day;
        unsigned short hYear, hMonth, hDay;
    };
    const Case cases[] = {
        {2024, 7, 8, 1446, 1, 1},
        {2024, 7, 7, 1445, 12, 30},
        {2025, 6, 27, 1447, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        const utils::HijriDate h(utils::TimeDate(c.year, c.month, c.day, 15, 0, 0));
        EXPECT_EQ(h.year(), c.hYear);
        EXPECT_EQ(h.month(), c.hMonth);
        EXPECT_EQ(h.day(), c.hDay);
        EXPECT_EQ(utils::HijriDate(c.hYear, c.hMonth, c.hDay).toGregorian(), utils::TimeDate(c.year, c.month, c.day));
        utils::TimeDate set(2000, 1, 1, 5, 0, 0);
        set.fromHijri(h);
        EXPECT_EQ(set, utils::TimeDate(c.year, c.month, c.day));
    }
    const utils::HijriDate newYear(utils::TimeDate(2024, 7, 8));
    EXPECT_EQ(newYear.getDayOfWeek(), 0);
    EXPECT_EQ(newYear.getWeekDay(), 1);
    EXPECT_EQ(thrownText([] { utils::HijriDate(802, 1, 1).toGregorian(); }), "Year is out of valid range: 1400..9999");
    EXPECT_EQ(thrownText([] { utils::TimeDate(utils::HijriDate(1, 1, 1)); }), "Year is out of valid range: 1400..9999");
}

TEST(HijriDateTest, CalendarRules)
{
    EXPECT_TRUE(utils::HijriDate::isLeapYear(1445));
    EXPECT_FALSE(utils::HijriDate::isLeapYear(1446));
    EXPECT_EQ(utils::HijriDate::getHowManyDaysThisMonth(1445, 12), 30);
    EXPECT_EQ(utils::HijriDate::getHowManyDaysThisMonth(1446, 12), 29);
    EXPECT_EQ(utils::HijriDate::getHowManyDaysThisMonth(1446, 1), 30);
    EXPECT_EQ(utils::HijriDate(1446, 12, 29).getDayOfYear(), 354);
    EXPECT_EQ(utils::HijriDate(1446, 1, 8).getWeekOfYear(), 2);
    EXPECT_EQ(utils::HijriDate(1446, 1, 7).getWeekOfYear(), 1);
    const utils::HijriDate defaults;
    EXPECT_EQ(defaults.year(), 1);
    EXPECT_EQ(defaults.month(), 1);
    EXPECT_EQ(defaults.day(), 1);
}

TEST(HijriDateTest, CopiesAreIndependentValues)
{
    utils::HijriDate first(1446, 1, 1);
    utils::HijriDate second;
    second = first;
    second.fromGregorian(utils::TimeDate(2024, 7, 7));
    EXPECT_EQ(first.year(), 1446);
    EXPECT_EQ(first.day(), 1);
    EXPECT_EQ(second.year(), 1445);
}
