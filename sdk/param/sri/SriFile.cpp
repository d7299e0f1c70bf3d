/*
 * Walks a binary property stream with one position and one state that all reads share.
 * readFromStream checks the header and picks the tokens by version; after that, ReadStart, the
 * value reads and ReadSplit consume the bytes in order, nearly all through take, which checks the
 * bounds. Once the state has left State_Reading, reads consume nothing, so a caller may test IsOk
 * after a group of reads. Counted texts go through one buffer, which the next counted read
 * overwrites.
 */
#include "sri/SriFile.h"

#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t sriMagic = 0xD097ADF2u;
constexpr std::size_t sriHeaderBytes = 256;
constexpr std::size_t sriInitialBuffer = 1024;

std::uint32_t sriLittleEndian32(const char *p)
{
    // Unsigned bytes keep a high bit from spreading into the upper bytes: F2 AD 97 D0 gives
    // 0xD097ADF2.
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

} // namespace

SriFile::SriFile() : m_buffer(sriInitialBuffer, 0)
{
}

SriFile::SriFile(const SriFile &other) = default;
SriFile &SriFile::operator=(const SriFile &other) = default;
SriFile::~SriFile() = default;

void SriFile::fail(State state)
{
    // The first failure is kept; later ones do not replace it.
    if (m_state == State_Reading)
        m_state = state;
}

std::size_t SriFile::bytesLeft() const
{
    if (m_pos < 0 || static_cast<std::uint64_t>(m_pos) > m_size)
        return 0;
    return m_size - static_cast<std::size_t>(m_pos);
}

const char *SriFile::take(std::size_t n)
{
    if (m_state != State_Reading)
        return nullptr;
    // The position is tested on its own because bytesLeft gives 0 outside the stream, and a read
    // of 0 bytes would pass there.
    if (m_pos < 0 || static_cast<std::uint64_t>(m_pos) > m_size || n > bytesLeft()) {
        fail(State_FormatError);
        return nullptr;
    }
    const char *p = m_data + m_pos;
    m_pos += static_cast<std::int64_t>(n);
    return p;
}

bool SriFile::tokenAt(std::int64_t pos, const std::string &token) const
{
    // An empty token matches nothing, or MoveToDataEnd would step by 0 and not end. The length is
    // compared with what is left, so no sum can overflow.
    if (token.empty() || pos < 0 || static_cast<std::uint64_t>(pos) > m_size
        || token.size() > m_size - static_cast<std::size_t>(pos))
        return false;
    return std::memcmp(m_data + pos, token.data(), token.size()) == 0;
}

bool SriFile::readFromStream(const char *data, std::size_t size)
{
    // The state is not reset here, so an object that has failed before returns false for a new
    // stream as well.
    m_data = data;
    m_size = data ? size : 0;
    m_pos = 0;
    const char *header = take(sriHeaderBytes);
    if (!header)
        return false;
    if (sriLittleEndian32(header) != sriMagic) {
        fail(State_FormatError);
        return false;
    }
    const auto version = static_cast<std::int32_t>(sriLittleEndian32(header + 4));
    // In both sets the split and the end token have the same length, which lets ReadSplit read
    // once and then compare.
    if (version >= 2) {
        m_startToken = "{:*j";
        m_endToken = "}!~p";
        m_splitToken = ",8^+";
    } else {
        m_startToken = "{";
        m_endToken = "}";
        m_splitToken = ",";
    }
    return true;
}

std::size_t SriFile::Size()
{
    return m_size;
}

void SriFile::SetPos(int pos, bool absolute)
{
    if (m_state != State_Reading)
        return;
    // Position 0 is byte 256 of the stream. The result is not checked here; the next read does
    // that.
    if (absolute)
        m_pos = static_cast<std::int64_t>(sriHeaderBytes) + pos;
    else
        RCurSeek(pos);
}

std::size_t SriFile::GetPos()
{
    if (m_state != State_Reading)
        return std::numeric_limits<std::size_t>::max();
    // Unsigned, so a position far outside the stream cannot overflow.
    return static_cast<std::size_t>(m_pos) - sriHeaderBytes;
}

void SriFile::RCurSeek(long long delta)
{
    // An overflowing seek lands outside the stream like any other bad one.
    std::int64_t moved;
    if (__builtin_add_overflow(m_pos, delta, &moved))
        moved = -1;
    m_pos = moved;
}

bool SriFile::IsOk()
{
    return m_state == State_Reading;
}

