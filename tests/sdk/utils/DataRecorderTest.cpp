#include "filesystem/DataRecorder.h"

#include "LogCapture.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

utils::TimeDate g_recorderNow(2024, 5, 6, 7, 8, 9);

utils::TimeDate recorderTestClock() { return g_recorderNow; }

// Every recorder reads the test's clock; the library counts as loaded at the first time set.
class DataRecorderTest : public CapturedLogTest
{
protected:
    void SetUp() override
    {
        CapturedLogTest::SetUp();
        setNow(utils::TimeDate(2024, 5, 6, 7, 8, 9));
        utils::internals::setRecorderClock(recorderTestClock);
    }
    void TearDown() override
    {
        utils::internals::setRecorderClock(nullptr);
        CapturedLogTest::TearDown();
    }
    static void setNow(const utils::TimeDate &now) { g_recorderNow = now; }

    ScratchFolder dir;
};

utils::TimeDate at(int hour, int minute, int day = 6)
{
    return utils::TimeDate(2024, 5, day, hour, minute, 0);
}

} // namespace

TEST_F(DataRecorderTest, NothingBeforeInitialize)
{
    utils::dataRecorder recorder;
    EXPECT_EQ(recorder.testAndRecord(std::string("A")), SdkError_Ok);
    EXPECT_FALSE(recorder.isExist(std::string("A")));
    EXPECT_FALSE(recorder.getWriteToFile());
    EXPECT_EQ(recorder.getFilePath(), "");
    recorder.changeWriteToFile(true);
    EXPECT_TRUE(recorder.getWriteToFile());
    EXPECT_EQ(recorder.testAndRecord(std::string("A")), SdkError_NotOpen);
    EXPECT_FALSE(recorder.isExist(std::string("A")));
}

TEST_F(DataRecorderTest, RecordsGoToTheFileBehindTheStamp)
{
    const std::string name = dir.file("records.txt");
    utils::dataRecorder recorder;
    ASSERT_EQ(recorder.initialize(true, true, true, false, false, at(8, 0), utils::path(name)), SdkError_Ok);
    EXPECT_EQ(recorder.getFilePath(), name);
    EXPECT_EQ(recorder.testAndRecord(std::string("ABC")), SdkError_Ok);
    // A new file is GBK.
    EXPECT_EQ(recorder.testAndRecord(std::wstring(L"\u4e2d")), SdkError_Ok);
    EXPECT_EQ(ScratchFolder::read(name), "[2024-05-06 07:08:09] ABC\n[2024-05-06 07:08:09] \xD6\xD0\n");
    EXPECT_TRUE(recorder.isExist(std::string("ABC")));
    EXPECT_TRUE(recorder.isExist(std::string("\xE4\xB8\xAD")));
    EXPECT_FALSE(recorder.isExist(std::string("abc")));

    // Without the stamp and without the duplicate check.
    utils::dataRecorder plain;
    ASSERT_EQ(plain.initialize(true, false, false, false, false, at(8, 0), utils::path(dir.file("plain"))),
              SdkError_Ok);
    EXPECT_EQ(plain.testAndRecord(std::string("X")), SdkError_Ok);
    EXPECT_EQ(ScratchFolder::read(dir.file("plain")), "X\n");
    EXPECT_FALSE(plain.isExist(std::string("X")));
}

