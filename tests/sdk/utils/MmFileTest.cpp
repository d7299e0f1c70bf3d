#include "filesystem/Path.h"
#include "filesystem/RoMmFile.h"
#include "filesystem/WoMmFile.h"

#include "LogCapture.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using MmFileTest = CapturedLogTest;

std::vector<std::string> mappedLines(utils::ro_mmfile &map, SdkError &last)
{
    std::vector<std::string> lines;
    const char *line = nullptr;
    std::uint64_t length = 0;
    while ((last = map.readLine(line, length)) == SdkError_Ok)
        lines.emplace_back(line, static_cast<std::size_t>(length));
    return lines;
}

} // namespace

TEST_F(MmFileTest, OpeningForReading)
{
    ScratchFolder dir;
    utils::ro_mmfile map;
    EXPECT_EQ(map.open(utils::path(dir.file("missing")), ~0ull, 0), SdkError_NotFound);
    EXPECT_EQ(map.open(utils::path(dir.write("empty", "")), ~0ull, 0), SdkError_OpenFailed);
    EXPECT_FALSE(map.isOpen());
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.data(), nullptr);
    EXPECT_FALSE(map.isEOF());
    EXPECT_EQ(map.lineCount(), 0u);
    const char *line;
    std::uint64_t length;
    EXPECT_EQ(map.readLine(line, length), SdkError_NotOpen);
    EXPECT_TRUE(capturedTexts().empty());

    // The two numbers change nothing: the whole file is mapped.
    ASSERT_EQ(map.open(utils::path(dir.write("abc", "abcdef")), 2, 3), SdkError_Ok);
    EXPECT_EQ(map.size(), 6u);
    EXPECT_EQ(std::string(map.data(), 6), "abcdef");
    // A failed open keeps the mapping there was.
    EXPECT_EQ(map.open(utils::path(dir.file("missing")), ~0ull, 0), SdkError_NotFound);
    EXPECT_EQ(std::string(map.data(), 6), "abcdef");

    // Two read maps of one file live side by side.
    utils::ro_mmfile second(utils::path(dir.file("abc")), ~0ull, 0);
    EXPECT_TRUE(second.isOpen());

    EXPECT_EQ(map.open(utils::path(dir.path()), ~0ull, 0), SdkError_OpenFailed);
    EXPECT_TRUE(map.isOpen());
}

TEST_F(MmFileTest, LinesReadInPlace)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        char separator;
        std::vector<std::string> lines;
        std::uint64_t count;
    };
    const Case cases[] = {
        {"CR LF and LF", "a\r\nb\n\nc", '\n', {"a", "b", "", "c"}, 4},
        {"no final LF", "a\nb", '\n', {"a", "b"}, 2},
        {"final LF", "a\nb\n", '\n', {"a", "b"}, 2},
        {"lone CR", "a\rb\n", '\n', {"a\rb"}, 1},
        {"CR at the end", "a\r", '\n', {"a\r"}, 1},
        {"separator", "x;;y", ';', {"x", "", "y"}, 3},
        {"CR kept with another separator", "x\r;y", ';', {"x\r", "y"}, 2},
        {"only LF", "\n", '\n', {""}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        utils::ro_mmfile map(utils::path(dir.write("f", c.bytes)), ~0ull, 0, c.separator);
        ASSERT_TRUE(map.isOpen());
        EXPECT_EQ(map.lineCount(), c.count);
        SdkError last;
        EXPECT_EQ(mappedLines(map, last), c.lines);
        EXPECT_EQ(last, SdkError_EndOfData);
        EXPECT_TRUE(map.isEOF());
        // The count covers the whole mapping wherever the cursor is.
        EXPECT_EQ(map.lineCount(), c.count);
        map.setReadAtBegin();
        EXPECT_FALSE(map.isEOF());
        EXPECT_EQ(mappedLines(map, last), c.lines);
    }
}

TEST_F(MmFileTest, MovingHandsTheMappingOver)
{
    ScratchFolder dir;
    utils::ro_mmfile a(utils::path(dir.write("f", "one\ntwo")), ~0ull, 0);
    const char *line;
    std::uint64_t length;
    ASSERT_EQ(a.readLine(line, length), SdkError_Ok);
    utils::ro_mmfile b(std::move(a));
    EXPECT_FALSE(a.isOpen());
    ASSERT_EQ(b.readLine(line, length), SdkError_Ok);
    EXPECT_EQ(std::string(line, length), "two");
    utils::ro_mmfile c;
    c = std::move(b);
    EXPECT_TRUE(c.isEOF());
    c.close();
    EXPECT_FALSE(c.isOpen());
    c.setReadAtBegin();
    EXPECT_EQ(c.readLine(line, length), SdkError_NotOpen);
}

