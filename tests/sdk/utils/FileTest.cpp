/*
 * Runs utils::file and its wide-character counterpart utils::wfile against real files and checks
 * the returned codes, sizes, positions and the bytes on disk. Tests that write often read the file
 * back through ScratchFolder::read while the stream is still open, so they depend on each write
 * being flushed at once. The line splitting test records every readLine call as a LineStep and
 * compares the whole sequence with an expected one, including the calls made after the data has
 * run out. Tests share no files: each makes its own scratch folder, except the one that writes to
 * /dev/full, which needs a system with that device.
 */
#include "filesystem/File.h"
#include "filesystem/Path.h"
#include "filesystem/WFile.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineStep
{
    SdkError code;
    std::string line;
};

// Makes exactly the given number of calls and does not stop at a failure, so the codes after the
// end are recorded too. The text is reset before each call; finding "untouched" afterwards proves
// that a failed readLine left the caller's string alone.
std::vector<LineStep> readAllLines(utils::file &f, int calls)
{
    std::vector<LineStep> steps;
    for (int i = 0; i < calls; ++i) {
        std::string line = "untouched";
        const SdkError code = f.readLine(line);
        steps.push_back({code, line});
    }
    return steps;
}

// Comparing two vectors of LineStep looks this operator up through the type's namespace, so it has
// to stay in the same one.
bool operator==(const LineStep &a, const LineStep &b) { return a.code == b.code && a.line == b.line; }

} // namespace

TEST(FileTest, OpeningByMode)
{
    ScratchFolder dir;
    utils::file f;
    EXPECT_EQ(f.open(utils::path(dir.file("missing")), utils::Read), SdkError_NotOpen);
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(f.open(utils::path(dir.file("new")), static_cast<utils::FileMode>(4)), SdkError_InvalidArgument);
    // The mode is rejected before the file system is touched, so no empty file is left behind.
    EXPECT_FALSE(utils::path(dir.file("new")).isExist());
    EXPECT_EQ(f.open(utils::path(""), utils::Write), SdkError_NotOpen);

    // Each of these modes creates a missing file. The mode's number in the name gives every round
    // a fresh one.
    for (utils::FileMode mode : {utils::Write, utils::Append, utils::WriteText, utils::AppendText}) {
        SCOPED_TRACE(mode);
        const std::string name = dir.file("made" + std::to_string(mode));
        utils::file made(utils::path(name), mode);
        EXPECT_TRUE(made.isOpen());
        EXPECT_TRUE(utils::path(name).isFile());
    }
    // Only the low byte picks the mode.
    dir.write("ten", "0123456789");
    utils::file high(utils::path(dir.file("ten")), static_cast<utils::FileMode>(0x100 | utils::Read));
    EXPECT_TRUE(high.isOpen());
    EXPECT_EQ(high.size(), 10u);
}

TEST(FileTest, SizeOnOpenAndAfterWrites)
{
    ScratchFolder dir;
    const std::string name = dir.write("ten", "0123456789");
    // The size starts from the 10 bytes already there, and the writes of 2 and 1 bring it to 13.
    utils::file f(utils::path(name), utils::Append);
    EXPECT_EQ(f.size(), 10u);
    EXPECT_EQ(f.write("ab", 2), SdkError_Ok);
    EXPECT_EQ(f.write('c'), SdkError_Ok);
    EXPECT_EQ(f.size(), 13u);
    // Flushed at once: another reader sees it while the file is open.
    EXPECT_EQ(ScratchFolder::read(name), "0123456789abc");

    // Opening again without a close replaces the stream, and Write empties the file at once,
    // before anything is written.
    EXPECT_EQ(f.open(utils::path(name), utils::Write), SdkError_Ok);
    EXPECT_EQ(f.size(), 0u);
    EXPECT_EQ(ScratchFolder::read(name), "");
    // A failed open keeps the stream that was open.
    EXPECT_EQ(f.open(utils::path(dir.file("none/x")), utils::Write), SdkError_NotOpen);
    EXPECT_TRUE(f.isOpen());
    // The bytes must land in the file opened before the failed attempt, which shows that the old
    // stream still works.
    EXPECT_EQ(f.write("kept", 4), SdkError_Ok);
    EXPECT_EQ(ScratchFolder::read(name), "kept");
    f.close();
    EXPECT_EQ(f.size(), 0u);
}

