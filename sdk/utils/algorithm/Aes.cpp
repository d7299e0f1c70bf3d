/*
 * Encrypts and decrypts byte buffers with AES in ECB, CBC or CFB mode, 16 bytes at a time. The
 * algorithm number is split into a mode and a key size; AesCipher expands the key once, and
 * encrypt or decrypt then walks the blocks, carrying the previous ciphertext block in chain. The
 * lookup tables are computed on first use and shared read-only by later calls. Both directions
 * must agree on the key bytes, the start vector and the padding rule, or stored data can no longer
 * be read back.
 */
#include "algorithm/Aes.h"

#include "log/LogSource.h"
#include "memory/PaddingView.h"

#include <array>
#include <cstring>

namespace {

using AesBlock = std::array<unsigned char, 16>;

// The forward and inverse byte substitutions; inverse[sbox[x]] == x holds for the 256 byte values.
struct AesTables
{
    unsigned char sbox[256];
    unsigned char inverse[256];
};

// Doubles x in GF(2^8): when the top bit falls out, the result is reduced with 0x1B, so 0x40 gives
// 0x80 and 0x80 gives 0x1B.
unsigned char aesTimesTwo(unsigned char x)
{
    return static_cast<unsigned char>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

// Multiplies in GF(2^8) by adding, with XOR, the doublings of a picked by the set bits of b: 0x57
// times 0x13 is 0x57 ^ 0xAE ^ 0x07 = 0xFE.
unsigned char aesMultiply(unsigned char a, unsigned char b)
{
    unsigned char product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = aesTimesTwo(a);
        b >>= 1;
    }
    return product;
}

// Needs a shift of 1 to 7. The operand is promoted to int, so the cast is what drops the bits
// above the low eight.
unsigned char aesRotateLeft(unsigned char x, int shift)
{
    return static_cast<unsigned char>((x << shift) | (x >> (8 - shift)));
}

// The S-box is the multiplicative inverse in GF(2^8) under the affine map; p runs through the
// field by powers of 3 while q runs through the inverses by powers of 3^-1.
const AesTables &aesTables()
{
    // A function-local static is initialised once even when several threads arrive together, so no
    // lock is needed here.
    static const AesTables tables = [] {
        AesTables t{};
        unsigned char p = 1;
        unsigned char q = 1;
        do {
            // p is multiplied by 3 and q divided by 3, which keeps p times q equal to 1. After the
            // first pass p is 0x03 and q is 0xF6, and sbox[0x03] becomes 0x7B.
            p = static_cast<unsigned char>(p ^ aesTimesTwo(p));
            q ^= static_cast<unsigned char>(q << 1);
            q ^= static_cast<unsigned char>(q << 2);
            q ^= static_cast<unsigned char>(q << 4);
            if (q & 0x80)
                q ^= 0x09;
            const unsigned char affine = static_cast<unsigned char>(q ^ aesRotateLeft(q, 1) ^ aesRotateLeft(q, 2)
                                                                    ^ aesRotateLeft(q, 3) ^ aesRotateLeft(q, 4));
            t.sbox[p] = static_cast<unsigned char>(affine ^ 0x63);
        } while (p != 1);
        // Zero has no inverse and p never reaches it, so its entry is set by hand. This must come
        // before the inversion loop below, which reads the complete S-box.
        t.sbox[0] = 0x63;
        for (int i = 0; i < 256; ++i)
            t.inverse[t.sbox[i]] = static_cast<unsigned char>(i);
        return t;
    }();
    return tables;
}

// Holds the expanded round keys for one key. Both directions use the same schedule, decipher
// reading it backwards, and neither changes the object, so one instance serves a whole message.
class AesCipher
{
public:
    // Reads exactly 4 * keyWords bytes through the view, so a short key is zero-filled.
    AesCipher(int keyWords, const utils::paddingView &key)
        : m_rounds(keyWords + 6)
    {
        const AesTables &t = aesTables();
        // One 4-word round key is needed before the first round and one after each round: 4, 6 or
        // 8 key words give 10, 12 or 14 rounds and 44, 52 or 60 words.
        const int words = 4 * (m_rounds + 1);
        for (int i = 0; i < 4 * keyWords; ++i)
            m_keys[i] = key[static_cast<std::size_t>(i)];
        unsigned char rcon = 1;
        // The key itself forms the first keyWords words; a later word is the one keyWords places
        // back XORed with the word just before it, which is transformed first at certain
        // positions.
        for (int i = keyWords; i < words; ++i) {
            unsigned char temp[4];
            std::memcpy(temp, &m_keys[4 * (i - 1)], 4);
            if (i % keyWords == 0) {
                // The word is rotated by one byte while it is substituted, so its first byte has
                // to be saved before it is overwritten.
                const unsigned char first = temp[0];
                temp[0] = static_cast<unsigned char>(t.sbox[temp[1]] ^ rcon);
                temp[1] = t.sbox[temp[2]];
                temp[2] = t.sbox[temp[3]];
                temp[3] = t.sbox[first];
                rcon = aesTimesTwo(rcon);
            } else if (keyWords > 6 && i % keyWords == 4) {
                // Only 256-bit keys take this extra substitution, halfway through each group of
                // eight words.
                for (unsigned char &b : temp)
                    b = t.sbox[b];
            }
            for (int j = 0; j < 4; ++j)
                m_keys[4 * i + j] = static_cast<unsigned char>(m_keys[4 * (i - keyWords) + j] ^ temp[j]);
        }
    }

