/*
 * Checks the AES functions of utils::algorithm::aes against published vectors and against OpenSSL.
 * Small helpers build data and keys, and encryptBytes() and decryptBytes() pass them on as
 * pointers and lengths. For a comparison, pkcs7() pads the data first and referenceEncrypt() then
 * runs OpenSSL with its own padding off and with fixedIv. The remaining tests pin what callers
 * rely on at the edges: key lengths, malformed padding, unknown algorithm numbers and part blocks.
 * The tests on AesLogTest also check which log lines appear.
 */
#include "LogCapture.h"

#include "algorithm/Aes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

using namespace utils::algorithm::aes;

namespace {

using Bytes = std::vector<unsigned char>;

// The vector every stored CBC and CFB document was written with; it must never change.
const unsigned char fixedIv[16] = {0x7A, 0x3C, 0x91, 0x5E, 0x0D, 0x48, 0xB2, 0xF6,
                                   0xC1, 0x6E, 0x5A, 0x83, 0x29, 0xF7, 0xD4, 0x0B};

// Takes two digits at a time, so "0011" gives the bytes 0x00 and 0x11, and an odd last digit is
// ignored. Comparing i + 1 with the size, not i with size() - 1, keeps the empty string from
// wrapping around.
Bytes fromHex(const std::string &hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// counting(16), counting(24) and counting(32) are the keys 00 01 02 ... of the standard AES
// vectors, so the values must stay as they are.
Bytes counting(std::size_t length)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

// The engine comes in by reference, so successive calls give different bytes while a fixed seed
// keeps the sequence repeatable.
Bytes randomBytes(std::mt19937 &engine, std::size_t length)
{
    // The distribution runs over int because the standard does not allow character types here.
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(length);
    for (unsigned char &b : bytes)
        b = static_cast<unsigned char>(byte(engine));
    return bytes;
}

Bytes pkcs7(Bytes data)
{
    // The result lies in 1 to 16 and is never 0: 15 bytes get one byte of value 1, while 16 bytes
    // get a whole further block of sixteen 16s. Without that block the end of the data could not
    // be told from padding.
    const std::size_t n = 16 - data.size() % 16;
    data.insert(data.end(), n, static_cast<unsigned char>(n));
    return data;
}

// The table follows the order of the AESAlgorithm numbers: ECB, CBC and CFB in turn, each with
// 128, 192 and 256 bits. The index must be 0 to 8.
const EVP_CIPHER *referenceCipher(unsigned algorithm)
{
    const EVP_CIPHER *ciphers[9] = {EVP_aes_128_ecb(), EVP_aes_192_ecb(), EVP_aes_256_ecb(),
                                    EVP_aes_128_cbc(), EVP_aes_192_cbc(), EVP_aes_256_cbc(),
                                    EVP_aes_128_cfb128(), EVP_aes_192_cfb128(), EVP_aes_256_cfb128()};
    return ciphers[algorithm];
}

// The reference result on already padded input; the key is zero-filled to 32 bytes first.
Bytes referenceEncrypt(unsigned algorithm, const Bytes &padded, Bytes key)
{
    // OpenSSL is given no key length and reads 16, 24 or 32 bytes depending on the cipher, so 32
    // bytes cover each case.
    key.resize(32, 0);
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    Bytes out(padded.size() + 16);
    int n = 0;
    int tail = 0;
    EVP_EncryptInit_ex(context, referenceCipher(algorithm), nullptr, key.data(), fixedIv);
    // The input is already padded. With OpenSSL's padding left on, a further block would follow
    // and the lengths would not match.
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_EncryptUpdate(context, out.data(), &n, padded.data(), static_cast<int>(padded.size()));
    EVP_EncryptFinal_ex(context, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

// Takes a plain number, so that loops can run over the algorithms and tests can pass values
// outside the enumeration, such as 9.
Bytes encryptBytes(unsigned algorithm, const Bytes &data, const Bytes &key)
{
    return encrypt(static_cast<AESAlgorithm>(algorithm), data.data(), data.size(), key.data(), key.size());
}

Bytes decryptBytes(unsigned algorithm, const Bytes &data, const Bytes &key)
{
    return decrypt(static_cast<AESAlgorithm>(algorithm), data.data(), data.size(), key.data(), key.size());
}

} // namespace

TEST(AesTest, StandardVectorsInTheFirstBlock)
{
    struct Case
    {
        AESAlgorithm algorithm;
        std::size_t keyLength;
        const char *cipherHex;
    };
    const Case cases[] = {
        {AES128_ECB, 16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {AES192_ECB, 24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {AES256_ECB, 32, "8ea2b7ca516745bfeafc49904b496089"},
    };
    const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyLength);
        const Bytes key = counting(c.keyLength);
        const Bytes cipher = encryptBytes(c.algorithm, plain, key);
        // Sixteen bytes of plaintext give 32 of ciphertext, because a full padding block follows.
        // The published vector covers only the first block, so only that one is compared.
        ASSERT_EQ(cipher.size(), 32u);
        EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 16), fromHex(c.cipherHex));
        EXPECT_EQ(decryptBytes(c.algorithm, cipher, key), plain);
    }
}

// The lengths lie on both sides of the block limits: 15, 16 and 17 bytes become 16, 32 and 32.
// Data and key are drawn anew for each pair.
TEST(AesTest, EveryModeAndKeySizeMatchesTheReferenceWithTheFixedVector)
{
    std::mt19937 engine(4242);
    for (unsigned algorithm = 0; algorithm <= 8; ++algorithm) {
        for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 33u, 100u}) {
            SCOPED_TRACE("algorithm " + std::to_string(algorithm) + ", length " + std::to_string(length));
            const Bytes data = randomBytes(engine, length);
            const Bytes key = randomBytes(engine, 32);
            // CFB could work on any length, but the functions under test pad there too, so the
            // reference input is padded for all nine algorithms.
            const Bytes expected = referenceEncrypt(algorithm, pkcs7(data), key);
            EXPECT_EQ(encryptBytes(algorithm, data, key), expected);
            EXPECT_EQ(decryptBytes(algorithm, expected, key), data);
        }
    }
}