TEST(FileTest, OperationsRefusedByState)
{
    ScratchFolder dir;
    const std::string name = dir.write("ten", "0123456789");
    char buf[16];
    std::uint64_t n = 4;
    std::string line;

    utils::file closed;
    EXPECT_EQ(closed.read(buf, n), SdkError_NotOpen);
    EXPECT_EQ(closed.readLine(line), SdkError_NotOpen);
    EXPECT_EQ(closed.write("x", 1), SdkError_NotOpen);
    // tell has no error code to return, so all bits set stands for "no position".
    EXPECT_EQ(closed.tell(), ~std::uint64_t(0));
    // Reporting the end here, and for a writer below, lets a loop that runs until isEOF stop
    // instead of spinning on errors.
    EXPECT_TRUE(closed.isEOF());
    EXPECT_EQ(closed.lineCount(), 0u);

    utils::file reader(utils::path(name), utils::Read);
    EXPECT_EQ(reader.write("x", 1), SdkError_WrongMode);
    EXPECT_EQ(reader.write('x'), SdkError_WrongMode);

    utils::file writer(utils::path(dir.file("w")), utils::Write);
    EXPECT_EQ(writer.read(buf, n), SdkError_WrongMode);
    EXPECT_EQ(writer.readLine(line), SdkError_WrongMode);
    EXPECT_TRUE(writer.isEOF());
    EXPECT_EQ(writer.lineCount(), 0u);
    EXPECT_EQ(ScratchFolder::read(name), "0123456789");
}

TEST(FileTest, BlockReadsAreWholeOrNothing)
{
    ScratchFolder dir;
    utils::file f(utils::path(dir.write("ten", "0123456789")), utils::Read);
    EXPECT_EQ(f.size(), 10u);
    char buf[8];
    std::uint64_t n = 8;
    EXPECT_EQ(f.read(buf, n), SdkError_Ok);
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::string(buf, 8), "01234567");
    // Only 2 of the 8 bytes asked for are left, so the read fails. The count stays 8 and does not
    // say how many bytes arrived; after a failure neither it nor the buffer should be relied on.
    EXPECT_EQ(f.read(buf, n), SdkError_ReadFailed);
    EXPECT_EQ(n, 8u);
    EXPECT_TRUE(f.isEOF());
    // Going back must also clear the end state, or the next read would fail although data is
    // there.
    f.setReadAtBegin();
    EXPECT_FALSE(f.isEOF());
    n = 3;
    EXPECT_EQ(f.read(buf, n), SdkError_Ok);
    EXPECT_EQ(std::string(buf, 3), "012");
}