    // Enciphers one block in place. The final round leaves out mixColumns, and decipher relies on
    // that by skipping the inverse for round key 0.
    void encipher(AesBlock &s) const
    {
        const AesTables &t = aesTables();
        addRoundKey(s, 0);
        for (int round = 1; round <= m_rounds; ++round) {
            for (unsigned char &b : s)
                b = t.sbox[b];
            shiftRows(s);
            if (round != m_rounds)
                mixColumns(s);
            addRoundKey(s, round);
        }
    }

    // Undoes encipher step by step in reverse order. The round key is removed before
    // inverseMixColumns because encipher added it after mixColumns.
    void decipher(AesBlock &s) const
    {
        const AesTables &t = aesTables();
        addRoundKey(s, m_rounds);
        for (int round = m_rounds - 1; round >= 0; --round) {
            inverseShiftRows(s);
            for (unsigned char &b : s)
                b = t.inverse[b];
            addRoundKey(s, round);
            if (round != 0)
                inverseMixColumns(s);
        }
    }

private:
    // XOR is its own inverse, so the same step serves both directions. Round r uses the 16 key
    // bytes from 16 * r on.
    void addRoundKey(AesBlock &s, int round) const
    {
        for (int i = 0; i < 16; ++i)
            s[i] ^= m_keys[16 * round + i];
    }

    // The state is column-major: byte r + 4c is row r of column c.
    static void shiftRows(AesBlock &s)
    {
        // Row r moves left by r columns. The copy is needed because the loop would otherwise read
        // bytes it has already replaced; s[1], for instance, takes old[5].
        const AesBlock old = s;
        for (int r = 1; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                s[r + 4 * c] = old[r + 4 * ((c + r) % 4)];
        }
    }

    static void inverseShiftRows(AesBlock &s)
    {
        const AesBlock old = s;
        for (int r = 1; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                s[r + 4 * ((c + r) % 4)] = old[r + 4 * c];
        }
    }

    // Multiplies each column by the fixed AES matrix with the factors 2, 3, 1, 1. The four inputs
    // are saved first, since a[0] is replaced before the other rows are computed.
    static void mixColumns(AesBlock &s)
    {
        for (int c = 0; c < 4; ++c) {
            unsigned char *a = &s[4 * c];
            const unsigned char a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
            a[0] = static_cast<unsigned char>(aesMultiply(a0, 2) ^ aesMultiply(a1, 3) ^ a2 ^ a3);
            a[1] = static_cast<unsigned char>(a0 ^ aesMultiply(a1, 2) ^ aesMultiply(a2, 3) ^ a3);
            a[2] = static_cast<unsigned char>(a0 ^ a1 ^ aesMultiply(a2, 2) ^ aesMultiply(a3, 3));
            a[3] = static_cast<unsigned char>(aesMultiply(a0, 3) ^ a1 ^ a2 ^ aesMultiply(a3, 2));
        }
    }

    // The factors 14, 11, 13 and 9 form the inverse of the matrix in mixColumns, so the two must
    // stay a matched pair.
    static void inverseMixColumns(AesBlock &s)
    {
        for (int c = 0; c < 4; ++c) {
            unsigned char *a = &s[4 * c];
            const unsigned char a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
            a[0] = static_cast<unsigned char>(aesMultiply(a0, 14) ^ aesMultiply(a1, 11) ^ aesMultiply(a2, 13)
                                              ^ aesMultiply(a3, 9));
            a[1] = static_cast<unsigned char>(aesMultiply(a0, 9) ^ aesMultiply(a1, 14) ^ aesMultiply(a2, 11)
                                              ^ aesMultiply(a3, 13));
            a[2] = static_cast<unsigned char>(aesMultiply(a0, 13) ^ aesMultiply(a1, 9) ^ aesMultiply(a2, 14)
                                              ^ aesMultiply(a3, 11));
            a[3] = static_cast<unsigned char>(aesMultiply(a0, 11) ^ aesMultiply(a1, 13) ^ aesMultiply(a2, 9)
                                              ^ aesMultiply(a3, 14));
        }
    }