void SriFile::ReadStart()
{
    if (m_state != State_Reading)
        return;
    if (!tokenAt(m_pos, m_startToken)) {
        fail(State_FormatError);
        return;
    }
    m_pos += static_cast<std::int64_t>(m_startToken.size());
}

int SriFile::ReadSplit()
{
    // Before a stream is attached there are no tokens to tell apart.
    if (m_splitToken.empty())
        fail(State_FormatError);
    const char *p = take(m_splitToken.size());
    if (!p)
        return 0;
    if (m_splitToken.compare(0, std::string::npos, p, m_splitToken.size()) == 0)
        return 1;
    if (m_endToken.size() == m_splitToken.size() && m_endToken.compare(0, std::string::npos, p, m_endToken.size()) == 0)
        return 2;
    fail(State_BadSeparator);
    return 0;
}

void SriFile::ReadInt(int &value)
{
    // On failure the caller's value stays as it was.
    if (const char *p = take(4))
        value = static_cast<int>(sriLittleEndian32(p));
}

void SriFile::ReadSize(void *data, std::size_t size)
{
    if (!data || size == 0)
        return;
    if (const char *p = take(size))
        std::memcpy(data, p, size);
}

const char *SriFile::readCounted(std::size_t &count)
{
    count = 0;
    // A failed read thus returns an empty text and not the previous one.
    m_buffer[0] = m_buffer[1] = 0;
    const char *countBytes = take(4);
    if (!countBytes)
        return m_buffer.data();
    const auto n = static_cast<std::int32_t>(sriLittleEndian32(countBytes));
    // Checked against what the stream holds before the buffer grows for it.
    if (n < 0 || static_cast<std::size_t>(n) > bytesLeft()) {
        fail(State_FormatError);
        return m_buffer.data();
    }
    const char *text = take(static_cast<std::size_t>(n));
    // Must come before the copy, since growing clears the buffer. A text of 1100 bytes needs 1102,
    // so the buffer grows from 1024 to 2204.
    CheckSize(static_cast<std::size_t>(n) + 2);
    std::memcpy(m_buffer.data(), text, static_cast<std::size_t>(n));
    m_buffer[static_cast<std::size_t>(n)] = 0;
    m_buffer[static_cast<std::size_t>(n) + 1] = 0;
    count = static_cast<std::size_t>(n);
    return m_buffer.data();
}

const void *SriFile::ReadSizeEx()
{
    std::size_t count;
    return readCounted(count);
}

const char *SriFile::ReadString()
{
    std::size_t count;
    return readCounted(count);
}

const wchar_t *SriFile::ReadWString()
{
    std::size_t count;
    const char *text = readCounted(count);
    if constexpr (sizeof(wchar_t) == 2) {
        return reinterpret_cast<const wchar_t *>(text);
    } else {
        // Seven bytes give three characters. A null result becomes an empty text, so callers may
        // use the pointer unchecked.
        const char *wide = m_adapter.Win2Linux(text, count / 2);
        static const wchar_t none[1] = {0};
        return wide ? reinterpret_cast<const wchar_t *>(wide) : none;
    }
}

// Counts nested start and end tokens and stops on the closing token without consuming it, as
// ReadSplit reads it next. With one-character tokens, "x{a,b},c" stops at offset 6: the comma at
// offset 3 lies at depth 1.
void SriFile::MoveToDataEnd()
{
    if (m_state != State_Reading)
        return;
    if (m_pos < 0 || static_cast<std::uint64_t>(m_pos) > m_size) {
        fail(State_NoValueEnd);
        return;
    }
    std::size_t depth = 0;
    std::int64_t pos = m_pos;
    while (static_cast<std::uint64_t>(pos) < m_size) {
        if (tokenAt(pos, m_startToken)) {
            ++depth;
            pos += static_cast<std::int64_t>(m_startToken.size());
        } else if (tokenAt(pos, m_endToken)) {
            if (depth == 0) {
                m_pos = pos;
                return;
            }
            --depth;
            pos += static_cast<std::int64_t>(m_endToken.size());
        } else if (depth == 0 && tokenAt(pos, m_splitToken)) {
            m_pos = pos;
            return;
        } else {
            ++pos;
        }
    }
    m_pos = pos;
    fail(State_NoValueEnd);
}

void SriFile::CheckSize(std::size_t size)
{
    // Growing drops the old contents and makes pointers from earlier counted reads invalid.
    if (size > m_buffer.size())
        m_buffer.assign(size * 2, 0);
}

void SriFile::WriteErr(const char *text)
{
    if (text)
        m_error += text;
    m_error += "::";
}

const char *SriFile::GetError()
{
    return m_error.c_str();
}
