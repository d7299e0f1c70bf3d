#include "BridgeScanReaders.h"

#include <QHostAddress>
#include <QList>
#include <QRegularExpression>

namespace {

const QRegularExpression &ipv4Pattern()
{
    static const QRegularExpression re(QStringLiteral("([\\d]{1,3}\\.[\\d]{1,3}\\.[\\d]{1,3}\\.[\\d]{1,3})"));
    return re;
}

const QRegularExpression &macPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "([a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2})"));
    return re;
}

} // namespace

namespace BridgeScanReaders {

bool gatewayFromReport(const QByteArray &report, quint32 &address)
{
    for (const QByteArray &raw : report.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (!line.contains(QLatin1String("Default Gateway")))
            continue;
        const QRegularExpressionMatch m = ipv4Pattern().match(line);
        if (!m.hasMatch())
            continue;
        QHostAddress gateway;
        if (!gateway.setAddress(m.captured(1)) || gateway.protocol() != QAbstractSocket::IPv4Protocol)
            return false;
        const quint32 value = gateway.toIPv4Address();
        if (value == 0 || value == 0xFFFFFFFFu)
            return false;
        address = value;
        return true;
    }
    return false;
}

QStringList neighbourAddresses(const QByteArray &table)
{
    QString text = QString::fromLatin1(table).toLower();
    text.replace(QLatin1Char('-'), QLatin1Char(':'));
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch ip = ipv4Pattern().match(line);
        if (ip.hasMatch() && macPattern().match(line).hasMatch())
            out.append(ip.captured(1));
    }
    return out;
}

} // namespace BridgeScanReaders
