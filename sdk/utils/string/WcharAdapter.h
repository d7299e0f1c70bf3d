#pragma once

#include "UtilsExport.h"

#include <cstddef>
#include <vector>

// Converts between the 2-byte wide characters of files written on Windows and the 4-byte
// wchar_t of this platform. The buffer-returning forms convert into the adapter's own buffer,
// which grows by doubling, is cleared before each conversion and always ends in at least one
// zero 4-byte character; it stays valid until the next conversion.
class UTILS_API WcharAdapter
{
public:
    WcharAdapter();
    WcharAdapter(const WcharAdapter &other);
    WcharAdapter(WcharAdapter &&other) noexcept;
    WcharAdapter &operator=(const WcharAdapter &other);
    WcharAdapter &operator=(WcharAdapter &&other) noexcept;
    ~WcharAdapter();

    // count 4-byte characters to their low two bytes each; null when src is null.
    const char *Linux2Win(const void *src, std::size_t count);
    // count 2-byte characters, zero-extended to 4 bytes each; null when src is null.
    const char *Win2Linux(const void *src, std::size_t count);
    // Into the caller's buffer, cleared in its whole size first: the bytes written, or
    // all bits set when src or dst is null or dstSize is too small.
    std::size_t Linux2Win(const void *src, std::size_t count, void *dst, std::size_t dstSize);
    std::size_t Win2Linux(const void *src, std::size_t count, void *dst, std::size_t dstSize);

private:
    // Makes the buffer hold bytes plus a zero character, cleared; false when that cannot be.
    bool prepare(std::size_t bytes);

    std::vector<char> m_buffer;
};
