#pragma once

#include <cstdint>
#include <type_traits>

// A one-byte set of the values of a flag enumeration, formed by bitwise OR.
template <typename E>
class EnumFlags
{
    static_assert(std::is_enum<E>::value, "EnumFlags holds values of an enumeration");

public:
    constexpr EnumFlags() = default;
    constexpr EnumFlags(E value) : m_bits(static_cast<std::uint8_t>(value)) {}
    constexpr EnumFlags(std::uint8_t bits) : m_bits(bits) {}

    constexpr std::uint8_t value() const { return m_bits; }
    constexpr bool empty() const { return m_bits == 0; }
    constexpr bool testFlag(E value) const
    {
        return (m_bits & static_cast<std::uint8_t>(value)) == static_cast<std::uint8_t>(value);
    }

    constexpr EnumFlags &operator|=(EnumFlags other)
    {
        m_bits = static_cast<std::uint8_t>(m_bits | other.m_bits);
        return *this;
    }
    friend constexpr EnumFlags operator|(EnumFlags a, EnumFlags b) { return a |= b; }
    friend constexpr bool operator==(EnumFlags a, EnumFlags b) { return a.m_bits == b.m_bits; }
    friend constexpr bool operator!=(EnumFlags a, EnumFlags b) { return a.m_bits != b.m_bits; }

private:
    std::uint8_t m_bits = 0;
};
