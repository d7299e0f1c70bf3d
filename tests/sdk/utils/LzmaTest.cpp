#include "LogCapture.h"

#include "algorithm/Lzma.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

namespace lzma = utils::algorithm::lzma;

namespace {

std::string packed(const std::string &data)
{
    return lzma::compress(reinterpret_cast<const unsigned char *>(data.data()), data.size());
}

std::string unpacked(const std::string &data)
{
    return lzma::decompress(reinterpret_cast<const unsigned char *>(data.data()), data.size());
}

unsigned long long storedLength(const std::string &stream)
{
    unsigned long long value = 0;
    for (int i = 12; i >= 5; --i)
        value = (value << 8) | static_cast<unsigned char>(stream[static_cast<std::size_t>(i)]);
    return value;
}

std::string withStoredLength(std::string stream, unsigned long long length)
{
    for (int i = 0; i < 8; ++i)
        stream[static_cast<std::size_t>(5 + i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return stream;
}

std::string randomText(std::size_t length, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text(length, '\0');
    for (char &c : text)
        c = static_cast<char>(byte(engine));
    return text;
}

struct Sample
{
    const char *name;
    std::string data;
};

std::vector<Sample> samples()
{
    std::string words;
    for (int i = 0; i < 5000; ++i)
        words += "speed " + std::to_string(i % 97) + " power 42;";
    return {
        {"nothing", ""},
        {"one byte", "x"},
        {"zero bytes inside", std::string("a\0b\0\0c", 6)},
        {"repetitive text", words},
        {"random bytes", randomText(70000, 7)},
    };
}

} // namespace

TEST(LzmaTest, StoredLayoutAndRoundTrip)
{
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.name);
        const std::string stream = packed(s.data);
        ASSERT_GE(stream.size(), 18u);
        EXPECT_EQ(stream.substr(0, 5), std::string("\x5D\x00\x10\x00\x00", 5));
        EXPECT_EQ(storedLength(stream), s.data.size());
        EXPECT_EQ(stream.substr(stream.size() - 5), std::string(5, '\0'));
        EXPECT_EQ(unpacked(stream), s.data);
    }
}

namespace {

std::string lzmaToolOutput(const std::string &file, const std::string &stream, const char *options)
{
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << stream;
    }
    const std::string command = std::string("xz --format=lzma -dc ") + options + " '" + file + "' > '" + file + ".out'";
    if (std::system(command.c_str()) != 0)
        return "<" + command + " failed>";
    std::ifstream in(file + ".out", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// The tool takes the 5 zero bytes after the stream for trailing data unless told to ignore it.
TEST(LzmaTest, TheStandardToolReadsWhatCompressWrites)
{
    char folder[] = "/tmp/zt-lzma-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/sample.lzma";
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.name);
        const std::string stream = packed(s.data);
        EXPECT_EQ(lzmaToolOutput(file, stream, "--single-stream"), s.data);
        EXPECT_EQ(lzmaToolOutput(file, stream.substr(0, stream.size() - 5), ""), s.data);
    }
    std::remove((file + ".out").c_str());
    std::remove(file.c_str());
    rmdir(folder);
}

using LzmaLogTest = CapturedLogTest;

TEST_F(LzmaLogTest, BadStreamsGiveNothingAndSaySo)
{
    const std::string good = packed(randomText(5000, 11));
    struct Case
    {
        const char *name;
        std::string stream;
        const char *line; // empty: no line
    };
    const Case cases[] = {
        {"12 bytes", good.substr(0, 12), ""},
        {"header only", good.substr(0, 13), R"(\(Lzma\.cpp:\d+\) lzma decompress failed: .*)"},
        {"stream cut in the middle", good.substr(0, good.size() / 2), R"(\(Lzma\.cpp:\d+\) lzma decompress failed: .*)"},
        {"bad property byte", "\xFF" + good.substr(1), R"(\(Lzma\.cpp:\d+\) lzma decompress failed: .*)"},
        // Neither length may be set aside before a byte is decoded.
        {"a terabyte claimed", withStoredLength(good, 1ull << 40),
         R"(\(Lzma\.cpp:\d+\) lzma decompress: unpacked length 1099511627776 is past the limit of 268435456 bytes)"},
        {"unknown length", withStoredLength(good, ~0ull),
         R"(\(Lzma\.cpp:\d+\) lzma decompress: unpacked length 18446744073709551615 is past the limit of 268435456 bytes)"},
        {"one byte past the limit", withStoredLength(good, (256ull << 20) + 1),
         R"(\(Lzma\.cpp:\d+\) lzma decompress: unpacked length 268435457 is past the limit of 268435456 bytes)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        captureRecord().clear();
        EXPECT_EQ(unpacked(c.stream), "");
        if (*c.line)
            EXPECT_EQ(countMatching(c.line), 1) << (capturedTexts().empty() ? "" : capturedTexts()[0]);
        else
            EXPECT_TRUE(capturedTexts().empty());
    }
    EXPECT_EQ(lzma::decompress(nullptr, 100), "");
}
