/*
 * Computes CRCs of 8, 16, 32 and 64 bits by looking up a parameter set in a table of functions.
 * The enum type of the algorithm argument selects the overload and with it the table, and the enum
 * value is the index into that table. crcFromTable checks the index and calls the row, an instance
 * of crcOfRow that runs Boost's engine over the data. The crcHexString overloads format the same
 * results as text. Calls share no state of their own, so a checksum covers one buffer and cannot
 * be continued in a second call.
 */
#include "algorithm/Crc.h"

#include <boost/crc.hpp>

#include <cstdio>

namespace {

// The common signature that lets instances with different parameters sit in one table, one table
// per result type.
template <typename T>
using CrcRow = T (*)(const char *, std::size_t);

// One catalogue member; Boost keeps one shared table per width, polynomial and direction.
template <typename T, int Bits, T Poly, T Init, bool Reflected, T XorOut>
T crcOfRow(const char *data, std::size_t length)
{
    // Reflected is passed twice, for the input bytes and for the final remainder, so a parameter
    // set in which the two differ cannot be expressed here.
    boost::crc_optimal<Bits, Poly, Init, XorOut, Reflected, Reflected> engine;
    // With null or empty data the engine processes nothing and the answer is the checksum of an
    // empty message, which need not be 0: the I-432-1 row gives 0x00 ^ 0x55 = 0x55.
    if (data && length)
        engine.process_bytes(data, length);
    return static_cast<T>(engine.checksum());
}

// N is deduced from the array, so the bound follows the table when rows are added. An empty slot
// answers 0 just like a number past the end: for the 16-bit table that means 3, and 24 or more.
template <typename T, std::size_t N>
T crcFromTable(const CrcRow<T> (&rows)[N], unsigned index, const char *data, std::size_t length)
{
    if (index >= N || !rows[index])
        return 0;
    return rows[index](data, length);
}

using U8 = unsigned char;
using U16 = unsigned short;
using U32 = unsigned int;
using U64 = unsigned long long;

// Rows are found by position alone, so they must stay in the order of the CRC8Algorithms values. A
// row inserted in the middle would silently change the checksum behind the numbers after it.
const CrcRow<U8> crc8Rows[] = {
    crcOfRow<U8, 8, 0x07, 0x00, false, 0x00>, // SMBUS
    crcOfRow<U8, 8, 0x9B, 0xFF, false, 0x00>, // CDMA2000
    crcOfRow<U8, 8, 0x39, 0x00, true, 0x00>,  // DARC
    crcOfRow<U8, 8, 0xD5, 0x00, false, 0x00>, // DVB-S2
    crcOfRow<U8, 8, 0x1D, 0xFF, true, 0x00>,  // AES
    crcOfRow<U8, 8, 0x1D, 0xFD, false, 0x00>, // I-CODE
    crcOfRow<U8, 8, 0x07, 0x00, false, 0x55>, // I-432-1
    crcOfRow<U8, 8, 0x31, 0x00, true, 0x00>,  // MAXIM-DOW
    crcOfRow<U8, 8, 0x07, 0xFF, true, 0x00>,  // ROHC
    crcOfRow<U8, 8, 0x9B, 0x00, true, 0x00>,  // WCDMA
};

// The nullptr at index 3 holds the place of CRC16_NONE; without it the later rows would move down
// and no longer match their numbers. Many rows share the polynomial 0x1021 and differ only in
// initial value, reflection or final XOR.
const CrcRow<U16> crc16Rows[] = {
    crcOfRow<U16, 16, 0x8005, 0x0000, true, 0x0000>,  // ARC
    crcOfRow<U16, 16, 0x1021, 0x1D0F, false, 0x0000>, // SPI-FUJITSU
    crcOfRow<U16, 16, 0x8005, 0x0000, false, 0x0000>, // UMTS
    nullptr,
    crcOfRow<U16, 16, 0x1021, 0xFFFF, false, 0x0000>, // IBM-3740
    crcOfRow<U16, 16, 0xC867, 0xFFFF, false, 0x0000>, // CDMA2000
    crcOfRow<U16, 16, 0x8005, 0x800D, false, 0x0000>, // DDS-110
    crcOfRow<U16, 16, 0x0589, 0x0000, false, 0x0001>, // DECT-R
    crcOfRow<U16, 16, 0x0589, 0x0000, false, 0x0000>, // DECT-X
    crcOfRow<U16, 16, 0x3D65, 0x0000, true, 0xFFFF>,  // DNP
    crcOfRow<U16, 16, 0x3D65, 0x0000, false, 0xFFFF>, // EN-13757
    crcOfRow<U16, 16, 0x1021, 0xFFFF, false, 0xFFFF>, // GENIBUS
    crcOfRow<U16, 16, 0x1021, 0x0000, true, 0x0000>,  // KERMIT
    crcOfRow<U16, 16, 0x8005, 0x0000, true, 0xFFFF>,  // MAXIM-DOW
    crcOfRow<U16, 16, 0x1021, 0xFFFF, true, 0x0000>,  // MCRF4XX
    crcOfRow<U16, 16, 0x8005, 0xFFFF, true, 0x0000>,  // MODBUS
    crcOfRow<U16, 16, 0x1021, 0xB2AA, true, 0x0000>,  // RIELLO
    crcOfRow<U16, 16, 0x8BB7, 0x0000, false, 0x0000>, // T10-DIF
    crcOfRow<U16, 16, 0xA097, 0x0000, false, 0x0000>, // TELEDISK
    crcOfRow<U16, 16, 0x1021, 0x89EC, true, 0x0000>,  // TMS37157
    crcOfRow<U16, 16, 0x8005, 0xFFFF, true, 0xFFFF>,  // USB
    crcOfRow<U16, 16, 0x1021, 0xFFFF, true, 0xFFFF>,  // IBM-SDLC
    crcOfRow<U16, 16, 0x1021, 0x0000, false, 0x0000>, // XMODEM
    crcOfRow<U16, 16, 0x1021, 0xC6C6, true, 0x0000>,  // ISO-IEC-14443-3-A
};

// Several rows differ in a single parameter. JAMCRC is ISO-HDLC without the final XOR, so its
// result is the bitwise complement: "123456789" gives 0xCBF43926 under ISO-HDLC and 0x340BC6D9
// under JAMCRC.
const CrcRow<U32> crc32Rows[] = {
    crcOfRow<U32, 32, 0x04C11DB7, 0xFFFFFFFF, true, 0xFFFFFFFF>,  // ISO-HDLC
    crcOfRow<U32, 32, 0x04C11DB7, 0xFFFFFFFF, false, 0xFFFFFFFF>, // BZIP2
    crcOfRow<U32, 32, 0x04C11DB7, 0xFFFFFFFF, true, 0x00000000>,  // JAMCRC
    crcOfRow<U32, 32, 0x04C11DB7, 0xFFFFFFFF, false, 0x00000000>, // MPEG-2
    crcOfRow<U32, 32, 0x04C11DB7, 0x00000000, false, 0xFFFFFFFF>, // CKSUM
    crcOfRow<U32, 32, 0x04C11DB7, 0x52325032, false, 0x00000000>, // Serial ATA
    crcOfRow<U32, 32, 0x000000AF, 0x00000000, false, 0x00000000>, // XFER
    crcOfRow<U32, 32, 0x1EDC6F41, 0xFFFFFFFF, true, 0xFFFFFFFF>,  // ISCSI
    crcOfRow<U32, 32, 0xA833982B, 0xFFFFFFFF, true, 0xFFFFFFFF>,  // BASE91-D
    crcOfRow<U32, 32, 0x814141AB, 0x00000000, false, 0x00000000>, // AIXM
};

// WE and XZ differ only in the reflection flag, so mixing them up gives a different checksum
// without any error.
const CrcRow<U64> crc64Rows[] = {
    crcOfRow<U64, 64, 0x42F0E1EBA9EA3693ULL, 0, false, 0>,                                     // ECMA-182
    crcOfRow<U64, 64, 0x1BULL, ~0ULL, true, ~0ULL>,                                             // GO-ISO
    crcOfRow<U64, 64, 0x42F0E1EBA9EA3693ULL, ~0ULL, false, ~0ULL>,                              // WE
    crcOfRow<U64, 64, 0x42F0E1EBA9EA3693ULL, ~0ULL, true, ~0ULL>,                               // XZ
};

std::string crcHexDigits(unsigned long long value, int digits)
{
    // Room for the 16 digits of a 64-bit value and the terminating zero.
    char text[17];
    // The star takes the minimum width from digits, so 0x1F with 4 digits becomes "001F". A wider
    // value would not be cut; the callers pass the full width of their type.
    std::snprintf(text, sizeof text, "%0*llX", digits, value);
    return text;
}

} // namespace

