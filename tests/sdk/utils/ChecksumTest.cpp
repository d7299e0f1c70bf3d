/*
 * Checks the CRC and MD5 functions. Four tables hold the CRC parameter sets by width, and
 * expectCatalogue() turns each row's number into the enumeration of that width, which selects the
 * crc() overload to compare with the row. Further tests compare with zlib and liblzma, ask for
 * numbers without a parameter set, and check the hexadecimal text. The MD5 tests use known digests
 * and pin the answer for empty input.
 */
#include "algorithm/Crc.h"
#include "algorithm/Md5.h"

#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

using namespace utils::algorithm::crc;

namespace {

// The array also holds a terminating zero, so the calls pass 9 as the length and not the size of
// the array.
const char checkInput[] = "123456789";

// One catalogue member by its published parameters and check value.
struct CrcRow
{
    // Cast to the enumeration, so it must agree with the numbering there; the name serves only as
    // a trace in failure messages.
    unsigned value;
    const char *name;
    // Given in unreflected form, also for reflected sets. emptyValue() turns it round where
    // needed.
    unsigned long long init;
    bool reflected;
    unsigned long long xorOut;
    unsigned long long check;
};

// Moves bit i to position bits - 1 - i: with 8 bits 0x01 becomes 0x80, and with 16 bits 0xB2AA
// becomes 0x554D. Bits above the width are dropped.
unsigned long long reflectBits(unsigned long long value, int bits)
{
    unsigned long long out = 0;
    for (int i = 0; i < bits; ++i) {
        if (value & (1ull << i))
            out |= 1ull << (bits - 1 - i);
    }
    return out;
}

// The CRC of no bytes is the initial register, reflected if the output is, then the final XOR.
unsigned long long emptyValue(const CrcRow &row, int bits)
{
    // Shifting a 64-bit value by 64 is undefined, so the full width needs its own case.
    const unsigned long long mask = bits == 64 ? ~0ull : (1ull << bits) - 1;
    // For GENIBUS the register 0xFFFF and the final XOR 0xFFFF cancel to 0, while DECT-R gives
    // 0x0001 from a zero register.
    return ((row.reflected ? reflectBits(row.init, bits) : row.init) ^ row.xorOut) & mask;
}

const CrcRow crc8Table[] = {
    {0, "SMBUS", 0x00, false, 0x00, 0xF4},    {1, "CDMA2000", 0xFF, false, 0x00, 0xDA},
    {2, "DARC", 0x00, true, 0x00, 0x15},      {3, "DVB-S2", 0x00, false, 0x00, 0xBC},
    {4, "AES", 0xFF, true, 0x00, 0x97},       {5, "I-CODE", 0xFD, false, 0x00, 0x7E},
    {6, "I-432-1", 0x00, false, 0x55, 0xA1},  {7, "MAXIM-DOW", 0x00, true, 0x00, 0xA1},
    {8, "ROHC", 0xFF, true, 0x00, 0xD0},      {9, "WCDMA", 0x00, true, 0x00, 0x25},
};

// Number 3 has no row, since ValuesWithoutParameterSetGiveZero expects 0 for it. DECT-R and DECT-X
// differ only in the final XOR with 1, hence the checks 0x007E and 0x007F.
const CrcRow crc16Table[] = {
    {0, "ARC", 0x0000, true, 0x0000, 0xBB3D},
    {1, "SPI-FUJITSU", 0x1D0F, false, 0x0000, 0xE5CC},
    {2, "UMTS", 0x0000, false, 0x0000, 0xFEE8},
    {4, "IBM-3740", 0xFFFF, false, 0x0000, 0x29B1},
    {5, "CDMA2000", 0xFFFF, false, 0x0000, 0x4C06},
    {6, "DDS-110", 0x800D, false, 0x0000, 0x9ECF},
    {7, "DECT-R", 0x0000, false, 0x0001, 0x007E},
    {8, "DECT-X", 0x0000, false, 0x0000, 0x007F},
    {9, "DNP", 0x0000, true, 0xFFFF, 0xEA82},
    {10, "EN-13757", 0x0000, false, 0xFFFF, 0xC2B7},
    {11, "GENIBUS", 0xFFFF, false, 0xFFFF, 0xD64E},
    {12, "KERMIT", 0x0000, true, 0x0000, 0x2189},
    {13, "MAXIM-DOW", 0x0000, true, 0xFFFF, 0x44C2},
    {14, "MCRF4XX", 0xFFFF, true, 0x0000, 0x6F91},
    {15, "MODBUS", 0xFFFF, true, 0x0000, 0x4B37},
    {16, "RIELLO", 0xB2AA, true, 0x0000, 0x63D0},
    {17, "T10-DIF", 0x0000, false, 0x0000, 0xD0DB},
    {18, "TELEDISK", 0x0000, false, 0x0000, 0x0FB3},
    {19, "TMS37157", 0x89EC, true, 0x0000, 0x26B1},
    {20, "USB", 0xFFFF, true, 0xFFFF, 0xB4C8},
    {21, "IBM-SDLC", 0xFFFF, true, 0xFFFF, 0x906E},
    {22, "XMODEM", 0x0000, false, 0x0000, 0x31C3},
    {23, "ISO-IEC-14443-3-A", 0xC6C6, true, 0x0000, 0xBF05},
};

// Sets that differ only in the final XOR have complementary checks: JAMCRC's 0x340BC6D9 is
// ISO-HDLC's 0xCBF43926 with all bits inverted, and BZIP2 and MPEG-2 form such a pair too.
const CrcRow crc32Table[] = {
    {0, "ISO-HDLC", 0xFFFFFFFF, true, 0xFFFFFFFF, 0xCBF43926},
    {1, "BZIP2", 0xFFFFFFFF, false, 0xFFFFFFFF, 0xFC891918},
    {2, "JAMCRC", 0xFFFFFFFF, true, 0x00000000, 0x340BC6D9},
    {3, "MPEG-2", 0xFFFFFFFF, false, 0x00000000, 0x0376E6E7},
    {4, "CKSUM", 0x00000000, false, 0xFFFFFFFF, 0x765E7680},
    {5, "Serial ATA", 0x52325032, false, 0x00000000, 0xCF72AFE8},
    {6, "XFER", 0x00000000, false, 0x00000000, 0xBD0BE338},
    {7, "ISCSI", 0xFFFFFFFF, true, 0xFFFFFFFF, 0xE3069283},
    {8, "BASE91-D", 0xFFFFFFFF, true, 0xFFFFFFFF, 0x87315576},
    {9, "AIXM", 0x00000000, false, 0x00000000, 0x3010BF7F},
};

// In the last three rows the all-ones register looks the same reflected and cancels against the
// final XOR, so their value for no bytes is 0.
const CrcRow crc64Table[] = {
    {0, "ECMA-182", 0, false, 0, 0x6C40DF5F0B497347ull},
    {1, "GO-ISO", ~0ull, true, ~0ull, 0xB90956C775A41001ull},
    {2, "WE", ~0ull, false, ~0ull, 0x62EC59E3F1A4F00Aull},
    {3, "XZ", ~0ull, true, ~0ull, 0x995DC9BBDF1939FAull},
};

// The caller names Enum, while N is deduced from the table. Results are widened to unsigned long
// long so that one comparison serves all four widths.
template <typename Enum, std::size_t N>
void expectCatalogue(const CrcRow (&table)[N], int bits)
{
    for (const CrcRow &row : table) {
        SCOPED_TRACE(row.name);
        const auto algorithm = static_cast<Enum>(row.value);
        EXPECT_EQ(static_cast<unsigned long long>(crc(checkInput, 9, algorithm)), row.check);
        EXPECT_EQ(static_cast<unsigned long long>(crc(checkInput, 0, algorithm)), emptyValue(row, bits));
        // With length 0 the pointer does not matter: null must give the same value as a valid one.
        EXPECT_EQ(static_cast<unsigned long long>(crc(nullptr, 0, algorithm)), emptyValue(row, bits));
    }
}

std::vector<char> checksumRandomBytes(std::mt19937 &engine, std::size_t length)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<char> bytes(length);
    for (char &b : bytes)
        b = static_cast<char>(byte(engine));
    return bytes;
}

} // namespace

