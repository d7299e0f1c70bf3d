/*
 * Checks the Base64 functions in both directions, together with the functions that work out result
 * lengths. Decoding comes in two forms: one returns a string, the other fills the caller's buffer
 * and answers with an SdkError and a size. The tests pin how the two treat lengths that are no
 * multiple of four, small buffers and characters outside the alphabet.
 */
#include "algorithm/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace base64 = utils::algorithm::base64;

TEST(Base64Test, StandardVectorsBothWays)
{
    struct Case
    {
        std::string bytes;
        std::string text;
    };
    // The last row needs its explicit length because the data starts with a zero byte. Its text
    // contains both '+' and '/'.
    const Case cases[] = {
        {"", ""},           {"f", "Zg=="},          {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xFF\xFE\x3E\x3F", 5), "AP/+Pj8="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64::encode(c.bytes), c.text);
        EXPECT_EQ(base64::encode(reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size()), c.text);
        EXPECT_EQ(base64::decode(c.text), c.bytes);
    }
}

TEST(Base64Test, EveryByteValueRoundTrips)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    // The three lengths leave 2, 0 and 1 bytes over after division by three, so the text ends in
    // one pad character, none and two.
    for (std::size_t length : {254u, 255u, 256u}) {
        const std::string part = bytes.substr(0, length);
        const std::string text = base64::encode(part);
        EXPECT_EQ(text.size(), base64::encodeResultLen(length));
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(base64::decode(text), part);
    }
}

TEST(Base64Test, ResultLengths)
{
    // Each started group of three bytes takes four characters: 7 bytes make three groups and so 12
    // characters.
    const std::size_t encoded[][2] = {{0, 0}, {1, 4}, {2, 4}, {3, 4}, {4, 8}, {5, 8}, {6, 8}, {7, 12}};
    for (const auto &row : encoded)
        EXPECT_EQ(base64::encodeResultLen(row[0]), row[1]) << row[0];

    struct Case
    {
        const char *text;
        std::size_t length;
    };
    // The length comes from the character count and the pads at the end alone. "Z=Zm" counts as 3
    // because its pad is not at the end, and a count that is no multiple of four gives 0.
    const Case decoded[] = {
        {"", 0},       {"Zg==", 1},     {"Zm8=", 2},   {"Zm9v", 3},   {"Zm9vYm", 0},
        {"Zm9", 0},    {"Zm9vYg==", 4}, {"Zm9vYmE=", 5}, {"Z=Zm", 3},
    };
    for (const Case &c : decoded)
        EXPECT_EQ(base64::decodeResultLen(c.text, std::strlen(c.text)), c.length) << c.text;
    EXPECT_EQ(base64::decodeResultLen(nullptr, 8), 0u);
}

// A null buffer asks for the size, which replaces the 99 passed in. With a buffer, outSize is its
// capacity: it changes to the needed size when too small, but stays as it was on success, so 10
// remains 10 for two decoded bytes.
TEST(Base64Test, BufferDecodeAnswersSizesAndCodes)
{
    struct Case
    {
        const char *name;
        const char *text;
        bool withBuffer;
        std::size_t outSize;
        SdkError code;
        std::size_t outSizeAfter;
    };
    const Case cases[] = {
        {"size query", "Zm9vYmE=", false, 99, SdkError_Ok, 5},
        {"size query of 6 characters", "Zm9vYm", false, 99, SdkError_ParseFailed, 0},
        {"size query of nothing", "", false, 99, SdkError_ParseFailed, 0},
        {"4 characters into 2 bytes", "Zm9v", true, 2, SdkError_NoMemory, 3},
        {"6 characters", "Zm9vYm", true, 8, SdkError_ParseFailed, 8},
        {"exact size", "Zm9v", true, 3, SdkError_Ok, 3},
        {"a larger buffer keeps its size", "Zm8=", true, 10, SdkError_Ok, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char out[16];
        std::memset(out, '#', sizeof out);
        std::size_t outSize = c.outSize;
        EXPECT_EQ(base64::decode(c.text, std::strlen(c.text), c.withBuffer ? out : nullptr, outSize), c.code);
        EXPECT_EQ(outSize, c.outSizeAfter);
        if (c.code != SdkError_Ok)
            EXPECT_EQ(out[0], '#') << "nothing written";
    }
    char out[4] = {'#', '#', '#', '#'};
    std::size_t outSize = sizeof out;
    ASSERT_EQ(base64::decode("Zm8=", 4, out, outSize), SdkError_Ok);
    // Only the decoded bytes are written, with no terminating zero after them.
    EXPECT_EQ(std::string(out, 4), "fo##");
}

TEST(Base64Test, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::string bytes;
    };
    // The result has the length computed from the text, and what follows the stop stays zero. "Zm
    // 9" promises three bytes; 'Z' and 'm' complete only 'f', and their leftover bits are not
    // written.
    const Case cases[] = {
        {"line break at character 5", "Zm9v\nmFy", std::string("foo\0\0\0", 6)},
        {"blank in the first group", "Zm 9", std::string("f\0\0", 3)},
        {"pad in the middle", "Zg==Zm9v", std::string("f\0\0\0\0\0", 6)},
        {"nothing decodable", "!!!!", std::string("\0\0\0", 3)},
        {"not a multiple of four", "Zm9vY", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base64::decode(c.text.data(), c.text.size()), c.bytes);
    }
}
