/*
 * Hands out pointers into its own byte array; a refused getBuffer leaves the position alone, while
 * a refused skip moves it to the end.
 */
#include "EXIFStream.h"

EXIFStream::EXIFStream(const QByteArray &bytes) : m_bytes(bytes), m_size(bytes.size()) {}

const uchar *EXIFStream::getBuffer(qsizetype n)
{
    // Comparing with the remainder avoids overflow in m_position + n.
    if (n < 0 || n > m_size - m_position)
        return nullptr;
    const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData()) + m_position;
    m_position += n;
    return p;
}

bool EXIFStream::skip(qsizetype n)
{
    if (n < 0 || n > m_size - m_position) {
        m_position = m_size;
        return false;
    }
    m_position += n;
    return m_position < m_size;
}
