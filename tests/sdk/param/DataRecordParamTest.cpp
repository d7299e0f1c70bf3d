/*
 * Checks the defaults, the JSON form, the comparison and the copying of a data record, with most
 * attention on its reset time. Records are turned into text by savedText and read back through a
 * SeriObjectPeer, so a round trip covers both saving and loading. The fixture fixes the
 * process-wide time zone around each test, since the reset time is built from local time. Failing
 * loads run with a handler that answers Stop and notes the error codes it was asked about.
 */
#include "AnswerByCode.h"
#include "JsonSame.h"
#include "ParamTestSupport.h"
#include "RecordText.h"
#include "SeriObjectPeer.h"

#include "record/DataRecordParam.h"
#include "SeriObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

// Dates are local: the zone is pinned so that texts and instants are the same on every host.
class DataRecordJson : public CapturedLogTest
{
protected:
    // The old zone is copied into a string before setenv, which may invalidate the pointer that
    // getenv returned. tzset makes the C library take up the new value, and the base class is set
    // up after that.
    void SetUp() override
    {
        const char *zone = std::getenv("TZ");
        m_hadZone = zone != nullptr;
        if (zone)
            m_zone = zone;
        setenv("TZ", "UTC", 1);
        tzset();
        CapturedLogTest::SetUp();
    }
    // Undoes SetUp in reverse order. The final tzset is needed so that code running later in this
    // process does not keep working in UTC.
    void TearDown() override
    {
        CapturedLogTest::TearDown();
        if (m_hadZone)
            setenv("TZ", m_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a variable that was unset from one set to an empty text; m_zone is empty in both
    // cases.
    bool m_hadZone = false;
    std::string m_zone;
};

TEST_F(DataRecordJson, ANewRecordResetsAtEightOfToday)
{
    const DataRecordParam record;
    const bool flags[] = {record.writeToFile,    record.enableDupCheck, record.writeTimeToFile,
                          record.writeAfterMark, record.overwrite,      record.timedReset};
    const bool expected[] = {false, false, true, true, false, false};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(flags[i], expected[i]) << i;
    const utils::TimeDate eight = utils::TimeDate().setTime(8, 0, 0);
    EXPECT_TRUE(record.resetTime == eight);
    // Dropping the eight digits of the date leaves the time of day, so this check holds on any
    // day.
    EXPECT_EQ(record.resetTime.toISOString().substr(8), "T080000");
    EXPECT_TRUE(record.filePath.empty());

    const std::string text = savedText(record);
    const std::string keys = R"({"writeToFile": false, "enableDupCheck": false, "writeTimeToFile": true,
        "writeAfterMark": true, "overwrite": false, "timedReset": false, "resetTime": ")" +
                             eight.toISOString() + R"(", "filePath": ""})";
    EXPECT_TRUE(jsonSame(text, keys));
}

TEST_F(DataRecordJson, ASavedRecordLoadsBackSameEffect)
{
    DataRecordParam source;
    source.enableDupCheck = true;
    source.timedReset = true;
    source.resetTime = utils::TimeDate(2026, 3, 9, 23, 59, 58);
    source.filePath = "/var/lib/zentrel/records.txt";
    DataRecordParam back;
    SeriObjectPeer obj(savedText(source));
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    EXPECT_TRUE(back.resetTime == source.resetTime);
    EXPECT_EQ(back.resetTime.toISOString(), "20260309T235958");
    EXPECT_TRUE(back.isSameEffect(source));
    EXPECT_EQ(savedText(back), savedText(source));
}

