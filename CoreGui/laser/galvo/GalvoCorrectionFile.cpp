#include "GalvoCorrectionFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char format2Magic[] = "JCZ_COR_2_1";
constexpr int magicLength = 11;
constexpr int headerBytes = 1024;
constexpr int format1TablesAt = 528;
constexpr int format2TablesAt = 36;

// Little-endian values; bytes beyond the end of a short file read as 0.
template <typename T>
T readAt(const QByteArray &bytes, int offset)
{
    unsigned char raw[sizeof(T)] = {};
    for (int i = 0; i < int(sizeof(T)); ++i) {
        if (offset + i < bytes.size())
            raw[i] = static_cast<unsigned char>(bytes.at(offset + i));
    }
    // The file is little-endian, as the hosts this program runs on.
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

const QByteArray &format1Magic()
{
    static const QByteArray magic = [] {
        QByteArray b;
        for (char c : QByteArray("LMC1COR_1.0")) {
            b.append(c);
            b.append('\0');
        }
        return b;
    }();
    return magic;
}

// Only a regular file is opened: a device or a pipe named as a correction file would block or
// never end.
bool openRegular(QFile &file)
{
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
}

} // namespace

void GalvoCorrectionFile::clear()
{
    fileName.clear();
    table1.clear();
    table2.clear();
    headerRead = tablesRead = valid = hasTables = false;
    unitsPerMm = -1.0;
    fieldSize = -1.0;
    skew1 = skew2 = trapezoid1 = trapezoid2 = bulge1 = bulge2 = 1.0;
    format = -1;
}

void GalvoCorrectionFile::setFileName(const QString &path)
{
    clear();
    fileName = path;
}

bool GalvoCorrectionFile::isValid()
{
    if (fileName.isEmpty())
        return false;
    if (!headerRead)
        readHeader();
    return valid;
}

void GalvoCorrectionFile::readHeader()
{
    QFile file(fileName);
    if (!openRegular(file))
        return;
    const QByteArray head = file.read(headerBytes);
    file.close();

    if (head.startsWith(QByteArray(format2Magic, magicLength))) {
        headerRead = true;
        format = 2;
        unitsPerMm = readAt<double>(head, 28);
        // A scale that is not a finite number would give no usable field size either.
        if (!std::isfinite(unitsPerMm) || unitsPerMm < 5.0) {
            unitsPerMm = -1.0;
            return;
        }
        fieldSize = 65536.0 / unitsPerMm;
        valid = hasTables = true;
        tablesRead = false;
    } else if (head.startsWith(format1Magic())) {
        headerRead = true;
        format = 1;
        bulge1 = readAt<double>(head, 40);
        bulge2 = readAt<double>(head, 48);
        skew1 = readAt<double>(head, 56);
        skew2 = readAt<double>(head, 64);
        trapezoid1 = readAt<double>(head, 72);
        trapezoid2 = readAt<double>(head, 80);
        valid = true;
        if (readAt<int32_t>(head, 360) != 0 || readAt<int32_t>(head, 364) != 0) {
            hasTables = true;
            tablesRead = false;
        }
        unitsPerMm = readAt<double>(head, 368);
        fieldSize = readAt<double>(head, 376);
    }
}

bool GalvoCorrectionFile::tables(QVector<uint16_t> &first, QVector<uint16_t> &second)
{
    if (!hasTables)
        return false;
    if (!tablesRead)
        readTable();
    if (!tablesRead)
        return false;
    first = table1;
    second = table2;
    return true;
}

void GalvoCorrectionFile::readTable()
{
    QFile file(fileName);
    if (!openRegular(file) || file.size() > MaxFileBytes)
        return;
    // Read one byte past the limit, so a file that grew since is refused too.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    file.close();
    if (bytes.size() > MaxFileBytes)
        return;

    if (format == 2) {
        table1.resize(GridPoints);
        table2.resize(GridPoints);
        for (int k = 0; k < GridPoints; ++k) {
            table1[k] = tableEntry(readAt<int32_t>(bytes, format2TablesAt + 8 * k));
            table2[k] = tableEntry(readAt<int32_t>(bytes, format2TablesAt + 8 * k + 4));
        }
        tablesRead = true;
    } else if (format == 1 && bytes.size() == Format1TableFileBytes) {
        if (readAt<int32_t>(bytes, 360) == 0 && readAt<int32_t>(bytes, 364) == 0)
            return;
        table1.resize(GridPoints);
        table2.resize(GridPoints);
        for (int k = 0; k < GridPoints; ++k) {
            table1[k] = tableEntry(readAt<double>(bytes, format1TablesAt + 16 * k));
            table2[k] = tableEntry(readAt<double>(bytes, format1TablesAt + 16 * k + 8));
        }
        tablesRead = true;
    }
}

uint16_t GalvoCorrectionFile::tableEntry(int32_t value)
{
    // Bit 15 is the sign: a larger magnitude would flip it.
    const int64_t wide = value;
    const int64_t magnitude = std::min<int64_t>(wide < 0 ? -wide : wide, 0x7FFF);
    return uint16_t(value < 0 ? 0x8000 + magnitude : magnitude);
}

uint16_t GalvoCorrectionFile::tableEntry(double value)
{
    if (std::isnan(value))
        return 0;
    // Held inside the 15 bits before the cut, so no value is out of the integer's range.
    return tableEntry(int32_t(std::trunc(std::max(-32768.0, std::min(32768.0, value)))));
}
