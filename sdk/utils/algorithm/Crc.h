#pragma once

#include "UtilsExport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace utils {
namespace algorithm {
namespace crc {

// Parametrised CRCs of the published catalogue, chosen by number; the numbers are stored by
// callers, so they never change. Input and output reflection are equal in every member.
enum CRC8Algorithms : std::uint8_t {
    CRC8_SMBUS = 0,
    CRC8_CDMA2000 = 1,
    CRC8_DARC = 2,
    CRC8_DVB_S2 = 3,
    CRC8_AES = 4,
    CRC8_I_CODE = 5,
    CRC8_I_432_1 = 6,
    CRC8_MAXIM_DOW = 7,
    CRC8_ROHC = 8,
    CRC8_WCDMA = 9,
};

enum CRC16Algorithms : std::uint8_t {
    CRC16_ARC = 0,
    CRC16_SPI_FUJITSU = 1,
    CRC16_UMTS = 2,
    CRC16_NONE = 3, // no parameter set: always 0
    CRC16_IBM_3740 = 4,
    CRC16_CDMA2000 = 5,
    CRC16_DDS_110 = 6,
    CRC16_DECT_R = 7,
    CRC16_DECT_X = 8,
    CRC16_DNP = 9,
    CRC16_EN_13757 = 10,
    CRC16_GENIBUS = 11,
    CRC16_KERMIT = 12,
    CRC16_MAXIM_DOW = 13,
    CRC16_MCRF4XX = 14,
    CRC16_MODBUS = 15,
    CRC16_RIELLO = 16,
    CRC16_T10_DIF = 17,
    CRC16_TELEDISK = 18,
    CRC16_TMS37157 = 19,
    CRC16_USB = 20,
    CRC16_IBM_SDLC = 21,
    CRC16_XMODEM = 22,
    CRC16_ISO_IEC_14443_3_A = 23,
};

enum CRC32Algorithms : std::uint8_t {
    CRC32_ISO_HDLC = 0,
    CRC32_BZIP2 = 1,
    CRC32_JAMCRC = 2,
    CRC32_MPEG_2 = 3,
    CRC32_CKSUM = 4,
    CRC32_SATA = 5,
    CRC32_XFER = 6,
    CRC32_ISCSI = 7,
    CRC32_BASE91_D = 8,
    CRC32_AIXM = 9,
};

enum CRC64Algorithms : std::uint8_t {
    CRC64_ECMA_182 = 0,
    CRC64_GO_ISO = 1,
    CRC64_WE = 2,
    CRC64_XZ = 3,
};

// A number outside the table, and CRC16_NONE, give 0.
UTILS_API unsigned char crc(const char *data, std::size_t length, CRC8Algorithms algorithm);
UTILS_API unsigned short crc(const char *data, std::size_t length, CRC16Algorithms algorithm);
UTILS_API unsigned int crc(const char *data, std::size_t length, CRC32Algorithms algorithm);
UTILS_API unsigned long long crc(const char *data, std::size_t length, CRC64Algorithms algorithm);

// The CRC as upper-case hexadecimal digits, zero-padded to the width: 2, 4, 8 or 16 digits.
UTILS_API std::string crcHexString(const char *data, std::size_t length, CRC8Algorithms algorithm);
UTILS_API std::string crcHexString(const char *data, std::size_t length, CRC16Algorithms algorithm);
UTILS_API std::string crcHexString(const char *data, std::size_t length, CRC32Algorithms algorithm);
UTILS_API std::string crcHexString(const char *data, std::size_t length, CRC64Algorithms algorithm);

} // namespace crc
} // namespace algorithm
} // namespace utils
