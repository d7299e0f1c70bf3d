/*
 * Reads JSON objects from files in a scratch folder and writes them back, comparing error codes
 * and file contents. A failure to get at any text is kept apart from text that does not parse. The
 * write test reads its own output again to close the circle.
 */
#include "filesystem/Path.h"
#include "string/JsonObject.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

TEST(JsonFileTest, ReadingAFile)
{
    ScratchFolder dir;
    struct Case
    {
        const char *name;
        const char *content;  // null: no file
        SdkError code;
    };
    // An empty file gives the same code as a missing one, not a parse error. Valid JSON whose root
    // is an array is a parse error.
    const Case cases[] = {
        {"missing", nullptr, SdkError_NotOpen},
        {"empty", "", SdkError_NotOpen},
        {"object", R"({"a":1,"b":"x"})", SdkError_Ok},
        {"no object", "[1,2]", SdkError_ParseFailed},
        {"cut short", R"({"a":)", SdkError_ParseFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.content ? dir.write(c.name, c.content) : dir.file(c.name);
        utils::JsonObject json{utils::JsonSave::instance};
        EXPECT_EQ(json.readFromFile(utils::path(name)), c.code);
        if (c.code == SdkError_Ok) {
            EXPECT_EQ(json.load("a", 0), 1);
            EXPECT_EQ(json.load("b", std::string()), "x");
        }
    }
}

TEST(JsonFileTest, WritingLeavesTheTextAlone)
{
    ScratchFolder dir;
    // The old content is longer than the new text, so leftover letters would show if the file were
    // not cut.
    const std::string name = dir.write("doc.json", std::string(200, 'z'));
    utils::JsonObject json{utils::JsonSave::instance};
    ASSERT_EQ(json.set("k", std::string("v")), SdkError_Ok);
    EXPECT_EQ(json.writeToFile(utils::path(name)), SdkError_Ok);
    EXPECT_EQ(ScratchFolder::read(name), R"({"k":"v"})");

    utils::JsonObject back{utils::JsonSave::instance};
    ASSERT_EQ(back.readFromFile(utils::path(name)), SdkError_Ok);
    EXPECT_EQ(back.stringfy(), json.stringfy());

    // Missing folders are not created.
    EXPECT_EQ(json.writeToFile(utils::path(dir.file("no/such/doc.json"))), SdkError_NotOpen);
}
