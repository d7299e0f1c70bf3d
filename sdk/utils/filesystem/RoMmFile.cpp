/*
 * Maps a whole file read-only and walks it line by line without copying. Opening builds the new
 * mapping first and swaps it in only on success; a cursor into the mapped bytes then moves forward
 * with each line read and can be set back to the start. The same mapping also feeds the encoding
 * detection at the end.
 */
#include "filesystem/RoMmFile.h"

#include "filesystem/MmFileMap.h"
#include "filesystem/Path.h"
#include "log/LogSource.h"
#include "string/EncodeDetect.h"

#include <boost/iostreams/device/mapped_file.hpp>

#include <cassert>
#include <exception>
#include <new>

namespace utils {

ro_mmfile::ro_mmfile() : m_map(nullptr), m_cursor(nullptr), m_separator('\n') {}

ro_mmfile::ro_mmfile(const path &p, std::uint64_t length, std::uint64_t offset, char separator)
    : m_map(nullptr), m_cursor(nullptr), m_separator(separator)
{
    (void)open(p, length, offset);
}

ro_mmfile::ro_mmfile(ro_mmfile &&other) noexcept
    : m_map(other.m_map), m_cursor(other.m_cursor), m_separator(other.m_separator)
{
    // Clearing the source keeps its destructor from closing the mapping that now belongs here.
    other.m_map = nullptr;
    other.m_cursor = nullptr;
}

ro_mmfile &ro_mmfile::operator=(ro_mmfile &&other) noexcept
{
    if (this != &other) {
        close();
        m_map = other.m_map;
        m_cursor = other.m_cursor;
        m_separator = other.m_separator;
        other.m_map = nullptr;
        other.m_cursor = nullptr;
    }
    return *this;
}

ro_mmfile::~ro_mmfile() { close(); }

SdkError ro_mmfile::open(const path &p, std::uint64_t, std::uint64_t)
{
    assert(p.getImpl() && "m_impl");
    // Asked first because it is silent; a missing file would otherwise get an error line from
    // fileSize().
    if (!p.isExist())
        return SdkError_NotFound;
    const std::uint64_t length = p.fileSize();
    // A mapping of zero bytes is not possible, so an empty file fails here. This also guarantees
    // that an open mapping has at least one byte.
    if (length == 0)
        return SdkError_OpenFailed;
    boost::iostreams::mapped_file_source *map = nullptr;
    const SdkError rc = mmfileMap("ro_mmfile::open", map, [&](boost::iostreams::mapped_file_source &m) {
        m.open(p.getPathA(), static_cast<std::size_t>(length), 0);
    });
    if (rc != SdkError_Ok)
        return rc;
    // The old mapping goes only now, so every earlier return leaves it and its cursor untouched.
    // The separator is kept across a reopen.
    close();
    m_map = map;
    m_cursor = m_map->data();
    return SdkError_Ok;
}

void ro_mmfile::setSeperator(char separator) { m_separator = separator; }
bool ro_mmfile::isOpen() const { return m_map && m_map->is_open(); }
std::uint64_t ro_mmfile::size() const { return isOpen() ? m_map->size() : 0; }
const char *ro_mmfile::data() const { return isOpen() ? m_map->data() : nullptr; }
void ro_mmfile::setReadAtBegin() { m_cursor = isOpen() ? m_map->data() : nullptr; }

// Answers false when nothing is mapped; isOpen() or the status of readLine() tells that case
// apart.
bool ro_mmfile::isEOF() const
{
    if (!isOpen())
        return false;
    return m_cursor >= m_map->data() + m_map->size();
}

std::uint64_t ro_mmfile::lineCount() const
{
    if (!isOpen())
        return 0;
    const char *begin = m_map->data();
    const char *end = begin + m_map->size();
    std::uint64_t count = 0;
    for (const char *p = begin; p != end; ++p) {
        if (*p == m_separator)
            ++count;
    }
    // Reading end[-1] relies on the mapping never being empty. "a\nb" has one separator and an
    // unfinished last line, giving 2; "a\nb\n" has two separators and also gives 2.
    return end[-1] == m_separator ? count : count + 1;
}

// Returns a pointer into the mapping plus a length; the line is not zero-terminated. For
// "ab\r\ncd" the first call gives length 2 and leaves the cursor at offset 4, the second gives
// "cd", the third EndOfData. On an error both outputs stay unchanged.
SdkError ro_mmfile::readLine(const char *&line, std::uint64_t &length)
{
    if (!isOpen())
        return SdkError_NotOpen;
    const char *end = m_map->data() + m_map->size();
    if (m_cursor >= end)
        return SdkError_EndOfData;
    line = m_cursor;
    length = 0;
    while (m_cursor < end) {
        const char c = *m_cursor;
        if (c == m_separator) {
            ++m_cursor;
            break;
        }
        // The bound is tested before looking one byte ahead. A CR without an LF behind it is
        // ordinary content and counts towards the length.
        if (m_separator == '\n' && c == '\r' && m_cursor + 1 < end && m_cursor[1] == '\n') {
            m_cursor += 2;
            break;
        }
        ++length;
        ++m_cursor;
    }
    return SdkError_Ok;
}

void ro_mmfile::close()
{
    if (m_map) {
        // close() also runs from the destructor and the noexcept move assignment, where an
        // escaping exception would end the program.
        try {
            m_map->close();
        } catch (...) {
        }
        delete m_map;
        m_map = nullptr;
    }
    m_cursor = nullptr;
}

CodecType encodeDetect(const path &file, std::size_t len)
{
    ro_mmfile map;
    // open() ignores the length, so the detection sees the whole file whatever len says.
    if (map.open(file, len, 0) != SdkError_Ok)
        return UNKNOWN;
    return encodeDetect(reinterpret_cast<const unsigned char *>(map.data()), static_cast<std::size_t>(map.size()));
}

} // namespace utils
