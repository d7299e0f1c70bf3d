#pragma once

#include "UtilsExport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace utils {
namespace algorithm {
namespace aes {

// Key size is the value modulo 3 (128, 192, 256 bits), the mode the value divided by 3. The
// numbers are chosen by stored documents.
enum AESAlgorithm : std::uint32_t {
    AES128_ECB = 0,
    AES192_ECB = 1,
    AES256_ECB = 2,
    AES128_CBC = 3,
    AES192_CBC = 4,
    AES256_CBC = 5,
    AES128_CFB = 6,
    AES192_CFB = 7,
    AES256_CFB = 8,
};

// Obfuscation, not protection: CBC and CFB use one initialisation vector built into the
// library, and nothing detects a wrong key or a changed ciphertext. The key is zero-filled or
// cut to the key size; the plaintext is padded as PKCS#7.
UTILS_API std::vector<unsigned char> encrypt(AESAlgorithm algorithm, const unsigned char *data, std::size_t length,
                                             const unsigned char *key, std::size_t keyLength);
// Empty for a length that is not a positive multiple of 16; padding that is not well formed
// stays in the result.
UTILS_API std::vector<unsigned char> decrypt(AESAlgorithm algorithm, const unsigned char *data, std::size_t length,
                                             const unsigned char *key, std::size_t keyLength);

} // namespace aes
} // namespace algorithm
} // namespace utils