TEST_F(DataRecorderTest, LoadingTheFile)
{
    struct Case
    {
        const char *name;
        std::string content;
        std::vector<std::wstring> present, absent;
    };
    const Case cases[] = {
        {"stamped and plain", "[2024-05-06 07:08:09] A\nB\n", {L"A", L"B"}, {L"[2024-05-06 07:08:09] A"}},
        {"CR LF from older files", "[2024-05-06 07:08:09] A\r\nB\r\n", {L"A", L"B"}, {L"B\r"}},
        {"no stamp in the prefix", "xxxxxxxxxxxxxxxxxxxx] kept\n[abc] d\n",
         {L"xxxxxxxxxxxxxxxxxxxx] kept", L"[abc] d"}, {L"kept"}},
        {"empty lines and no final end", "\n\nA\n\nlast", {L"A", L"last"}, {L""}},
        {"UTF-8 file", "[2024-05-06 07:08:09] \xC3\xA9t\xC3\xA9\n", {L"\u00e9t\u00e9"}, {}},
        {"GBK file", "\xD6\xD0\xCE\xC4\n\xB0\xA1\n", {L"\u4e2d\u6587", L"\u554a"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = dir.write("load.txt", c.content);
        utils::dataRecorder recorder;
        ASSERT_EQ(recorder.initialize(true, true, true, false, false, at(8, 0), utils::path(name)), SdkError_Ok);
        for (const std::wstring &text : c.present)
            EXPECT_TRUE(recorder.isExist(text));
        for (const std::wstring &text : c.absent)
            EXPECT_FALSE(recorder.isExist(text));
        // Appends keep what was there.
        EXPECT_EQ(ScratchFolder::read(name), c.content);
    }
}

TEST_F(DataRecorderTest, AUtf8FileStaysUtf8)
{
    const std::string name = dir.write("u.txt", "caf\xC3\xA9\n");
    utils::dataRecorder recorder;
    ASSERT_EQ(recorder.initialize(true, false, true, false, false, at(8, 0), utils::path(name)), SdkError_Ok);
    EXPECT_EQ(recorder.testAndRecord(std::wstring(L"\u4e2d")), SdkError_Ok);
    EXPECT_EQ(ScratchFolder::read(name), "caf\xC3\xA9\n\xE4\xB8\xAD\n");
}

TEST_F(DataRecorderTest, OverwriteKeepsOnlyTheLatest)
{
    const std::string name = dir.file("o.txt");
    utils::dataRecorder recorder;
    ASSERT_EQ(recorder.initialize(true, true, true, true, false, at(8, 0), utils::path(name)), SdkError_Ok);
    EXPECT_EQ(recorder.testAndRecord(std::string("A")), SdkError_Ok);
    EXPECT_EQ(recorder.testAndRecord(std::string("B")), SdkError_Ok);
    EXPECT_EQ(ScratchFolder::read(name), "[2024-05-06 07:08:09] B\n");
    EXPECT_FALSE(recorder.isExist(std::string("A")));
    EXPECT_TRUE(recorder.isExist(std::string("B")));

    EXPECT_EQ(recorder.clearDataBase(), SdkError_Ok);
    EXPECT_EQ(ScratchFolder::read(name), "");
    EXPECT_FALSE(recorder.isExist(std::string("B")));
}

TEST_F(DataRecorderTest, DailyReset)
{
    struct Case
    {
        const char *name;
        utils::TimeDate initialisedAt;
        bool clearedAtInit;
        utils::TimeDate quietUntil, clearsAt;
    };
    // The library counts as loaded at 07:00; the reset is at 08:00.
    const Case cases[] = {
        {"initialised after the reset", at(9, 0), true, at(7, 59, 7), at(8, 1, 7)},
        {"initialised before the reset", at(7, 30), false, at(7, 59), at(8, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setNow(at(7, 0));
        utils::internals::setRecorderClock(recorderTestClock);
        const std::string name = dir.write("daily.txt", "old\n");
        setNow(c.initialisedAt);
        utils::dataRecorder recorder;
        ASSERT_EQ(recorder.initialize(true, false, true, false, true, at(8, 0, 1), utils::path(name)), SdkError_Ok);
        EXPECT_EQ(recorder.isExist(std::string("old")), !c.clearedAtInit);
        EXPECT_EQ(ScratchFolder::read(name), c.clearedAtInit ? "" : "old\n");

        setNow(c.quietUntil);
        EXPECT_EQ(recorder.testAndRecord(std::string("A")), SdkError_Ok);
        EXPECT_TRUE(recorder.isExist(std::string("A")));
        setNow(c.clearsAt);
        EXPECT_EQ(recorder.testAndRecord(std::string("B")), SdkError_Ok);
        EXPECT_FALSE(recorder.isExist(std::string("A")));
        EXPECT_EQ(ScratchFolder::read(name), "B\n");
    }
}

// A reset moment that fell before the library was loaded was someone else's to run.
TEST_F(DataRecorderTest, NoResetForAMomentBeforeTheLoad)
{
    setNow(at(8, 30));
    utils::internals::setRecorderClock(recorderTestClock);
    const std::string name = dir.write("daily.txt", "old\n");
    setNow(at(9, 0));
    utils::dataRecorder recorder;
    ASSERT_EQ(recorder.initialize(true, false, true, false, true, at(8, 0), utils::path(name)), SdkError_Ok);
    EXPECT_TRUE(recorder.isExist(std::string("old")));
}

TEST_F(DataRecorderTest, FailedWritesAreNoRecords)
{
    utils::dataRecorder recorder;
    ASSERT_EQ(recorder.initialize(true, true, true, false, false, at(8, 0), utils::path("/dev/full")), SdkError_Ok);
    EXPECT_EQ(recorder.testAndRecord(std::string("A")), SdkError_WriteFailed);
    EXPECT_FALSE(recorder.isExist(std::string("A")));

    utils::dataRecorder unopenable;
    EXPECT_EQ(unopenable.initialize(true, true, true, false, false, at(8, 0), utils::path(dir.file("no/dir/f"))),
              SdkError_NotOpen);
    EXPECT_FALSE(unopenable.getWriteToFile());
    EXPECT_EQ(unopenable.testAndRecord(std::string("A")), SdkError_Ok);
}

TEST_F(DataRecorderTest, AFailedInitializeKeepsTheOldFile)
{
    const std::string name = dir.file("keep.txt");
    utils::dataRecorder recorder;
    ASSERT_EQ(recorder.initialize(true, false, true, false, false, at(8, 0), utils::path(name)), SdkError_Ok);
    ASSERT_EQ(recorder.testAndRecord(std::string("A")), SdkError_Ok);
    EXPECT_EQ(recorder.initialize(true, false, true, false, false, at(8, 0), utils::path(dir.file("no/f"))),
              SdkError_NotOpen);
    EXPECT_TRUE(recorder.isExist(std::string("A")));
    EXPECT_EQ(recorder.testAndRecord(std::string("B")), SdkError_Ok);
    EXPECT_EQ(ScratchFolder::read(name), "A\nB\n");
    EXPECT_EQ(recorder.getFilePath(), name);

    // Writing off: nothing loaded, the set starts empty and the open file stays.
    EXPECT_EQ(recorder.initialize(false, false, true, false, false, at(8, 0), utils::path(name)), SdkError_Ok);
    EXPECT_FALSE(recorder.isExist(std::string("A")));
    EXPECT_EQ(recorder.testAndRecord(std::string("C")), SdkError_Ok);
    recorder.changeWriteToFile(true);
    EXPECT_EQ(recorder.testAndRecord(std::string("D")), SdkError_Ok);
    EXPECT_EQ(ScratchFolder::read(name), "A\nB\nD\n");
}