TEST_F(MmFileTest, WritingWithinTheMapping)
{
    ScratchFolder dir;
    const std::string name = dir.file("out");
    {
        utils::wo_mmfile map(utils::path(name), 10);
        ASSERT_TRUE(map.isOpen());
        EXPECT_EQ(map.size(), 10u);
        struct Case
        {
            std::uint64_t n, offset;
            SdkError code;
        };
        const Case cases[] = {
            {11, 0, SdkError_OutOfRange}, {4, 8, SdkError_OutOfRange},  {2, 8, SdkError_Ok},
            {0, 10, SdkError_Ok},         {0, 11, SdkError_OutOfRange}, {1, ~0ull, SdkError_OutOfRange},
            {~0ull, 2, SdkError_OutOfRange},
        };
        const char bytes[16] = "ABCDEFGHIJKLMNO";
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.n) + " at " + std::to_string(c.offset));
            EXPECT_EQ(map.write(bytes, c.n, c.offset), c.code);
        }
        EXPECT_EQ(map.write(bytes, 11), SdkError_OutOfRange);
        EXPECT_EQ(map.write(nullptr, 1), SdkError_InvalidArgument);
        EXPECT_EQ(map.write(nullptr, 1, 0), SdkError_InvalidArgument);
        EXPECT_EQ(map.write("xyz", 3), SdkError_Ok);
    }
    EXPECT_EQ(ScratchFolder::read(name), std::string("xyz\0\0\0\0\0AB", 10));

    // An existing file is emptied and set to the new size.
    dir.write("big", std::string(100, 'q'));
    {
        utils::wo_mmfile map(utils::path(dir.file("big")), 16);
        ASSERT_TRUE(map.isOpen());
    }
    EXPECT_EQ(ScratchFolder::read(dir.file("big")), std::string(16, '\0'));
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(MmFileTest, NewFileTakesTheUsualMode)
{
    ScratchFolder dir;
    const std::string name = dir.file("fresh");
    const mode_t old = ::umask(022);
    {
        utils::wo_mmfile map(utils::path(name), 4);
        EXPECT_TRUE(map.isOpen());
    }
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(MmFileTest, FailedWriteMaps)
{
    ScratchFolder dir;
    utils::wo_mmfile map;
    EXPECT_EQ(map.open(utils::path(dir.file("missing")), 0), SdkError_InvalidArgument);
    EXPECT_FALSE(map.isOpen());
    EXPECT_FALSE(utils::path(dir.file("missing")).isExist());
    EXPECT_EQ(map.write("x", 1), SdkError_OutOfRange);
    EXPECT_TRUE(capturedTexts().empty());

    EXPECT_EQ(map.open(utils::path(dir.file("no/such/folder")), 4), SdkError_OpenFailed);
    EXPECT_EQ(countMatching(R"(\(MmFileMap\.h:\d+\) wo_mmfile::open failed, .+)"), 1);

    ASSERT_EQ(map.open(utils::path(dir.file("kept")), 4), SdkError_Ok);
    ASSERT_EQ(map.write("keep", 4), SdkError_Ok);
    EXPECT_EQ(map.open(utils::path(dir.file("no/such")), 4), SdkError_OpenFailed);
    EXPECT_TRUE(map.isOpen());
    utils::wo_mmfile other(std::move(map));
    EXPECT_FALSE(map.isOpen());
    other.close();
    EXPECT_EQ(ScratchFolder::read(dir.file("kept")), "keep");
}

TEST_F(MmFileTest, EncodingOfAFile)
{
    ScratchFolder dir;
    struct Case
    {
        const char *name;
        std::string bytes;
        utils::CodecType expected;
    };
    const Case cases[] = {
        {"UTF-16 mark", "\xFF\xFE" "a\0", utils::UNICODE},
        {"UTF-16 BE mark", "\xFE\xFF\0a", utils::UNICODE_BE},
        {"UTF-8 text", "h\xC3\xA9llo", utils::UTF8},
        {"GBK text", "\xB0\xA1\xB0\xA1", utils::UNKNOWN},
        {"empty", "", utils::UNKNOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utils::encodeDetect(utils::path(dir.write("f", c.bytes)), 0), c.expected);
    }
    EXPECT_EQ(utils::encodeDetect(utils::path(dir.file("missing")), 0), utils::UNKNOWN);
}