TEST(AesTest, CiphertextLengthIsTheNextWholeBlock)
{
    const Bytes key = counting(16);
    // One algorithm per mode: 0 is ECB with 128 bits, 4 is CBC with 192 and 8 is CFB with 256. The
    // 16-byte key is too short for the last two and gets filled up.
    for (unsigned algorithm : {0u, 4u, 8u}) {
        EXPECT_EQ(encryptBytes(algorithm, Bytes(), key).size(), 16u);
        EXPECT_EQ(encryptBytes(algorithm, Bytes(16, 1), key).size(), 32u);
        EXPECT_EQ(encryptBytes(algorithm, Bytes(17, 1), key).size(), 32u);
    }
    // No bytes give one block of sixteen 16s.
    EXPECT_EQ(encryptBytes(AES128_ECB, Bytes(), key), referenceEncrypt(0, Bytes(16, 16), key));
}

TEST(AesTest, KeyIsZeroFilledOrCutToTheKeySize)
{
    const Bytes data = counting(40);
    const Bytes shortKey = {1, 2, 3, 4, 5};
    Bytes filled = shortKey;
    filled.resize(16, 0);
    EXPECT_EQ(encryptBytes(AES128_CBC, data, shortKey), encryptBytes(AES128_CBC, data, filled));
    EXPECT_EQ(encryptBytes(AES128_CBC, data, shortKey), referenceEncrypt(3, pkcs7(data), shortKey));

    const Bytes longKey = counting(40);
    // AES-256 uses 32 key bytes, so the last 8 of the 40 have no effect, and the cut key deciphers
    // what the long one enciphered.
    const Bytes cut(longKey.begin(), longKey.begin() + 32);
    EXPECT_EQ(encryptBytes(AES256_CFB, data, longKey), encryptBytes(AES256_CFB, data, cut));
    EXPECT_EQ(decryptBytes(AES256_CFB, encryptBytes(AES256_CFB, data, longKey), cut), data);

    EXPECT_EQ(encrypt(AES192_ECB, data.data(), data.size(), nullptr, 0), encryptBytes(AES192_ECB, data, Bytes(24, 0)));
}

