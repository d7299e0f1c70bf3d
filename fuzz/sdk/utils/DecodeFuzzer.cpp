// Stored parameter documents as they come back from disk: base64 text, an LZMA stream with a
// header that may lie about its length, AES ciphertext. None may crash or over-allocate; what
// decodes must be consistent with what encodes.
#include "algorithm/Aes.h"
#include "algorithm/Base64.h"
#include "algorithm/Lzma.h"
#include "algorithm/LzmaLimit.h"
#include "log/LogMgr.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Small enough that a stream expanding a few bytes into the cap stays quick.
constexpr std::uint64_t fuzzUnpackedCap = 1u << 20;

void fuzzBase64(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    const std::string decoded = utils::algorithm::base64::decode(text, size);
    if (!decoded.empty() && decoded.size() != utils::algorithm::base64::decodeResultLen(text, size))
        std::abort();
    std::size_t outSize = 0;
    (void)utils::algorithm::base64::decode(text, size, nullptr, outSize);
    const std::string bytes(text, size);
    if (utils::algorithm::base64::decode(utils::algorithm::base64::encode(bytes)) != bytes)
        std::abort();
}

void fuzzLzma(const uint8_t *data, size_t size)
{
    const std::string out = utils::algorithm::lzma::decompressWithin(data, size, fuzzUnpackedCap);
    if (!out.empty()) {
        std::uint64_t stored = 0;
        for (int i = 12; i >= 5; --i)
            stored = (stored << 8) | data[i];
        if (out.size() != stored)
            std::abort();
    }
    // Setting up the encoder costs far more than a small input: one input in 16 round-trips.
    if (size == 0 || data[0] % 16 != 0)
        return;
    const std::string packed = utils::algorithm::lzma::compress(data, size);
    const std::string back = utils::algorithm::lzma::decompressWithin(
        reinterpret_cast<const unsigned char *>(packed.data()), packed.size(), fuzzUnpackedCap);
    if (back != std::string(reinterpret_cast<const char *>(data), size))
        std::abort();
}

void fuzzAes(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    // The first byte picks the algorithm (values past 8 included) and the key length.
    const auto algorithm = static_cast<utils::algorithm::aes::AESAlgorithm>(data[0] % 12);
    const std::size_t keyLength = std::min<std::size_t>(size - 1, data[0] >> 3);
    const unsigned char *key = data + 1;
    const unsigned char *body = data + 1 + keyLength;
    const std::size_t bodyLength = size - 1 - keyLength;
    (void)utils::algorithm::aes::decrypt(algorithm, body, bodyLength, key, keyLength);
    const auto cipher = utils::algorithm::aes::encrypt(algorithm, body, bodyLength, key, keyLength);
    if (algorithm > utils::algorithm::aes::AES256_CFB)
        return;
    const auto plain = utils::algorithm::aes::decrypt(algorithm, cipher.data(), cipher.size(), key, keyLength);
    if (plain.size() != bodyLength || !std::equal(plain.begin(), plain.end(), body))
        std::abort();
}

} // namespace

// Every refused input writes an error line; the lines are not what is tested.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    LogMgr::instance()->setLogLevel(static_cast<LogLevel>(LogLevel_Error + 1));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzBase64(data, size);
    fuzzLzma(data, size);
    fuzzAes(data, size);
    return 0;
}
