// The lines of libutils.so that the parameter containers and documents build on, each checked
// as the containers use it. A failing row is mended in utils.
#include "ScratchFolder.h"

#include "filesystem/Path.h"
#include "filesystem/WoMmFile.h"
#include "string/JsonArray.h"
#include "string/JsonObject.h"
#include "string/JsonTag.h"
#include "string/Version.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

utils::JsonObject parsedObject(const std::string &text)
{
    utils::JsonObject object(utils::JsonLoad::instance);
    EXPECT_EQ(object.parser(text), SdkError_Ok) << text;
    return object;
}

struct UtilsLine
{
    const char *line;
    std::function<void()> check;
};

} // namespace

TEST(UtilsLines, HoldAsTheContainersUseThem)
{
    const UtilsLine lines[] = {
        {"a failed get leaves the target as it was",
         [] {
             const utils::JsonObject object = parsedObject(R"({"text":"abc","n":5})");
             int number = 7;
             EXPECT_EQ(object.get("missing", number), SdkError_NotFound);
             EXPECT_EQ(object.get("text", number), SdkError_WrongType);
             EXPECT_EQ(number, 7);
             std::string text = "old";
             EXPECT_EQ(object.get("n", text), SdkError_WrongType);
             EXPECT_EQ(text, "old");
         }},
        {"set replaces an entry at its place; keys keep first-set order",
         [] {
             utils::JsonObject object(utils::JsonSave::instance);
             object.set("a", 1);
             object.set("b", 2);
             object.set("c", 3);
             object.set("b", 20);
             EXPECT_EQ(object.keys(), (std::vector<std::string>{"a", "b", "c"}));
             EXPECT_EQ(object.stringfy(), R"({"a":1,"b":20,"c":3})");
         }},
        {"a float is written widened to double",
         [] {
             utils::JsonObject object(utils::JsonSave::instance);
             object.set("f", 0.1f);
             EXPECT_EQ(object.stringfy(), R"({"f":1.0000000149011612E-1})");
         }},
        {"JsonArray::add(true) stores the number 1",
         [] {
             utils::JsonObject object(utils::JsonSave::instance);
             utils::JsonArray array(utils::JsonSave::instance);
             array.add(true);
             object.setJsonArray("a", std::move(array));
             EXPECT_EQ(object.stringfy(), R"({"a":[1]})");
         }},
        {"getJsonObject gives a view into the parent's tree",
         [] {
             utils::JsonObject object = parsedObject(R"({"child":{"x":1}})");
             utils::JsonObject view(utils::JsonLoad::instance);
             ASSERT_EQ(object.getJsonObject("child", view), SdkError_Ok);
             view.set("y", 2);
             EXPECT_EQ(object.stringfy(), R"({"child":{"x":1,"y":2}})");
         }},
        {"bad text parses to 0x270001",
         [] {
             for (const char *text : {"", "{", "{\"a\":}", "[1,2]", "nul"}) {
                 utils::JsonObject object(utils::JsonLoad::instance);
                 EXPECT_EQ(object.parser(text, std::string(text).size()), SdkError_ParseFailed) << text;
             }
         }},
        {"Version::fromString(\"1.2\") keeps the old patch; 0.0.0 is not valid",
         [] {
             utils::Version version(3, 4, 5);
             version.fromString("1.2");
             EXPECT_EQ(version.toString(), "1.2.5");
             EXPECT_FALSE(utils::Version(0, 0, 0).isValid());
             EXPECT_TRUE(utils::Version(0, 0, 1).isValid());
             EXPECT_FALSE(utils::Version(-1, 5, 5).isValid());
         }},
        {"getExtensionA of a.JSON is .json",
         [] {
             EXPECT_EQ(utils::path("dir/a.JSON").getExtensionA(), ".json");
             EXPECT_EQ(utils::path("dir/noext").getExtensionA(), "");
         }},
        {"path::rename replaces an existing target",
         [] {
             ScratchFolder folder;
             const std::string from = folder.write("from.tmp", "new");
             folder.write("to.json", "old");
             EXPECT_TRUE(utils::path(from).rename(std::string("to.json")));
             EXPECT_EQ(ScratchFolder::read(folder.file("to.json")), "new");
             EXPECT_FALSE(utils::path::isExist(from));
         }},
        {"wo_mmfile::write past the end is 0x220000",
         [] {
             ScratchFolder folder;
             utils::wo_mmfile file(utils::path(folder.file("f")), 8);
             ASSERT_TRUE(file.isOpen());
             EXPECT_EQ(file.write("12345678", 8, 0), SdkError_Ok);
             EXPECT_EQ(file.write("12", 2, 7), SdkError_OutOfRange);
             EXPECT_EQ(file.write(nullptr, 2, 0), SdkError_InvalidArgument);
         }},
    };
    for (const UtilsLine &line : lines) {
        SCOPED_TRACE(line.line);
        line.check();
    }
}
