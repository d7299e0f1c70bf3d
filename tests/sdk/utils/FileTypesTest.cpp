/*
 * Runs wildcard lists against file paths and compares the joined pattern string with and without
 * exclusions. One list element can hold several patterns separated by ';', so matching, joining
 * and excluding work on the single patterns while size() counts elements. Most inputs sit in
 * tables, and SCOPED_TRACE names the row that failed. The last test uses the list as a container,
 * with counted construction, copy, move and indexing.
 */
#include "filesystem/FileTypes.h"
#include "filesystem/Path.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileTypesTest, MatchOnTheFileName)
{
    struct Case
    {
        const char *patterns, *file;
        bool matches;
    };
    // An empty piece matches any name when a ';' follows it, as in "a;;b" and ";*.x". After the
    // last ';' it counts for nothing, so "*.x;" still refuses c.y, and an empty list matches
    // nothing.
    const Case cases[] = {
        {"*.png", "/d/PHOTO.PNG", true},
        {"*.pn", "/d/PHOTO.PNG", false},
        {"*.jpg;*.png", "/d/a.png", true},
        {"a;;b", "/d/anything.xyz", true},
        {";*.x", "/d/c.y", true},
        {"*.x;", "/d/c.y", false},
        {"", "/d/c.y", false},
        {"*", "/d/c.y", true},
        {"***", "/d/c.y", true},
        // The file name is matched, not the folder that holds it.
        {"*.png", "/d.png/readme", false},
        {"*.longerthanname", "/d/a", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.patterns) + " / " + c.file);
        const FileTypes types{FileExtension(c.patterns, "label")};
        EXPECT_EQ(types.match(utils::path(c.file)), c.matches);
    }
    EXPECT_FALSE(FileTypes().match(utils::path("/d/a.png")));
    const FileTypes two{FileExtension("*.txt"), FileExtension("*.png")};
    EXPECT_TRUE(two.match(utils::path("/d/b.PNG")));
}

TEST(FileTypesTest, JoinedList)
{
    EXPECT_EQ(FileTypes().getFilterString(), "");
    EXPECT_EQ((FileTypes{FileExtension("*.a"), FileExtension("*.b")}).getFilterString(), "*.a;*.b");
    EXPECT_EQ((FileTypes{FileExtension("*.a;"), FileExtension("*.b")}).getFilterString(), "*.a;*.b");
    EXPECT_EQ((FileTypes{FileExtension("*.png;*.jpg"), FileExtension("*.bmp;")}).getFilterString(),
              "*.png;*.jpg;*.bmp");
    EXPECT_EQ((FileTypes{FileExtension(""), FileExtension("*.a"), FileExtension("")}).getFilterString(), "*.a");
    EXPECT_EQ((FileTypes{FileExtension("*.a"), FileExtension("*.a")}).getFilterString(), "*.a;*.a");
}

TEST(FileTypesTest, ExcludingTakesWholePatternsOut)
{
    struct Case
    {
        const char *excluded, *result;
    };
    // Exclusion compares whole patterns and minds the case: "*.JPG" leaves "*.jpg" in, although
    // matching a file ignores case.
    const Case cases[] = {
        {"*.jpg", "*.png;*.bmp"},
        {"*.b", "*.png;*.jpg;*.bmp"},
        {"*.JPG", "*.png;*.jpg;*.bmp"},
        {"*.png;*.bmp", "*.jpg"},
        {";;*.bmp;", "*.png;*.jpg"},
        {"", "*.png;*.jpg;*.bmp"},
        {"*.png;*.jpg;*.bmp", ""},
        {"jpg", "*.png;*.jpg;*.bmp"},
    };
    FileTypes types{FileExtension("*.png;*.jpg"), FileExtension("*.bmp")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.excluded);
        EXPECT_EQ(types.getFilterString(c.excluded), c.result);
    }
    // One exclusion takes one copy.
    FileTypes twice{FileExtension("*.a;*.a;*.c")};
    EXPECT_EQ(twice.getFilterString("*.a"), "*.a;*.c");
    // Two elements hold the three patterns, and the exclusions above changed only the returned
    // strings.
    EXPECT_EQ(types.size(), 2u);
}

TEST(FileTypesTest, BehavesAsTheVector)
{
    // Parentheses pick the count constructor; braces would build a list from the arguments.
    FileTypes counted(3);
    EXPECT_EQ(counted.size(), 3u);
    FileTypes filled(2, FileExtension("*.x"));
    EXPECT_EQ(filled.getFilterString(), "*.x;*.x");
    FileTypes copy(filled);
    FileTypes moved(std::move(filled));
    EXPECT_EQ(moved.size(), 2u);
    copy = counted;
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[0].label, "");
}
