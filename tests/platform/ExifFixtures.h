#pragma once

#include <QByteArray>
#include <QtEndian>

// Builds the EXIF (APP1) segment of a JPEG file whose first IFD states a resolution.
struct ExifBlock
{
    bool bigEndian = false;
    quint32 xNum = 300, xDen = 1;
    quint32 yNum = 300, yDen = 1;
    int unit = 2;           // ResolutionUnit; < 0 leaves the tag out
    int extraEntries = 0;   // unrelated tags placed before ours

    void put16(QByteArray &b, quint16 v) const
    {
        if (bigEndian) { b.append(char(v >> 8)); b.append(char(v)); }
        else { b.append(char(v)); b.append(char(v >> 8)); }
    }
    void put32(QByteArray &b, quint32 v) const
    {
        if (bigEndian) { put16(b, quint16(v >> 16)); put16(b, quint16(v)); }
        else { put16(b, quint16(v)); put16(b, quint16(v >> 16)); }
    }

    QByteArray tiff() const
    {
        QByteArray t(bigEndian ? "MM" : "II");
        put16(t, 42);
        put32(t, 8);
        const int entries = 2 + (unit >= 0 ? 1 : 0) + extraEntries;
        const quint32 dataAt = quint32(8 + 2 + entries * 12 + 4);
        put16(t, quint16(entries));
        for (int i = 0; i < extraEntries; ++i) {
            put16(t, 0x010F); put16(t, 2); put32(t, 4); put32(t, 0x41424300);
        }
        put16(t, 0x011A); put16(t, 5); put32(t, 1); put32(t, dataAt);
        put16(t, 0x011B); put16(t, 5); put32(t, 1); put32(t, dataAt + 8);
        if (unit >= 0) {
            put16(t, 0x0128); put16(t, 3); put32(t, 1); put16(t, quint16(unit)); put16(t, 0);
        }
        put32(t, 0); // no next IFD
        put32(t, xNum); put32(t, xDen);
        put32(t, yNum); put32(t, yDen);
        return t;
    }

    QByteArray segment() const
    {
        const QByteArray body = QByteArray("Exif\0\0", 6) + tiff();
        QByteArray s("\xFF\xE1", 2);
        s.append(char((body.size() + 2) >> 8));
        s.append(char(body.size() + 2));
        return s + body;
    }
};

// A JPEG file's bytes with the segment put right after its start marker.
inline QByteArray withSegmentAfterStart(const QByteArray &jpeg, const QByteArray &segment)
{
    return jpeg.left(2) + segment + jpeg.mid(2);
}
