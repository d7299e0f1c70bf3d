#include "QrxCmd.h"

#include "algorithm/ByteOrder.h"

#include <cstring>

QrxCmd::QrxCmd(std::uint16_t code, bool dataForm)
    : m_code(code), m_size(dataForm ? 12 : 4), m_hostBigEndian(utils::isBigEndian()), m_dataForm(dataForm)
{
    m_buffer = new std::uint8_t[m_size]();
    m_buffer[0] = static_cast<std::uint8_t>(code >> 8);
    m_buffer[1] = static_cast<std::uint8_t>(code);
    if (!dataForm) {
        m_buffer[2] = 4;
        m_buffer[3] = m_tag;
    }
}

QrxCmd::~QrxCmd()
{
    delete[] m_buffer;
}

void QrxCmd::resize(std::uint16_t dataLen, bool withLength)
{
    delete[] m_buffer;
    m_size = static_cast<std::uint16_t>(dataLen + 4);
    m_buffer = new std::uint8_t[m_size]();
    m_buffer[0] = static_cast<std::uint8_t>(m_code >> 8);
    m_buffer[1] = static_cast<std::uint8_t>(m_code);
    if (withLength) {
        m_buffer[2] = static_cast<std::uint8_t>(m_size);
        m_buffer[3] = m_tag;
    }
}

bool QrxCmd::fits(long offset, long len) const
{
    return m_buffer && offset >= 0 && len >= 0 && offset + len <= m_size;
}

void QrxCmd::setField(long position, std::uint32_t value, int bytes)
{
    if (bytes < 1 || bytes > 4 || !fits(position, bytes))
        return;
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        m_buffer[position + i] = static_cast<std::uint8_t>(value);
}

void QrxCmd::setBytes(int offset, const std::uint8_t *src, int len, bool raw)
{
    if (!src || offset < 0 || !fits(4L + offset, len))
        return;
    std::uint8_t *dst = m_buffer + 4 + offset;
    if (raw || m_hostBigEndian) {
        std::memcpy(dst, src, static_cast<std::size_t>(len));
        return;
    }
    for (int i = 0; i < len; ++i)
        dst[i] = src[len - 1 - i];
}

void QrxCmd::setBit(int offset, int bit, bool on)
{
    if (offset < 0 || !fits(4L + offset, 1) || bit < 0 || bit > 7)
        return;
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
    if (on)
        m_buffer[4 + offset] |= mask;
    else
        m_buffer[4 + offset] &= static_cast<std::uint8_t>(~mask);
}

void QrxCmd::setWord1(std::uint16_t value) { setField(2, value, 2); }
void QrxCmd::setWord2(std::uint16_t value) { setField(4, value, 2); }
void QrxCmd::setWord3(std::uint16_t value) { setField(6, value, 2); }
void QrxCmd::setWord4(std::uint16_t value) { setField(8, value, 2); }
void QrxCmd::setWord5(std::uint16_t value) { setField(10, value, 2); }
void QrxCmd::setWord6(std::uint16_t value) { setField(12, value, 2); }

// Parameter offsets count from byte 4; a negative one would reach the code and length bytes.
void QrxCmd::setByte(int offset, std::uint8_t value)
{
    if (offset >= 0)
        setField(4L + offset, value, 1);
}

void QrxCmd::setU24(int offset, std::uint32_t value)
{
    if (offset >= 0)
        setField(4L + offset, value & 0xFFFFFFu, 3);
}

void QrxCmd::setU32(int offset, std::uint32_t value)
{
    if (offset >= 0)
        setField(4L + offset, value, 4);
}
