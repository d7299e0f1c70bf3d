#include "string/WcharAdapter.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::size_t wcharAdapterInitialBytes = 512;
constexpr std::size_t wcharAdapterFailed = std::numeric_limits<std::size_t>::max();

// The 2-byte side is little-endian, as the files hold it; the 4-byte side is the host's wchar_t.
void wcharNarrow(const unsigned char *src, std::size_t count, unsigned char *dst)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c;
        std::memcpy(&c, src + 4 * i, 4);
        dst[2 * i] = static_cast<unsigned char>(c & 0xff);
        dst[2 * i + 1] = static_cast<unsigned char>(c >> 8 & 0xff);
    }
}

void wcharWiden(const unsigned char *src, std::size_t count, unsigned char *dst)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = std::uint32_t(src[2 * i]) | std::uint32_t(src[2 * i + 1]) << 8;
        std::memcpy(dst + 4 * i, &c, 4);
    }
}

using WcharConvert = void (*)(const unsigned char *, std::size_t, unsigned char *);

// Into the caller's buffer, outUnit bytes per character.
std::size_t wcharConvertInto(const void *src, std::size_t count, void *dst, std::size_t dstSize, std::size_t outUnit,
                        WcharConvert convert)
{
    if (!src || !dst || count > std::numeric_limits<std::size_t>::max() / 4)
        return wcharAdapterFailed;
    std::memset(dst, 0, dstSize);
    if (dstSize < count * outUnit)
        return wcharAdapterFailed;
    convert(static_cast<const unsigned char *>(src), count, static_cast<unsigned char *>(dst));
    return count * outUnit;
}

} // namespace

WcharAdapter::WcharAdapter() : m_buffer(wcharAdapterInitialBytes, 0)
{
}

WcharAdapter::WcharAdapter(const WcharAdapter &other) = default;
WcharAdapter::WcharAdapter(WcharAdapter &&other) noexcept = default;
WcharAdapter &WcharAdapter::operator=(const WcharAdapter &other) = default;
WcharAdapter &WcharAdapter::operator=(WcharAdapter &&other) noexcept = default;
WcharAdapter::~WcharAdapter() = default;

bool WcharAdapter::prepare(std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::size_t>::max() / 2 - 4)
        return false;
    std::size_t capacity = m_buffer.empty() ? wcharAdapterInitialBytes : m_buffer.size();
    while (capacity < bytes + 4)
        capacity *= 2;
    try {
        m_buffer.assign(capacity, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

const char *WcharAdapter::Linux2Win(const void *src, std::size_t count)
{
    if (!src || count > std::numeric_limits<std::size_t>::max() / 4 || !prepare(count * 2))
        return nullptr;
    wcharNarrow(static_cast<const unsigned char *>(src), count, reinterpret_cast<unsigned char *>(m_buffer.data()));
    return m_buffer.data();
}

const char *WcharAdapter::Win2Linux(const void *src, std::size_t count)
{
    if (!src || count > std::numeric_limits<std::size_t>::max() / 4 || !prepare(count * 4))
        return nullptr;
    wcharWiden(static_cast<const unsigned char *>(src), count, reinterpret_cast<unsigned char *>(m_buffer.data()));
    return m_buffer.data();
}

std::size_t WcharAdapter::Linux2Win(const void *src, std::size_t count, void *dst, std::size_t dstSize)
{
    return wcharConvertInto(src, count, dst, dstSize, 2, wcharNarrow);
}

std::size_t WcharAdapter::Win2Linux(const void *src, std::size_t count, void *dst, std::size_t dstSize)
{
    return wcharConvertInto(src, count, dst, dstSize, 4, wcharWiden);
}
