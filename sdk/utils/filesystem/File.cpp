#include "filesystem/File.h"

#include "filesystem/FileImplEx.h"

namespace utils {

file::file() : m_impl(nullptr), m_separator('\n') {}

file::file(const path &p, FileMode mode, char separator) : m_impl(nullptr), m_separator(separator)
{
    (void)open(p, mode);
}

file::file(file &&other) noexcept : m_impl(other.m_impl), m_separator(other.m_separator)
{
    other.m_impl = nullptr;
}

file &file::operator=(file &&other) noexcept
{
    if (this != &other) {
        close();
        m_impl = other.m_impl;
        m_separator = other.m_separator;
        other.m_impl = nullptr;
    }
    return *this;
}

file::~file() { close(); }

SdkError file::open(const path &p, FileMode mode) { return fileops::open(m_impl, p, mode, nullptr); }

void file::close()
{
    delete m_impl;
    m_impl = nullptr;
}

bool file::isOpen() const { return fileops::isOpen(m_impl); }

void file::setSeperator(char separator)
{
    if (!isOpen())
        m_separator = separator;
}

SdkError file::read(char *buf, std::uint64_t &n) { return fileops::read(m_impl, buf, n); }
SdkError file::readLine(std::string &line) { return fileops::readLine(m_impl, line); }
SdkError file::write(const char *buf, std::uint64_t n) { return fileops::write(m_impl, buf, n); }
SdkError file::write(char c) { return write(&c, 1); }

void file::seek(std::int64_t offset, FilePosition origin)
{
    if (!isOpen())
        return;
    const std::ios::seekdir dir = origin == Current ? std::ios::cur : origin == End ? std::ios::end : std::ios::beg;
    if (fileops::isReadMode(m_impl->m_mode))
        m_impl->m_stream.seekg(offset, dir);
    else
        m_impl->m_stream.seekp(offset, dir);
}

std::uint64_t file::tell() const
{
    if (!isOpen())
        return ~std::uint64_t(0);
    const auto at = fileops::isReadMode(m_impl->m_mode) ? m_impl->m_stream.tellg() : m_impl->m_stream.tellp();
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(at));
}

void file::setReadAtBegin() { fileops::setReadAtBegin(m_impl); }

bool file::isEOF() const { return fileops::isEOF(m_impl); }
std::uint64_t file::size() const { return isOpen() ? m_impl->m_size : 0; }
std::uint64_t file::lineCount() const { return fileops::lineCount(m_impl, m_separator); }

} // namespace utils
