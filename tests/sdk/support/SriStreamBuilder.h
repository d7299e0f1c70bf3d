#pragma once

// Writes binary property streams by hand for the reader's tests and fuzz seeds: the 256-byte
// header (magic, version), then tokens, counted names and raw values in the order given. All
// numbers little-endian.
#include <cstdint>
#include <string>

class SriStreamBuilder
{
public:
    static constexpr std::uint32_t magic = 0xD097ADF2u;

    explicit SriStreamBuilder(std::int32_t version, std::uint32_t magicWord = magic)
        : m_long(version >= 2)
    {
        u32(magicWord);
        u32(static_cast<std::uint32_t>(version));
        m_bytes.resize(256, '\0');
    }

    SriStreamBuilder &start() { return raw(m_long ? "{:*j" : "{"); }
    SriStreamBuilder &end() { return raw(m_long ? "}!~p" : "}"); }
    SriStreamBuilder &split() { return raw(m_long ? ",8^+" : ","); }
    SriStreamBuilder &raw(const std::string &bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    SriStreamBuilder &u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes += static_cast<char>(v >> (8 * i) & 0xff);
        return *this;
    }
    SriStreamBuilder &i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    SriStreamBuilder &f64(double v)
    {
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof v, "double is 8 bytes");
        __builtin_memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i)
            m_bytes += static_cast<char>(bits >> (8 * i) & 0xff);
        return *this;
    }
    // 2-byte characters, low byte first, without a count.
    SriStreamBuilder &chars16(const std::u16string &text)
    {
        for (char16_t c : text) {
            m_bytes += static_cast<char>(c & 0xff);
            m_bytes += static_cast<char>(c >> 8);
        }
        return *this;
    }
    // A counted text: byte count, then the bytes.
    SriStreamBuilder &counted(const std::string &bytes)
    {
        i32(static_cast<std::int32_t>(bytes.size()));
        return raw(bytes);
    }
    SriStreamBuilder &name(const std::string &text) { return counted(text); }
    SriStreamBuilder &wide(const std::u16string &text)
    {
        i32(static_cast<std::int32_t>(text.size() * 2));
        return chars16(text);
    }

    const std::string &bytes() const { return m_bytes; }

private:
    bool m_long;
    std::string m_bytes;
};
