// The string helpers on outside text: glob patterns, hexadecimal dumps, bounded scans into
// small buffers and version texts. Nothing may crash or write past a capacity.
#include "string/StringUtils.h"
#include "string/Version.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Being different from NUL, it also shows up a terminator written one place past the capacity.
constexpr char kCanary = '\x5A';

// A small buffer with guard bytes behind its capacity.
struct Guarded
{
    // The largest capacity used below is 5, so at least 7 guard bytes follow it.
    char bytes[12];
    Guarded() { std::memset(bytes, kCanary, sizeof bytes); }
    void check(unsigned capacity) const
    {
        for (std::size_t i = capacity; i < sizeof bytes; ++i)
            if (bytes[i] != kCanary)
                std::abort();
    }
};

void fuzzPattern(const std::string &input)
{
    // The first line is the pattern and the rest is the text: "a*\nabc" matches "a*" against
    // "abc". Without a line end the whole input is the pattern and the text is empty.
    const std::size_t split = input.find('\n');
    const std::string pattern = input.substr(0, split);
    const std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);
    utils::stringPatternMatch(pattern.data(), pattern.size(), text.data(), text.size(), false);
    utils::stringPatternMatch(pattern.data(), pattern.size(), text.data(), text.size(), true);
    // Each char is widened on its own, with no decoding.
    const std::wstring widePattern(pattern.begin(), pattern.end());
    const std::wstring wideText(text.begin(), text.end());
    utils::stringPatternMatch(widePattern.data(), widePattern.size(), wideText.data(), wideText.size(), true);
}

void fuzzHex(const std::string &input)
{
    const std::vector<char> bytes = utils::dumpFromHexString(input.data(), input.size());
    // The input need not be clean hexadecimal. Whatever bytes the first pass yields must survive
    // being written with spaces and read again.
    const std::string dump = utils::dumpToHexString(bytes.data(), bytes.size(), ' ');
    if (utils::dumpFromHexString(dump.data(), dump.size()) != bytes)
        std::abort();
}

void fuzzScan(const std::string &input)
{
    const char *text = input.c_str();
    {
        Guarded word;
        int n = 0;
        // Unlike the standard sscanf, this one takes a capacity after each text buffer. With 4
        // here, bytes 4 to 11 must keep the guard value.
        utils::sscanf(text, "%s %d", word.bytes, 4u, &n);
        word.check(4);
    }
    {
        Guarded set, one;
        utils::sscanf(text, "%[^,],%c", set.bytes, 3u, one.bytes, 1u);
        set.check(3);
        one.check(1);
    }
    {
        Guarded chars, word;
        // Both widths equal their capacities, so a full match leaves no spare place; the starred
        // set stores nothing and takes no argument.
        utils::sscanf(text, "%5c%*[ ]%2s", chars.bytes, 5u, word.bytes, 2u);
        chars.check(5);
        word.check(2);
    }
    {
        Guarded none;
        // With no capacity at all, not even a terminator may be stored.
        utils::sscanf(text, "%s", none.bytes, 0u);
        none.check(0);
    }
    // These are only targets to write to; nothing reads them afterwards, so ip[0] can also take
    // the %n below.
    int ip[4];
    unsigned mac[6];
    double real;
    utils::sscanf(text, "%d.%d.%d.%d", &ip[0], &ip[1], &ip[2], &ip[3]);
    utils::sscanf(text, "%x:%x:%x:%x:%x:%x", &mac[0], &mac[1], &mac[2], &mac[3], &mac[4], &mac[5]);
    utils::sscanf(text, "%lf%n", &real, &ip[0]);
}

void fuzzVersion(const std::string &input)
{
    const utils::Version read(input);
    // All three parts are written, so the text reads back to the same version.
    if (utils::Version(read.toString()) != read)
        std::abort();
    (void)read.isValid();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    fuzzPattern(input);
    fuzzHex(input);
    fuzzScan(input);
    fuzzVersion(input);
    return 0;
}
