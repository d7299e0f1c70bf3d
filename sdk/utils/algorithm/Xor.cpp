#include "algorithm/Xor.h"

namespace utils {
namespace algorithm {
namespace XOR {

char *encode(char *buffer, std::size_t length, const char *key, std::size_t keyLength)
{
    if (!buffer || !key || keyLength == 0)
        return buffer;
    for (std::size_t i = 0, k = 0; i < length; ++i) {
        buffer[i] = static_cast<char>(buffer[i] ^ key[k]);
        if (++k == keyLength)
            k = 0;
    }
    return buffer;
}

std::string &encode(std::string &text, const char *key, std::size_t keyLength)
{
    if (!text.empty())
        encode(&text[0], text.size(), key, keyLength);
    return text;
}

std::string encode(const std::string &text, const char *key, std::size_t keyLength)
{
    std::string copy = text;
    return encode(copy, key, keyLength);
}

std::string encode(const char *data, std::size_t length, const char *key, std::size_t keyLength)
{
    std::string copy = data ? std::string(data, length) : std::string();
    return encode(copy, key, keyLength);
}

char *decode(char *buffer, std::size_t length, const char *key, std::size_t keyLength)
{
    return encode(buffer, length, key, keyLength);
}

std::string &decode(std::string &text, const char *key, std::size_t keyLength)
{
    return encode(text, key, keyLength);
}

std::string decode(const std::string &text, const char *key, std::size_t keyLength)
{
    return encode(text, key, keyLength);
}

std::string decode(const char *data, std::size_t length, const char *key, std::size_t keyLength)
{
    return encode(data, length, key, keyLength);
}

} // namespace XOR
} // namespace algorithm
} // namespace utils