TEST(FileTest, LinesSplitAtLineFeeds)
{
    struct Case
    {
        const char *name;
        std::string content;
        std::vector<LineStep> steps;
    };
    // After a final LF the end has not been noticed yet, so one call fails with ReadFailed before
    // EndOfData follows. Without a final LF, reading the last line already runs into the end and
    // EndOfData comes straight away. Callers have to take either code as the end of the lines.
    const Case cases[] = {
        {"final LF", "a\nb\n", {{SdkError_Ok, "a"}, {SdkError_Ok, "b"}, {SdkError_ReadFailed, "untouched"}, {SdkError_EndOfData, "untouched"}}},
        {"no final LF", "a\nb", {{SdkError_Ok, "a"}, {SdkError_Ok, "b"}, {SdkError_EndOfData, "untouched"}}},
        {"CR stays", "a\r\nb", {{SdkError_Ok, "a\r"}, {SdkError_Ok, "b"}, {SdkError_EndOfData, "untouched"}}},
        {"empty lines", "\n\nx", {{SdkError_Ok, ""}, {SdkError_Ok, ""}, {SdkError_Ok, "x"}, {SdkError_EndOfData, "untouched"}}},
        {"empty file", "", {{SdkError_ReadFailed, "untouched"}, {SdkError_EndOfData, "untouched"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both modes must give the same steps; in particular, text mode does not strip the CR.
        for (utils::FileMode mode : {utils::Read, utils::ReadText}) {
            ScratchFolder dir;
            utils::file f(utils::path(dir.write("lines", c.content)), mode);
            ASSERT_TRUE(f.isOpen());
            EXPECT_EQ(readAllLines(f, static_cast<int>(c.steps.size())), c.steps);
        }
    }
}

TEST(FileTest, LineCountCountsTheSeparatorAndKeepsThePosition)
{
    ScratchFolder dir;
    const std::string name = dir.write("lines", "a\nb\n");
    utils::file f(utils::path(name), utils::Read);
    // Two separators plus one give 3, although readLine delivers only the lines a and b.
    EXPECT_EQ(f.lineCount(), 3u);
    EXPECT_EQ(f.tell(), 0u);
    std::string line;
    EXPECT_EQ(f.readLine(line), SdkError_Ok);
    // Counting starts at the current position: "b\n" is left, so 1 + 1 = 2. The next readLine
    // still returns b, so the count put the position back.
    EXPECT_EQ(f.lineCount(), 2u);
    EXPECT_EQ(f.readLine(line), SdkError_Ok);
    EXPECT_EQ(line, "b");

    const std::string semi = dir.write("semi", "x;y\nz;w");
    utils::file s;
    s.setSeperator(';');
    ASSERT_EQ(s.open(utils::path(semi), utils::Read), SdkError_Ok);
    s.setSeperator('z');  // ignored while open
    // Two semicolons give 3; had the later 'z' been accepted, the count would be 2. The separator
    // affects lineCount only, as readLine below still splits at the LF.
    EXPECT_EQ(s.lineCount(), 3u);
    EXPECT_EQ(s.readLine(line), SdkError_Ok);
    EXPECT_EQ(line, "x;y");

    utils::file empty(utils::path(dir.write("empty", "")), utils::Read);
    // An empty file is the exception to separators plus one.
    EXPECT_EQ(empty.lineCount(), 0u);
}

TEST(FileTest, SeekAndTellFollowTheMode)
{
    ScratchFolder dir;
    const std::string name = dir.write("ten", "0123456789");
    utils::file r(utils::path(name), utils::Read);
    r.seek(-3, utils::End);
    EXPECT_EQ(r.tell(), 7u);
    r.seek(1, utils::Current);
    EXPECT_EQ(r.tell(), 8u);
    r.seek(2, static_cast<utils::FilePosition>(9));  // counts as Begin
    EXPECT_EQ(r.tell(), 2u);

    utils::file w(utils::path(dir.file("w")), utils::Write);
    EXPECT_EQ(w.write("abcdef", 6), SdkError_Ok);
    w.seek(2, utils::Begin);
    EXPECT_EQ(w.tell(), 2u);
    // Writing after a seek overwrites in place: X replaces c at offset 2 and the rest stays.
    EXPECT_EQ(w.write('X'), SdkError_Ok);
    EXPECT_EQ(ScratchFolder::read(dir.file("w")), "abXdef");
}

TEST(FileTest, MovingHandsTheStreamOver)
{
    ScratchFolder dir;
    utils::file a(utils::path(dir.file("a")), utils::Write, ';');
    utils::file b(std::move(a));
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(b.write("1", 1), SdkError_Ok);
    utils::file c(utils::path(dir.file("c")), utils::Write);
    // The target already has a file open. It must let go of that one and take over the stream to
    // "a", so the "2" lands behind the "1" and "c" stays empty.
    c = std::move(b);
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(c.write("2", 1), SdkError_Ok);
    c.close();
    EXPECT_EQ(ScratchFolder::read(dir.file("a")), "12");
    EXPECT_EQ(ScratchFolder::read(dir.file("c")), "");
}

// A write the device refuses must not be answered as done, even though the bytes fit the
// stream's buffer.
TEST(FileTest, AFullDeviceFailsTheWrite)
{
    // On Linux this device opens normally but refuses every write for lack of space, so the
    // failure only shows once the buffer is flushed.
    utils::file f(utils::path("/dev/full"), utils::Write);
    ASSERT_TRUE(f.isOpen());
    EXPECT_EQ(f.write("record\n", 7), SdkError_WriteFailed);
    // A refused write must not be added to the size.
    EXPECT_EQ(f.size(), 0u);
    EXPECT_EQ(f.write('x'), SdkError_WriteFailed);
}

TEST(WFileTest, WideCharactersAreUtf8InTheFile)
{
    ScratchFolder dir;
    const std::string name = dir.file("w");
    {
        utils::wfile w(utils::path(name), utils::Write);
        ASSERT_TRUE(w.isOpen());
        EXPECT_EQ(w.write(L'\u00e9'), SdkError_Ok);
        // After a write the size grows by characters, here 1, although the file holds 2 bytes.
        EXPECT_EQ(w.size(), 1u);
    }
    EXPECT_EQ(ScratchFolder::read(name), "\xC3\xA9");

    dir.write("w", "\xC3\xA9t\xC3\xA9\n\xE4\xB8\xAD;x");
    utils::wfile r;
    r.setSeperator(L';');
    ASSERT_EQ(r.open(utils::path(name), utils::Read), SdkError_Ok);
    // On open the size is in bytes: 2 + 1 + 2 + 1 + 3 + 1 + 1 = 11 for only 8 characters.
    EXPECT_EQ(r.size(), 11u);
    EXPECT_EQ(r.lineCount(), 2u);
    std::wstring line;
    EXPECT_EQ(r.readLine(line), SdkError_Ok);
    EXPECT_EQ(line, L"\u00e9t\u00e9");
    EXPECT_EQ(r.readLine(line), SdkError_Ok);
    EXPECT_EQ(line, L"\u4e2d;x");
    EXPECT_EQ(r.readLine(line), SdkError_EndOfData);
    EXPECT_EQ(r.write(L"x", 1), SdkError_WrongMode);
}