namespace utils {
namespace algorithm {
namespace crc {

// The enum type matters as much as the number: 3 is DVB-S2 here but the empty slot in the 16-bit
// overload.
unsigned char crc(const char *data, std::size_t length, CRC8Algorithms algorithm)
{
    return crcFromTable(crc8Rows, algorithm, data, length);
}

unsigned short crc(const char *data, std::size_t length, CRC16Algorithms algorithm)
{
    return crcFromTable(crc16Rows, algorithm, data, length);
}

unsigned int crc(const char *data, std::size_t length, CRC32Algorithms algorithm)
{
    return crcFromTable(crc32Rows, algorithm, data, length);
}

unsigned long long crc(const char *data, std::size_t length, CRC64Algorithms algorithm)
{
    return crcFromTable(crc64Rows, algorithm, data, length);
}

std::string crcHexString(const char *data, std::size_t length, CRC8Algorithms algorithm)
{
    return crcHexDigits(crc(data, length, algorithm), 2);
}

// CRC16_NONE and numbers outside the table come out as "0000", which looks the same as a real
// checksum of 0.
std::string crcHexString(const char *data, std::size_t length, CRC16Algorithms algorithm)
{
    return crcHexDigits(crc(data, length, algorithm), 4);
}

std::string crcHexString(const char *data, std::size_t length, CRC32Algorithms algorithm)
{
    return crcHexDigits(crc(data, length, algorithm), 8);
}

std::string crcHexString(const char *data, std::size_t length, CRC64Algorithms algorithm)
{
    return crcHexDigits(crc(data, length, algorithm), 16);
}

} // namespace crc
} // namespace algorithm
} // namespace utils