TEST(AesTest, AnotherKeySizeDoesNotRestoreTheInput)
{
    const Bytes data = counting(20);
    const Bytes key = counting(32);
    // Both calls get the same 32 bytes, but AES-128 uses the first 16 and AES-192 the first 24, so
    // the keys differ in effect.
    EXPECT_NE(decryptBytes(AES192_CBC, encryptBytes(AES128_CBC, data, key), key), data);
    EXPECT_EQ(decryptBytes(AES128_CBC, encryptBytes(AES128_CBC, data, key), key), data);
}

TEST(AesTest, AlgorithmPastTheTableGivesNothing)
{
    const Bytes data = counting(16);
    const Bytes key = counting(16);
    EXPECT_TRUE(encryptBytes(9, data, key).empty());
    EXPECT_TRUE(decryptBytes(9, data, key).empty());
    // Besides 9, the first number past the table, the largest unsigned value must be refused as
    // well.
    EXPECT_TRUE(decryptBytes(0xFFFFFFFFu, data, key).empty());
}

// A first ECB block deciphers to its plaintext alone, so any last block can be made.
TEST(AesTest, OnlyWellFormedPaddingIsRemoved)
{
    struct Case
    {
        const char *name;
        Bytes plain;
        // The number of leading bytes that must be left after deciphering. Where the padding is
        // malformed this is the whole length, since nothing is removed and no error is given.
        std::size_t kept;
    };
    Bytes endsInZero = counting(16);
    endsInZero[15] = 0;
    Bytes mixedFours(16, 'a');
    mixedFours[12] = 4, mixedFours[13] = 5, mixedFours[14] = 4, mixedFours[15] = 4;
    Bytes fours(16, 'a');
    fours[12] = fours[13] = fours[14] = fours[15] = 4;
    // The pad value is limited by the length of the data and not by the block size: 17 is too much
    // for 16 bytes, whereas 32 in each of 32 bytes is accepted and leaves nothing.
    Bytes tooLong(16, 17);
    const Case cases[] = {
        {"last byte 0", endsInZero, 16},
        {"a different byte among the three before a 4", mixedFours, 16},
        {"four 4s", fours, 12},
        {"a pad value past the length", tooLong, 16},
        {"two blocks of 32s", Bytes(32, 32), 0},
    };
    const Bytes key = counting(16);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes cipher = encryptBytes(AES128_ECB, c.plain, key);
        // Cuts off the padding block that encrypt() added, so 32 bytes become 16 again and the
        // crafted block is the last one that decrypt() sees.
        cipher.resize(c.plain.size());
        const Bytes plain = decryptBytes(AES128_ECB, cipher, key);
        EXPECT_EQ(plain, Bytes(c.plain.begin(), c.plain.begin() + static_cast<long>(c.kept)));
    }
}

using AesLogTest = CapturedLogTest;

// Seventeen bytes are one block and one byte. Nothing is deciphered, not even the whole block, and
// the reason is logged once.
TEST_F(AesLogTest, DecryptOfAPartBlockIsRefusedWithTheLengthLine)
{
    const Bytes key = counting(16);
    EXPECT_TRUE(decryptBytes(AES128_ECB, Bytes(17, 1), key).empty());
    EXPECT_EQ(countMatching(R"(\(Aes\.cpp:\d+\) aes decrypt data length must be divisible by 16)"), 1);
}

// Zero bytes are a multiple of 16, so unlike a part block they give an empty result without a log
// line, also for a null pointer.
TEST_F(AesLogTest, DecryptOfNothingGivesNothing)
{
    const Bytes key = counting(16);
    for (unsigned algorithm = 0; algorithm <= 8; ++algorithm)
        EXPECT_TRUE(decryptBytes(algorithm, Bytes(), key).empty());
    EXPECT_TRUE(decrypt(AES128_CBC, nullptr, 0, key.data(), key.size()).empty());
    EXPECT_TRUE(capturedTexts().empty());
}