    int m_rounds;
    // Sized for the longest schedule: 60 words of 4 bytes for a 256-bit key.
    unsigned char m_keys[240] = {};
};

// Stored documents were written with this vector: it never changes.
AesBlock aesFixedIv()
{
    const std::uint32_t words[4] = {0x7A3C915Eu, 0x0D48B2F6u, 0xC16E5A83u, 0x29F7D40Bu};
    AesBlock iv;
    for (int i = 0; i < 4; ++i) {
        // Takes the high byte of a word first, so the vector is the same on any host byte order
        // and begins with 0x7A, 0x3C.
        for (int j = 0; j < 4; ++j)
            iv[4 * i + j] = static_cast<unsigned char>(words[i] >> (24 - 8 * j));
    }
    return iv;
}

// The order matters: aesModeOf casts the algorithm number divided by 3 straight to this type.
enum class AesMode { Ecb, Cbc, Cfb };

AesMode aesModeOf(utils::algorithm::aes::AESAlgorithm algorithm)
{
    return static_cast<AesMode>(algorithm / 3);
}

// Gives the key length in 32-bit words: AES192_CBC is 4, and 4 % 3 = 1 gives 6 words, or 24 bytes.
int aesKeyWordsOf(utils::algorithm::aes::AESAlgorithm algorithm)
{
    return 4 + 2 * static_cast<int>(algorithm % 3);
}

// Removes PKCS#7 padding only when it is well formed; the pad value may exceed one block.
void aesRemovePadding(std::vector<unsigned char> &plain)
{
    // Reads the last byte, so the buffer must not be empty; decrypt returns earlier for a zero
    // length.
    const std::size_t n = plain.back();
    if (n == 0 || n > plain.size())
        return;
    // The last byte supplied n, so only the n - 1 bytes before it are compared.
    for (std::size_t i = plain.size() - n; i + 1 < plain.size(); ++i) {
        if (plain[i] != n)
            return;
    }
    plain.resize(plain.size() - n);
}

} // namespace

namespace utils {
namespace algorithm {
namespace aes {

std::vector<unsigned char> encrypt(AESAlgorithm algorithm, const unsigned char *data, std::size_t length,
                                   const unsigned char *key, std::size_t keyLength)
{
    if (algorithm > AES256_CFB)
        return {};
    // Null data counts as an empty message, which still yields one block made up entirely of
    // padding.
    if (!data)
        length = 0;
    const AesCipher cipher(aesKeyWordsOf(algorithm), paddingView(key, keyLength, 0));
    const AesMode mode = aesModeOf(algorithm);
    // Between 1 and 16, never 0, so there is always padding to remove: 5 bytes get 11 of padding
    // and fill one block, 16 bytes get 16 and fill two.
    const auto pad = static_cast<unsigned char>(16 - length % 16);
    const paddingView plain(data, length, pad);
    std::vector<unsigned char> out((length / 16 + 1) * 16);
    AesBlock chain = aesFixedIv();
    for (std::size_t offset = 0; offset < out.size(); offset += 16) {
        const paddingView from = plain.sub(offset);
        AesBlock block;
        for (std::size_t i = 0; i < 16; ++i)
            block[i] = from[i];
        switch (mode) {
        case AesMode::Ecb:
            cipher.encipher(block);
            break;
        case AesMode::Cbc:
            for (std::size_t i = 0; i < 16; ++i)
                block[i] ^= chain[i];
            cipher.encipher(block);
            chain = block;
            break;
        case AesMode::Cfb:
            // CFB enciphers the previous ciphertext block and XORs the result onto the plaintext;
            // the chain then takes the new ciphertext, as in CBC.
            cipher.encipher(chain);
            for (std::size_t i = 0; i < 16; ++i)
                block[i] ^= chain[i];
            chain = block;
            break;
        }
        std::memcpy(&out[offset], block.data(), 16);
    }
    return out;
}

std::vector<unsigned char> decrypt(AESAlgorithm algorithm, const unsigned char *data, std::size_t length,
                                   const unsigned char *key, std::size_t keyLength)
{
    if (length % 16 != 0) {
        UTILS_LOG(LogLevel_Error, "Utils", "aes decrypt data length must be divisible by %d", 16);
        return {};
    }
    // Nothing to decrypt has no last byte to read the padding from.
    if (algorithm > AES256_CFB || !data || length == 0)
        return {};
    const AesCipher cipher(aesKeyWordsOf(algorithm), paddingView(key, keyLength, 0));
    const AesMode mode = aesModeOf(algorithm);
    std::vector<unsigned char> out(length);
    AesBlock chain = aesFixedIv();
    for (std::size_t offset = 0; offset < length; offset += 16) {
        AesBlock cipherBlock;
        std::memcpy(cipherBlock.data(), data + offset, 16);
        AesBlock block = cipherBlock;
        switch (mode) {
        case AesMode::Ecb:
            cipher.decipher(block);
            break;
        case AesMode::Cbc:
            cipher.decipher(block);
            for (std::size_t i = 0; i < 16; ++i)
                block[i] ^= chain[i];
            break;
        case AesMode::Cfb:
            // CFB uses encipher in this direction too, because the same key stream has to be XORed
            // off again.
            cipher.encipher(chain);
            for (std::size_t i = 0; i < 16; ++i)
                block[i] ^= chain[i];
            break;
        }
        // The chain is the ciphertext as it was read, which is why it was kept apart from block,
        // overwritten above.
        chain = cipherBlock;
        std::memcpy(&out[offset], block.data(), 16);
    }
    aesRemovePadding(out);
    return out;
}

} // namespace aes
} // namespace algorithm
} // namespace utils
