#pragma once

#include <cstddef>

namespace utils {

// Bytes of a buffer, followed by an endless run of one pad byte: reads past the length are
// the pad, never memory beyond the buffer.
class paddingView
{
public:
    paddingView(const unsigned char *data, std::size_t length, unsigned char pad)
        : m_data(data)
        , m_length(data ? length : 0)
        , m_pad(pad)
    {
    }

    unsigned char operator[](std::size_t index) const { return index < m_length ? m_data[index] : m_pad; }
    std::size_t size() const { return m_length; }

    // The view from an offset on; at or past the length it yields only pad bytes.
    paddingView sub(std::size_t offset) const
    {
        if (offset >= m_length)
            return paddingView(nullptr, 0, m_pad);
        return paddingView(m_data + offset, m_length - offset, m_pad);
    }

private:
    const unsigned char *m_data;
    std::size_t m_length;
    unsigned char m_pad;
};

} // namespace utils
