/*
 * Checks XOR with a repeating key through the string and buffer forms of encode and decode, which
 * must agree. The table runs each input through a copy, a raw buffer and an in-place string, then
 * back again.
 */
#include "algorithm/Xor.h"

#include <gtest/gtest.h>

#include <string>

namespace XOR = utils::algorithm::XOR;

TEST(XorTest, KeyRepeatsOverTheBytes)
{
    struct Case
    {
        const char *name;
        std::string input;
        std::string key;
        std::string expected;
    };
    // Explicit lengths keep zero bytes that would otherwise end the literal. With key 01 02,
    // "abcde" starts 61^01=60, 62^02=60, 63^01=62: the third byte meets the first key byte again.
    const Case cases[] = {
        {"one-byte key", std::string("\x00\x01\xFF\x41", 4), "\x20", std::string("\x20\x21\xDF\x61", 4)},
        {"key shorter than the data", "abcde", std::string("\x01\x02", 2), std::string("\x60\x60\x62\x66\x64", 5)},
        {"key longer than the data", "ab", "\x01\x01\x7F", std::string("\x60\x63", 2)},
        {"zero bytes survive", std::string("\x00\x00\x00", 3), "k", "kkk"},
        {"empty data", "", "key", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XOR::encode(c.input, c.key.data(), c.key.size()), c.expected);
        EXPECT_EQ(XOR::decode(c.input.data(), c.input.size(), c.key.data(), c.key.size()), c.expected);
        std::string inPlace = c.input;
        // Comparing addresses shows that the argument itself is changed and returned, not a copy.
        EXPECT_EQ(&XOR::encode(inPlace, c.key.data(), c.key.size()), &inPlace);
        EXPECT_EQ(inPlace, c.expected);
        // Twice with the same key restores the input.
        EXPECT_EQ(XOR::decode(inPlace, c.key.data(), c.key.size()), c.input);
    }
}

TEST(XorTest, BufferFormWorksInPlaceAndAnswersTheBuffer)
{
    char buffer[] = {'a', 'b', 'c'};
    EXPECT_EQ(XOR::encode(buffer, 3, "\x01", 1), buffer);
    EXPECT_EQ(std::string(buffer, 3), "`cb");
    EXPECT_EQ(XOR::decode(buffer, 3, "\x01", 1), buffer);
    EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST(XorTest, EmptyKeyLeavesTheDataUnchanged)
{
    char buffer[] = {'x', 'y'};
    EXPECT_EQ(XOR::encode(buffer, 2, "", 0), buffer);
    EXPECT_EQ(std::string(buffer, 2), "xy");
    // A null key counts as empty even with a length of 3; the next check has a real key with
    // length 0.
    EXPECT_EQ(XOR::encode(std::string("xy"), nullptr, 3), "xy");
    EXPECT_EQ(XOR::decode("xy", 2, "k", 0), "xy");
}