TEST(CrcTest, EveryCatalogueMemberGivesItsCheckAndEmptyValue)
{
    expectCatalogue<CRC8Algorithms>(crc8Table, 8);
    expectCatalogue<CRC16Algorithms>(crc16Table, 16);
    expectCatalogue<CRC32Algorithms>(crc32Table, 32);
    expectCatalogue<CRC64Algorithms>(crc64Table, 64);
}

// Besides number 3 of the 16-bit sets, these are the first numbers past each table: 10, 24, 10 and
// 4. The answer must be 0 for differing data, and for no data as well, where a real set could give
// its initial register.
TEST(CrcTest, ValuesWithoutParameterSetGiveZero)
{
    const std::string input = "123456789";
    for (const std::string &data : {input, std::string("\xFF\x00\x80", 3), std::string()}) {
        EXPECT_EQ(crc(data.data(), data.size(), static_cast<CRC16Algorithms>(3)), 0);
        EXPECT_EQ(crc(data.data(), data.size(), static_cast<CRC8Algorithms>(10)), 0);
        EXPECT_EQ(crc(data.data(), data.size(), static_cast<CRC16Algorithms>(24)), 0);
        EXPECT_EQ(crc(data.data(), data.size(), static_cast<CRC32Algorithms>(10)), 0u);
        EXPECT_EQ(crc(data.data(), data.size(), static_cast<CRC64Algorithms>(4)), 0u);
        EXPECT_EQ(crc(data.data(), data.size(), static_cast<CRC64Algorithms>(255)), 0u);
    }
}

