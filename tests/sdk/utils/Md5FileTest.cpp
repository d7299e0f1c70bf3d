#include "algorithm/Md5.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

// The digest the system's md5sum prints, in the library's upper-case digits.
std::string md5sumOf(const std::string &file)
{
    std::string out;
    if (FILE *pipe = popen(("md5sum '" + file + "'").c_str(), "r")) {
        char buffer[256];
        if (std::fgets(buffer, sizeof buffer, pipe))
            out = buffer;
        pclose(pipe);
    }
    out = out.substr(0, 32);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

} // namespace

TEST(Md5FileTest, DigestOfTheWholeFile)
{
    ScratchFolder dir;
    std::string big;
    for (int i = 0; i < 100000; ++i)
        big += static_cast<char>(i * 7 + i / 256);
    for (const std::string &content : {std::string("abc"), std::string("a\0b\r\n", 5), big}) {
        std::string name = dir.write("f", content);
        const std::string expected = md5sumOf(name);
        ASSERT_EQ(expected.size(), 32u);
        EXPECT_EQ(utils::algorithm::md5::md5File(&name[0]), expected);
    }
    // RFC 1321's vector for "abc".
    std::string abc = dir.write("abc", "abc");
    EXPECT_EQ(utils::algorithm::md5::md5File(&abc[0]), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Md5FileTest, NothingToDigestGivesAnEmptyText)
{
    ScratchFolder dir;
    std::string empty = dir.write("empty", "");
    std::string missing = dir.file("missing");
    EXPECT_EQ(utils::algorithm::md5::md5File(&empty[0]), "");
    EXPECT_EQ(utils::algorithm::md5::md5File(&missing[0]), "");
    EXPECT_EQ(utils::algorithm::md5::md5File(nullptr), "");
}
