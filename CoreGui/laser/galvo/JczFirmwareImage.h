#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The USB controller image a blank JCZ board needs, read from an Intel HEX file the user
// supplies: data records in file order, each a load address and its bytes. Only data records
// (type 00) and the end record (01) are taken; every record must check and load inside the
// controller's program memory.
class JczFirmwareImage
{
public:
    struct Record
    {
        quint16 address = 0;
        QByteArray data;
    };

    static constexpr const char *FileName = "jcz_usb_firmware.hex";
    static constexpr qint64 MaxFileBytes = 64 * 1024;
    static constexpr int MemoryEnd = 0x4000;

    // False, with a reason in error, for a missing, oversized or malformed file.
    bool load(const QString &path);
    bool parse(const QByteArray &text);

    QVector<Record> records;
    QString error;
};