// Covers the two sets these libraries compute themselves, on data longer than the nine check
// bytes. The length 65537 does not fit in 16 bits, so a truncated length would show.
TEST(CrcTest, AgreesWithZlibAndLiblzmaOnRandomBuffers)
{
    std::mt19937 engine(20261218);
    for (std::size_t length : {1u, 7u, 64u, 1000u, 65537u}) {
        SCOPED_TRACE(length);
        const std::vector<char> data = checksumRandomBytes(engine, length);
        const auto *bytes = reinterpret_cast<const unsigned char *>(data.data());
        // Both libraries take a previous CRC to continue from, and 0 starts a new one.
        EXPECT_EQ(crc(data.data(), length, CRC32_ISO_HDLC), static_cast<unsigned int>(crc32(0, bytes, length)));
        EXPECT_EQ(crc(data.data(), length, CRC64_XZ), lzma_crc64(bytes, length, 0));
    }
}

// The text carries the value itself: a check text that were the same for every input (the
// format letters and padding alone) would let any stored data pass its check.
TEST(CrcTest, HexStringIsTheValueInUpperCaseDigitsPaddedToTheWidth)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::string expected;
    };
    // The width fixes the number of digits at 2, 4, 8 or 16. Numbers without a parameter set still
    // give a full row of zeros, not an empty text.
    const Case cases[] = {
        {"crc-32 check", crcHexString(checkInput, 9, CRC32_ISO_HDLC), "CBF43926"},
        {"crc-32 of nothing keeps 8 digits", crcHexString(checkInput, 0, CRC32_ISO_HDLC), "00000000"},
        {"crc-32 leading zero kept", crcHexString(checkInput, 9, CRC32_MPEG_2), "0376E6E7"},
        {"crc-8", crcHexString(checkInput, 9, CRC8_SMBUS), "F4"},
        {"crc-8 leading zero kept", crcHexString(checkInput, 9, CRC8_DARC), "15"},
        {"crc-16 small value padded", crcHexString(checkInput, 9, CRC16_DECT_R), "007E"},
        {"crc-16 without parameter set", crcHexString(checkInput, 9, CRC16_NONE), "0000"},
        {"crc-64", crcHexString(checkInput, 9, CRC64_XZ), "995DC9BBDF1939FA"},
        {"crc-64 past the table", crcHexString(checkInput, 9, static_cast<CRC64Algorithms>(4)), "0000000000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(Md5Test, DigestsOfTheReferenceVectorsInUpperCase)
{
    struct Case
    {
        std::string input;
        const char *digest;
    };
    // MD5 works on blocks of 64 bytes. The 62-character input leaves no room for the padding and
    // length in its block, and the 80-character one spans two blocks by itself.
    const Case cases[] = {
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(utils::algorithm::md5::md5String(c.input), c.digest);
        EXPECT_EQ(utils::algorithm::md5::md5String(c.input.data(), c.input.size()), c.digest);
    }
}

// MD5 does define a digest for an empty message, but these functions answer with an empty text
// instead. The same holds for a null pointer with a length other than 0.
TEST(Md5Test, NothingToDigestGivesAnEmptyText)
{
    EXPECT_EQ(utils::algorithm::md5::md5String(nullptr, 5), "");
    EXPECT_EQ(utils::algorithm::md5::md5String("abc", 0), "");
    EXPECT_EQ(utils::algorithm::md5::md5String(std::string()), "");
}
