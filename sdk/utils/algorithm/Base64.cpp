/*
 * Converts bytes to Base64 text and back. Encoding turns three bytes into four characters and pads
 * the last group, while decoding sizes its result from the text length and the trailing "=" before
 * base64DecodeInto fills it. The string overloads forward to the pointer ones, so the rules for
 * sizes and bad input live in one place.
 */
#include "algorithm/Base64.h"

namespace {

// The position of a character is its 6-bit value, and base64Value spells out the same order in its
// ranges; the two must change together.
const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, -1 for any other character ("=" included).
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Writes at most 'capacity' bytes; a leftover single character gives nothing.
void base64DecodeInto(const char *text, std::size_t length, unsigned char *out, std::size_t capacity)
{
    unsigned int group = 0;
    int count = 0;
    std::size_t written = 0;
    auto put = [&](unsigned int byte) {
        if (written < capacity)
            out[written++] = static_cast<unsigned char>(byte);
    };
    for (std::size_t i = 0; i < length; ++i) {
        const int value = base64Value(text[i]);
        if (value < 0)
            break;
        // Four characters collect 24 bits, which are then written as three bytes, highest first.
        group = (group << 6) | static_cast<unsigned int>(value);
        if (++count == 4) {
            put(group >> 16);
            put((group >> 8) & 0xFF);
            put(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // A short last group carries spare low bits that are shifted away. "TQ" collects 12 bits, 19 *
    // 64 + 16 = 1232, and 1232 >> 4 is 77, the letter M.
    if (count == 2) {
        put(group >> 4);
    } else if (count == 3) {
        put(group >> 10);
        put((group >> 2) & 0xFF);
    }
}

} // namespace

namespace utils {
namespace algorithm {
namespace base64 {

// Rounds up to whole groups: 3 bytes need 4 characters and 4 bytes need 8.
std::size_t encodeResultLen(std::size_t length)
{
    return 4 * ((length + 2) / 3);
}

std::size_t decodeResultLen(const char *text, std::size_t length)
{
    if (!text || length == 0 || length % 4 != 0)
        return 0;
    std::size_t result = 3 * (length / 4);
    if (text[length - 1] == '=') {
        --result;
        // Looking two characters back is within bounds, because the length is at least 4 here.
        if (text[length - 2] == '=')
            --result;
    }
    return result;
}

std::string encode(const unsigned char *data, std::size_t length)
{
    std::string text;
    if (!data)
        return text;
    text.reserve(encodeResultLen(length));
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned int group = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        text.push_back(base64Alphabet[group >> 18]);
        text.push_back(base64Alphabet[(group >> 12) & 0x3F]);
        text.push_back(base64Alphabet[(group >> 6) & 0x3F]);
        text.push_back(base64Alphabet[group & 0x3F]);
    }
    const std::size_t rest = length - i;
    if (rest) {
        // The second byte is read only when it exists. A single byte M gives the values 19 and 16,
        // so the text is "TQ==".
        const unsigned int group = (data[i] << 16) | (rest == 2 ? data[i + 1] << 8 : 0);
        text.push_back(base64Alphabet[group >> 18]);
        text.push_back(base64Alphabet[(group >> 12) & 0x3F]);
        text.push_back(rest == 2 ? base64Alphabet[(group >> 6) & 0x3F] : '=');
        text.push_back('=');
    }
    return text;
}

std::string encode(const char *data, std::size_t length)
{
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended when they are
    // shifted into a group.
    return encode(reinterpret_cast<const unsigned char *>(data), length);
}

std::string encode(const std::string &data)
{
    return encode(data.data(), data.size());
}

SdkError decode(const char *text, std::size_t length, void *out, std::size_t &outSize)
{
    if (!text)
        length = 0;
    const std::size_t required = decodeResultLen(text, length);
    if (!out) {
        outSize = required;
        return required == 0 ? SdkError_ParseFailed : SdkError_Ok;
    }
    // On entry outSize is the capacity of the buffer; it is replaced by the required size only
    // when that capacity is too small.
    if (outSize < required) {
        outSize = required;
        return SdkError_NoMemory;
    }
    // A length that is not a multiple of 4 makes required 0 and so passes the capacity test, which
    // is why it is rejected separately.
    if (length % 4 != 0)
        return SdkError_ParseFailed;
    base64DecodeInto(text, length, static_cast<unsigned char *>(out), required);
    return SdkError_Ok;
}

std::string decode(const char *text, std::size_t length)
{
    std::size_t size = decodeResultLen(text, length);
    if (size == 0)
        return std::string();
    std::string bytes(size, '\0');
    if (decode(text, length, &bytes[0], size) != SdkError_Ok)
        return std::string();
    return bytes;
}

std::string decode(const std::string &text)
{
    return decode(text.data(), text.size());
}

} // namespace base64
} // namespace algorithm
} // namespace utils
