#include "NetworkNeighbours.h"

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QProcess>

namespace {

// The kernel's tables are small; anything larger is not one.
constexpr qint64 MaxTableBytes = 1 << 20;

QByteArray readTable(const char *path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(MaxTableBytes);
}

QList<QByteArray> fields(const QByteArray &line)
{
    QList<QByteArray> out;
    for (const QByteArray &part : line.simplified().split(' '))
        if (!part.isEmpty())
            out.append(part);
    return out;
}

} // namespace

namespace NetworkNeighbours {

QStringList defaultGateways(const QByteArray &routeTable)
{
    QStringList gateways;
    const QList<QByteArray> lines = routeTable.split('\n');
    for (int i = 1; i < lines.size(); ++i) { // the first line names the columns
        const QList<QByteArray> f = fields(lines.at(i));
        if (f.size() < 3 || f.at(1) != "00000000" || f.at(2).size() != 8)
            continue;
        bool ok = false;
        const quint32 raw = f.at(2).toUInt(&ok, 16);
        if (!ok || raw == 0)
            continue;
        // The kernel writes the address in memory order, least significant byte first here.
        const quint32 host = ((raw & 0xFF) << 24) | ((raw & 0xFF00) << 8) | ((raw >> 8) & 0xFF00) | (raw >> 24);
        gateways.append(QHostAddress(host).toString());
    }
    return gateways;
}

QVector<QPair<QString, QString>> neighbours(const QByteArray &arpTable)
{
    QVector<QPair<QString, QString>> out;
    const QList<QByteArray> lines = arpTable.split('\n');
    for (int i = 1; i < lines.size(); ++i) { // column names first
        const QList<QByteArray> f = fields(lines.at(i));
        if (f.size() < 4)
            continue;
        QHostAddress address;
        if (!address.setAddress(QString::fromLatin1(f.at(0))) || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        bool ok = false;
        const uint flags = f.at(2).toUInt(&ok, 16);
        // An entry without the "complete" flag has no hardware address yet.
        if (!ok || !(flags & 0x2) || f.at(3) == "00:00:00:00:00:00")
            continue;
        out.append({address.toString(), QString::fromLatin1(f.at(3))});
    }
    return out;
}

QByteArray gatewayReport()
{
    QByteArray report;
    for (const QString &gateway : defaultGateways(readTable("/proc/net/route")))
        report += "Default Gateway . . . . . . . . . : " + gateway.toLatin1() + '\n';
    return report;
}

QByteArray neighbourReport()
{
    QByteArray report;
    for (const auto &entry : neighbours(readTable("/proc/net/arp")))
        report += "  " + entry.first.toLatin1() + "  " + entry.second.toLatin1() + "  dynamic\n";
    return report;
}

QProcess *startPing(const QString &address)
{
    auto *process = new QProcess;
    QHostAddress checked;
    // Only a plain IPv4 address is handed on, never a text that could read as an option.
    if (!checked.setAddress(address) || checked.protocol() != QAbstractSocket::IPv4Protocol)
        return process;
    process->start(QStringLiteral("ping"), {QStringLiteral("-c"), QStringLiteral("3"), QStringLiteral("-W"),
                                            QStringLiteral("3"), checked.toString()},
                   QIODevice::ReadWrite);
    process->waitForStarted(30);
    return process;
}

} // namespace NetworkNeighbours
