/*
 * Gives wide-character access to a file by passing each call on to the fileops helpers, which work
 * on the stream object behind m_impl. The class itself adds the UTF-8 locale, the line separator
 * and the ownership of m_impl, which is null after close() or a move.
 */
#include "filesystem/WFile.h"

#include "filesystem/FileImplEx.h"

#include <codecvt>

namespace utils {

namespace {

// One UTF-8 facet for every wide file, made while the library loads.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
const std::locale wfileUtf8Locale(std::locale::classic(), new std::codecvt_utf8<wchar_t>);
#pragma clang diagnostic pop

} // namespace

wfile::wfile() : m_impl(nullptr), m_separator(L'\n') {}

wfile::wfile(const path &p, FileMode mode, wchar_t separator) : m_impl(nullptr), m_separator(separator)
{
    (void)open(p, mode);
}

// Only one object may hold the pointer, since each destructor deletes what it holds.
wfile::wfile(wfile &&other) noexcept : m_impl(other.m_impl), m_separator(other.m_separator)
{
    other.m_impl = nullptr;
}

wfile &wfile::operator=(wfile &&other) noexcept
{
    if (this != &other) {
        close();
        m_impl = other.m_impl;
        m_separator = other.m_separator;
        other.m_impl = nullptr;
    }
    return *this;
}

wfile::~wfile() { close(); }

SdkError wfile::open(const path &p, FileMode mode) { return fileops::open(m_impl, p, mode, &wfileUtf8Locale); }

void wfile::close()
{
    delete m_impl;
    m_impl = nullptr;
}

bool wfile::isOpen() const { return fileops::isOpen(m_impl); }

// Has no effect while a file is open, so set the separator before open(). Only lineCount() uses
// it; readLine() is not given it.
void wfile::setSeperator(wchar_t separator)
{
    if (!isOpen())
        m_separator = separator;
}

SdkError wfile::read(wchar_t *buf, std::uint64_t &n) { return fileops::read(m_impl, buf, n); }
SdkError wfile::readLine(std::wstring &line) { return fileops::readLine(m_impl, line); }
SdkError wfile::write(const wchar_t *buf, std::uint64_t n) { return fileops::write(m_impl, buf, n); }
SdkError wfile::write(wchar_t c) { return write(&c, 1); }

void wfile::setReadAtBegin() { fileops::setReadAtBegin(m_impl); }

bool wfile::isEOF() const { return fileops::isEOF(m_impl); }
// The open check comes first because m_impl may be null here.
std::uint64_t wfile::size() const { return isOpen() ? m_impl->m_size : 0; }
std::uint64_t wfile::lineCount() const { return fileops::lineCount(m_impl, m_separator); }

} // namespace utils
