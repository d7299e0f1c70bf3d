/*
 * Checks how a version is read from text, ordered and printed. The table builds a fresh version
 * for each text, while the assignment case carries one object through several texts, so its steps
 * depend on their order.
 */
#include "string/Version.h"

#include <gtest/gtest.h>

namespace {

// Reads the fields directly, so the parsing checks do not rest on toString().
std::string parts(const utils::Version &v)
{
    return std::to_string(v.major) + "," + std::to_string(v.minor) + "," + std::to_string(v.build);
}

} // namespace

TEST(Version, ParsingAndValidity)
{
    struct Case
    {
        const char *text;
        const char *parts;
        bool valid;
    };
    // The first non-zero part decides validity in these cases: 1,-5,-5 is valid, while 0,-1,5 and
    // 0,0,0 are not.
    const Case cases[] = {
        {"1.2", "1,2,0", true},
        {"2.0.4758", "2,0,4758", true},
        {"abc", "0,0,0", false},
        {"", "0,0,0", false},
        {"0.0.1", "0,0,1", true},
        {"0.-1.5", "0,-1,5", false},
        {"1.-5.-5", "1,-5,-5", true},
        {"-1.5.5", "-1,5,5", false},
        {"6.1.0-18-amd64", "6,1,0", true},
        {"3.x.7", "3,0,0", true},
        {" 4 . 5", "4,0,0", true},
    };
    for (const Case &c : cases) {
        const utils::Version v{std::string(c.text)};
        EXPECT_EQ(parts(v), c.parts) << c.text;
        EXPECT_EQ(v.isValid(), c.valid) << c.text;
        EXPECT_EQ(static_cast<bool>(v), c.valid) << c.text;
    }
}

TEST(Version, FromStringKeepsThePartsItCannotRead)
{
    // Starts with non-zero parts so that a kept part differs from a zeroed one: "1.2" has no third
    // part, and the 7 stays.
    utils::Version v(5, 6, 7);
    EXPECT_EQ(&v.fromString("1.2"), &v);
    EXPECT_EQ(parts(v), "1,2,7");
    v = std::string("9");
    EXPECT_EQ(parts(v), "9,2,7");
    v = std::string("junk");
    EXPECT_EQ(parts(v), "9,2,7");
}

TEST(Version, OrderAndText)
{
    using V = utils::Version;
    EXPECT_GT(V(1, 10, 0), V(1, 9, 99));
    EXPECT_LT(V(1, 9, 99), V(1, 10, 0));
    EXPECT_GE(V(2, 0, 0), V(2, 0, 0));
    EXPECT_LE(V(2, 0, 0), V(2, 0, 0));
    EXPECT_FALSE(V(2, 0, 0) > V(2, 0, 0));
    EXPECT_FALSE(V(2, 0, 0) < V(2, 0, 0));
    EXPECT_LT(V(0, -1, 5), V(0, 0, 0)); // signed comparison
    EXPECT_EQ(V(1, 2, 3), V(1, 2, 3));
    EXPECT_NE(V(1, 2, 3), V(1, 2, 4));
    EXPECT_EQ(V::g_sdkBuildVersion.toString(), "2.0.4758");
    // The minimum is written as a subtraction because 2147483648 does not fit a 32-bit int before
    // the minus applies.
    EXPECT_EQ(V(-1, -2147483647 - 1, 2147483647).toString(), "-1.-2147483648.2147483647");
    EXPECT_EQ(V().toString(), "0.0.0");
}
