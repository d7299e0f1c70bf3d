/*
 * Packs a byte buffer into a framed LZMA1 stream and unpacks it again through liblzma. Packing
 * encodes straight into its place in the result string, then writes the header in front and cuts
 * the string to size. Unpacking checks the length the header claims against a limit, then decodes
 * in chunks and accepts the result only if it has exactly that length. Both report failure as an
 * empty string.
 */
#include "algorithm/Lzma.h"

#include "algorithm/LzmaLimit.h"
#include "log/LogSource.h"

#include <lzma.h>

#include <algorithm>

namespace {

// One property byte, four dictionary bytes and eight length bytes.
constexpr std::size_t lzmaHeaderSize = 13;
constexpr std::size_t lzmaTrailerSize = 5;
constexpr std::uint32_t lzmaDictionarySize = 4096;
constexpr std::uint32_t lzmaLc = 3;
constexpr std::uint32_t lzmaLp = 0;
constexpr std::uint32_t lzmaPb = 2;

// Writes the lowest byte first: 4096 in four bytes becomes 00 10 00 00.
void lzmaPutLittleEndian(char *to, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        to[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t lzmaReadLittleEndian64(const unsigned char *from)
{
    std::uint64_t value = 0;
    // Starts at the last byte, so that the first one ends up lowest.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | from[i];
    return value;
}

// Raw LZMA1 with the known size, so the stream carries no end marker, as the header promises.
bool lzmaEncodeRaw(const unsigned char *data, std::size_t length, char *out, std::size_t capacity,
                   std::size_t &packed)
{
    lzma_options_lzma options;
    // The preset fills the fields not set below; it returns true on failure.
    if (lzma_lzma_preset(&options, 0))
        return false;
    options.dict_size = lzmaDictionarySize;
    options.lc = lzmaLc;
    options.lp = lzmaLp;
    options.pb = lzmaPb;
    options.nice_len = 32;
    options.ext_flags = 0;
    options.ext_size_low = static_cast<std::uint32_t>(length);
    // Widened first, because shifting a 32-bit size_t by 32 is undefined.
    options.ext_size_high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(length) >> 32);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        return false;
    stream.next_in = data;
    stream.avail_in = length;
    stream.next_out = reinterpret_cast<std::uint8_t *>(out);
    stream.avail_out = capacity;
    lzma_ret ret = LZMA_OK;
    // A full output buffer can end the loop with LZMA_OK, which the return below counts as
    // failure.
    while (ret == LZMA_OK && stream.avail_out > 0)
        ret = lzma_code(&stream, LZMA_FINISH);
    packed = capacity - stream.avail_out;
    lzma_end(&stream);
    return ret == LZMA_STREAM_END;
}

} // namespace

namespace utils {
namespace algorithm {
namespace lzma {

std::string compress(const unsigned char *data, std::size_t length)
{
    if (!data && length)
        return std::string();
    // Leaves room for input that does not shrink: 300 bytes get 300 + 100 + 128 = 528.
    const std::size_t capacity = length + length / 3 + 128;
    // The zero fill also supplies the trailer: the bytes after the packed data are still zero when
    // the string is cut.
    std::string work(lzmaHeaderSize + capacity + lzmaTrailerSize, '\0');
    std::size_t packed = 0;
    if (!lzmaEncodeRaw(data, length, &work[lzmaHeaderSize], capacity, packed))
        return std::string();
    // (2 * 5 + 0) * 9 + 3 = 93, or 0x5D.
    work[0] = static_cast<char>((lzmaPb * 5 + lzmaLp) * 9 + lzmaLc);
    lzmaPutLittleEndian(&work[1], lzmaDictionarySize, 4);
    lzmaPutLittleEndian(&work[5], length, 8);
    work.resize(lzmaHeaderSize + packed + lzmaTrailerSize);
    return work;
}

std::string decompress(const unsigned char *data, std::size_t length)
{
    return decompressWithin(data, length, maxUnpackedLength);
}

std::string decompressWithin(const unsigned char *data, std::size_t length, std::uint64_t maxLength)
{
    if (!data || length < lzmaHeaderSize)
        return std::string();
    // A header may claim any length: nothing is set aside for it before bytes arrive.
    const std::uint64_t expected = lzmaReadLittleEndian64(data + 5);
    if (expected > maxLength) {
        UTILS_LOG(LogLevel_Error, "Utils", "lzma decompress: unpacked length %llu is past the limit of %llu bytes",
                  static_cast<unsigned long long>(expected), static_cast<unsigned long long>(maxLength));
        return std::string();
    }
    lzma_stream stream = LZMA_STREAM_INIT;
    // The dictionary a header asks for is bounded as the output is.
    if (lzma_alone_decoder(&stream, maxLength + (1u << 20)) != LZMA_OK)
        return std::string();
    stream.next_in = data;
    stream.avail_in = length;
    std::string out;
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, 1u << 20)));
    std::uint8_t chunk[1 << 16];
    lzma_ret ret = LZMA_OK;
    // Output of 150000 bytes fits in chunks of 65536, 65536 and 18928. Input that ends early stops
    // making progress, and liblzma then returns an error that ends the loop.
    while (ret == LZMA_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        ret = lzma_code(&stream, LZMA_FINISH);
        const std::size_t produced = sizeof chunk - stream.avail_out;
        // Tested before the append, so the result never outgrows the claimed length.
        if (out.size() + produced > expected) {
            ret = LZMA_DATA_ERROR;
            break;
        }
        out.append(reinterpret_cast<const char *>(chunk), produced);
    }
    lzma_end(&stream);
    // Input left over after the end of the stream, such as the trailer, is not looked at.
    if (ret != LZMA_STREAM_END || out.size() != expected) {
        UTILS_LOG(LogLevel_Error, "Utils", "lzma decompress failed: the stream is corrupt or ends early (%d, %zu of %llu bytes)",
                  static_cast<int>(ret), out.size(), static_cast<unsigned long long>(expected));
        return std::string();
    }
    return out;
}

} // namespace lzma
} // namespace algorithm
} // namespace utils