TEST_F(DataRecordJson, ResetTimeTexts)
{
    const utils::TimeDate before(2025, 1, 2, 8, 0, 0);
    struct TimeCase
    {
        const char *name;
        const char *text;
        SdkError result;
        std::string iso;
        // Tells whether the load got past resetTime to filePath, the key that follows it.
        bool pathRead;
    };
    const TimeCase cases[] = {
        {"an ISO text with a fraction", "20240809T101112.250000", SdkError_Ok, "20240809T101112.250000", true},
        {"an empty text keeps the time", "", SdkError_Ok, "20250102T080000", true},
        {"garbage is a value of the wrong kind", "yesterday", SdkError_WrongType, "20250102T080000", false},
        {"a month 13", "20241309T101112", SdkError_WrongType, "20250102T080000", false},
        {"the parser's special value is no time", "not-a-date-time", SdkError_WrongType, "20250102T080000", false},
    };
    for (const TimeCase &c : cases) {
        HandlerLog asked;
        answerEveryError(utils::ErrorResponseType_Stop, asked);
        DataRecordParam record;
        // A fixed earlier time makes a kept value visible: cases that must not change it expect
        // 20250102T080000.
        record.resetTime = before;
        SeriObjectPeer obj(std::string(R"({"writeToFile": true, "enableDupCheck": false, "writeTimeToFile": true,
            "writeAfterMark": true, "overwrite": false, "timedReset": true, "resetTime": ")") +
                           c.text + R"(", "filePath": "a.txt"})");
        EXPECT_EQ(record.load(obj), c.result) << c.name;
        EXPECT_EQ(record.resetTime.toISOString(), c.iso) << c.name;
        EXPECT_EQ(record.filePath, c.pathRead ? "a.txt" : "") << c.name;
        // A failed load is not rolled back: writeToFile was read before the bad time and stays
        // true.
        EXPECT_TRUE(record.writeToFile) << c.name;
        // A failure is reported to the handler exactly once, and a good load does not ask at all.
        EXPECT_EQ(asked.codes, c.result == SdkError_Ok ? std::vector<SdkError>{} : std::vector<SdkError>{c.result})
            << c.name;
    }
}

TEST_F(DataRecordJson, RecordsOfDifferentDaysOrPathsDiffer)
{
    DataRecordParam today;
    DataRecordParam other = today;
    EXPECT_TRUE(other.isSameEffect(today));
    // The time of day is 08:00 in both records, so only the date can make them differ.
    other.resetTime = utils::TimeDate(2020, 2, 29).setTime(8, 0, 0);
    EXPECT_FALSE(other.isSameEffect(today));
    DataRecordParam path = today;
    // The path counts although writeToFile is false in both records; the comparison does not skip
    // settings that are switched off.
    path.filePath = "x";
    EXPECT_FALSE(path.isSameEffect(today));
    DataRecordParam flag = today;
    flag.overwrite = true;
    EXPECT_FALSE(flag.isSameEffect(today));
}

TEST_F(DataRecordJson, CopiesAreDeepAndMovesEmptyTheSourceText)
{
    DataRecordParam source;
    source.filePath = std::string(64, 'p');
    DataRecordParam copy(source);
    // Changing one character and the time in place would show up in the source if the copy shared
    // its storage.
    copy.filePath[0] = 'q';
    copy.resetTime.setTime(9, 0, 0);
    EXPECT_EQ(source.filePath[0], 'p');
    EXPECT_FALSE(copy.isSameEffect(source));
    DataRecordParam moved(std::move(copy));
    EXPECT_EQ(moved.filePath[0], 'q');
    // The moved-from record is read on purpose: callers may rely on its path being empty, not
    // merely unspecified.
    EXPECT_TRUE(copy.filePath.empty());
    DataRecordParam target;
    target = std::move(moved);
    EXPECT_EQ(target.resetTime.toISOString().substr(8), "T090000");
    EXPECT_TRUE(moved.filePath.empty());
    // A moved-from record keeps its time and can be saved and compared again.
    EXPECT_TRUE(moved.resetTime == target.resetTime);
    DataRecordParam back;
    SeriObjectPeer obj(savedText(copy));
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    EXPECT_TRUE(back.isSameEffect(copy));
}

} // namespace
