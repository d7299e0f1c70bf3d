/*
 * Turns a text of decimal USB id pairs into packed 32-bit ids, skipping malformed pieces and
 * keeping the order and duplicates of the rest.
 */
#include "UsbIdList.h"

#include <QStringList>

QVector<quint32> ParseUsbIdList(const QString &text)
{
    QVector<quint32> ids;
    const QStringList pieces = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            continue;
        bool okProduct = false;
        bool okVendor = false;
        const int product = parts[0].toInt(&okProduct, 10);
        const int vendor = parts[1].toInt(&okVendor, 10);
        if (!okProduct || !okVendor || product >= 65536 || vendor >= 65536)
            continue;
        // 24577:1027 becomes 0x04036001, vendor 0x0403 above product 0x6001.
        ids.append((quint32(vendor & 0xFFFF) << 16) | quint32(product & 0xFFFF));
    }
    return ids;
}
