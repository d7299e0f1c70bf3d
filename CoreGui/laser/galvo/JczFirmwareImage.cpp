/*
 * Turns Intel HEX text into a list of load addresses with their bytes, and refuses the whole text
 * at the first line that does not hold. load checks that the file exists, is small enough and
 * opens, then hands its bytes to parse, which tests each line for hex digits, length, checksum,
 * type and range. Both clear records and error first, and a failure leaves records empty.
 */
#include "JczFirmwareImage.h"

#include <QFile>

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool hexBytes(const QByteArray &text, QByteArray &out)
{
    if (text.size() % 2)
        return false;
    out.clear();
    for (int i = 0; i < text.size(); i += 2) {
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.append(char(hi << 4 | lo));
    }
    return true;
}

} // namespace

bool JczFirmwareImage::load(const QString &path)
{
    records.clear();
    error.clear();
    QFile f(path);
    if (!f.exists()) {
        error = QStringLiteral("missing");
        return false;
    }
    if (f.size() > MaxFileBytes) {
        error = QStringLiteral("too large");
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    // One byte past the limit is asked for, so a file that grew after the size check is refused by
    // parse instead of being cut short.
    return parse(f.read(MaxFileBytes + 1));
}

bool JczFirmwareImage::parse(const QByteArray &text)
{
    records.clear();
    error.clear();
    if (text.size() > MaxFileBytes) {
        error = QStringLiteral("too large");
        return false;
    }
    bool ended = false;
    int lineNo = 0;
    for (QByteArray line : text.split('\n')) {
        ++lineNo;
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const auto fail = [&](const char *why) {
            error = QStringLiteral("line %1: %2").arg(lineNo).arg(QLatin1String(why));
            records.clear();
            return false;
        };
        if (ended)
            return fail("data after the end record");
        QByteArray bytes;
        // Five bytes are the least a record can have: count, two address bytes, type and checksum.
        if (line[0] != ':' || !hexBytes(line.mid(1), bytes) || bytes.size() < 5)
            return fail("not an Intel HEX record");
        const int count = quint8(bytes[0]);
        if (bytes.size() != count + 5)
            return fail("wrong length");
        // The checksum byte makes the sum of the whole record zero modulo 256: 02 00 00 00 AA 55
        // adds up to 257, and FF brings it to 512.
        quint8 sum = 0;
        for (char b : bytes)
            sum = quint8(sum + quint8(b));
        if (sum != 0)
            return fail("checksum");
        const int address = quint8(bytes[1]) << 8 | quint8(bytes[2]);
        const int type = quint8(bytes[3]);
        if (type == 1) {
            ended = true;
            continue;
        }
        if (type != 0)
            return fail("unsupported record type");
        if (count == 0)
            continue;
        // The end is exclusive: two bytes at 0x3FFE fit, three do not.
        if (address + count > MemoryEnd)
            return fail("outside program memory");
        records.append({quint16(address), bytes.mid(4, count)});
    }
    if (!ended) {
        records.clear();
        error = QStringLiteral("no end record");
        return false;
    }
    if (records.isEmpty()) {
        error = QStringLiteral("no data");
        return false;
    }
    return true;
}
