#pragma once

#include <QByteArray>
#include <QtGlobal>

// A forward-only reader over the bytes of an image file for the EXIF reader; every request is
// checked against the end of the data.
class EXIFStream
{
public:
    explicit EXIFStream(const QByteArray &bytes);

    bool isValid() const { return m_size != 0; }
    // n bytes at the position, which then moves past them; null when fewer remain.
    const uchar *getBuffer(qsizetype n);
    // Moves on by n bytes; false when that reaches or passes the end.
    bool skip(qsizetype n);
    qsizetype position() const { return m_position; }
    qsizetype size() const { return m_size; }

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
    qsizetype m_size = 0;
};
