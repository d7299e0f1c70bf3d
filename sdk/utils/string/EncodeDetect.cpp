/*
 * Guesses an encoding from byte-order marks and byte patterns. encodeDetect tries the two-byte
 * marks first and leaves the rest to isUTF8String, which checks sequence lengths, not whether the
 * characters are valid.
 */
#include "string/EncodeDetect.h"

namespace utils {

bool isUTF8String(const unsigned char *data, std::size_t len)
{
    // Null counts as UTF-8 here, but encodeDetect answers UNKNOWN for it.
    if (!data)
        return true;
    if (len >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return true;
    std::size_t i = 0;
    while (i < len) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t need;
        if (lead < 0xC0 || lead >= 0xFE)
            return false;
        else if (lead < 0xE0)
            need = 2;
        else if (lead < 0xF0)
            need = 3;
        else if (lead < 0xF8)
            need = 4;
        else if (lead < 0xFC)
            need = 5;
        else
            need = 6;
        // Keeps data[i + k] inside the input: E4 B8 at the end needs 3 bytes, has 2 and fails.
        if (len - i < need)
            return false;
        for (std::size_t k = 1; k < need; ++k) {
            if (data[i + k] < 0x80)
                return false;
        }
        i += need;
    }
    return true;
}

CodecType encodeDetect(const unsigned char *data, std::size_t len)
{
    if (!data || len < 2)
        return UNKNOWN;
    if (data[0] == 0xFF && data[1] == 0xFE)
        return UNICODE;
    if (data[0] == 0xFE && data[1] == 0xFF)
        return UNICODE_BE;
    if (len < 3)
        return UNKNOWN;
    return isUTF8String(data, len) ? UTF8 : UNKNOWN;
}

} // namespace utils
