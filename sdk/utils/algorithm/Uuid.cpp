#include "algorithm/Uuid.h"

#include <boost/lexical_cast.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <cctype>
#include <cstring>
#include <typeinfo>
#include <utility>

namespace {

// Draws from the system's random source; the generator sets the version and variant bits.
unsigned char *newRandomUuid()
{
    boost::uuids::random_generator generator;
    const boost::uuids::uuid drawn = generator();
    auto *bytes = new unsigned char[16];
    std::memcpy(bytes, drawn.data, 16);
    return bytes;
}

// The parser would take braces and forms without dashes: only the exact text form is let in.
bool isUuidText(const std::string &text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

} // namespace

namespace utils {

Uuid::Uuid()
    : m_bytes(nullptr)
{
}

Uuid::Uuid(const Uuid &)
    : m_bytes(nullptr)
{
}

Uuid::Uuid(Uuid &&other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr))
{
}

Uuid &Uuid::operator=(const Uuid &)
{
    return *this;
}

Uuid &Uuid::operator=(Uuid &&other) noexcept
{
    if (this != &other) {
        delete[] m_bytes;
        m_bytes = std::exchange(other.m_bytes, nullptr);
    }
    return *this;
}

Uuid::~Uuid()
{
    delete[] m_bytes;
}

void Uuid::swap(Uuid &other)
{
    std::swap(m_bytes, other.m_bytes);
}

std::string Uuid::uuid()
{
    if (!m_bytes)
        m_bytes = newRandomUuid();
    boost::uuids::uuid value;
    std::memcpy(value.data, m_bytes, 16);
    return boost::uuids::to_string(value);
}

void Uuid::assignUUID(const std::string &text)
{
    if (!m_bytes)
        m_bytes = newRandomUuid();
    if (!isUuidText(text))
        throw boost::bad_lexical_cast(typeid(std::string), typeid(boost::uuids::uuid));
    const auto value = boost::lexical_cast<boost::uuids::uuid>(text);
    std::memcpy(m_bytes, value.data, 16);
}

} // namespace utils
