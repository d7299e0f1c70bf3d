#include "functional/LibraryLoader.h"

#include "filesystem/Path.h"

#include "LogCapture.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace {

using LibraryLoaderTest = CapturedLogTest;

const std::string samplePath = ZT_SDK_LOADER_SAMPLE;

std::string folderOf(const std::string &file) { return file.substr(0, file.rfind('/')); }

} // namespace

TEST_F(LibraryLoaderTest, LoadsAndFindsSymbols)
{
    utils::LibraryLoader loader{utils::path(samplePath)};
    ASSERT_TRUE(loader.isOpen());
    using Answer = int (*)();
    auto answer = reinterpret_cast<Answer>(loader.getFuncAddress("zt_loader_sample_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(loader.getFuncAddress("zt_loader_sample_answer"), reinterpret_cast<void *>(answer));
    EXPECT_EQ(loader.getFuncAddress("zt_no_such_symbol"), nullptr);
    EXPECT_EQ(loader.getFuncAddress("zt_no_such_symbol"), nullptr);
    EXPECT_TRUE(capturedTexts().empty());

    loader.close();
    EXPECT_FALSE(loader.isOpen());
    EXPECT_EQ(loader.getFuncAddress("zt_loader_sample_answer"), nullptr);
    EXPECT_EQ(countMatching(R"(\(LibraryLoader\.cpp:\d+\) library not loaded\.)"), 1);
    // Reopening works after a close.
    EXPECT_EQ(loader.open(utils::path(samplePath)), SdkError_Ok);
    EXPECT_NE(loader.getFuncAddress("zt_loader_sample_answer"), nullptr);
}

TEST_F(LibraryLoaderTest, PathsThatDoNotLoad)
{
    ScratchFolder dir;
    struct Case
    {
        const char *name;
        std::string file;
        SdkError code;
        const char *line;
    };
    const Case cases[] = {
        {"missing", dir.file("missing.so"), SdkError_NotFound, R"(.*library load failed: path not found\.)"},
        {"empty path", "", SdkError_NotFound, R"(.*library load failed: path not found\.)"},
        {"text file", dir.write("text.so", "not a library\n"), SdkError_LoadFailed,
         R"(.*library load failed: Failed to load library: -?\d+, .+\n)"},
        {"folder", dir.path(), SdkError_LoadFailed, R"(.*library load failed: Failed to load library: -?\d+, .+\n)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        captureRecord().clear();
        utils::LibraryLoader loader;
        ASSERT_EQ(loader.open(utils::path(samplePath)), SdkError_Ok);
        EXPECT_EQ(loader.open(utils::path(c.file)), c.code);
        // The first library was closed before the attempt.
        EXPECT_FALSE(loader.isOpen());
        EXPECT_EQ(countMatching(c.line), 1);
        SdkError err = SdkError_Ok;
        EXPECT_EQ(utils::LibraryLoader::loadLibrary(utils::path(c.file), err), nullptr);
        EXPECT_EQ(err, c.code);
        err = SdkError_Ok;
        EXPECT_EQ(utils::LibraryLoader::getFuncAddress(utils::path(c.file), "zt_loader_sample_answer", err), nullptr);
        EXPECT_EQ(err, c.code);
    }
}

// A bare name must open the file in the working folder, not one found on the library paths.
TEST_F(LibraryLoaderTest, ABareNameIsTheFileInTheWorkingFolder)
{
    ScratchFolder dir;
    dir.write("libc.so.6", "not a library\n");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    utils::LibraryLoader loader;
    EXPECT_EQ(loader.open(utils::path("libc.so.6")), SdkError_LoadFailed);
    ASSERT_EQ(chdir(saved), 0);
}

TEST_F(LibraryLoaderTest, TheRegistrySharesOneLoaderPerText)
{
    SdkError err = SdkError_Failed;
    const auto first = utils::LibraryLoader::loadLibrary(utils::path(samplePath), err);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(err, SdkError_Ok);
    err = SdkError_Failed;
    EXPECT_EQ(utils::LibraryLoader::loadLibrary(utils::path(samplePath), err), first);
    EXPECT_EQ(err, SdkError_Ok);

    const std::string other = folderOf(samplePath) + "/./" + samplePath.substr(samplePath.rfind('/') + 1);
    const auto second = utils::LibraryLoader::loadLibrary(utils::path(other), err);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);

    using Answer = int (*)();
    auto answer = reinterpret_cast<Answer>(
        utils::LibraryLoader::getFuncAddress(utils::path(samplePath), "zt_loader_sample_answer", err));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(err, SdkError_Ok);
    EXPECT_EQ(answer(), 42);
}
