#include "LocalSocketOwner.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

// Reads a table of /proc whole; such files report no size, so QFile::readAll reads to the end.
bool readTable(const char *path, QByteArray &text)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = file.readAll();
    return true;
}

} // namespace

LocalSocketOwner::Owner LocalSocketOwner::ofUdpPort(quint16 port)
{
    QByteArray udp4, udp6;
    const bool have4 = readTable("/proc/net/udp", udp4);
    const bool have6 = readTable("/proc/net/udp6", udp6);
    if (!have4 && !have6)
        return Unchecked;
    return fromTables(udp4, udp6, port, uint(::getuid()));
}

LocalSocketOwner::Owner LocalSocketOwner::fromTables(const QByteArray &udp4, const QByteArray &udp6, quint16 port,
                                                     uint uid)
{
    // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...",
    // local_address as hexadecimal address ':' hexadecimal port. Every socket at the port counts,
    // whatever its address: one of another user there is enough to refuse.
    bool found = false;
    for (const QByteArray *table : {&udp4, &udp6}) {
        const QList<QByteArray> lines = table->split('\n');
        for (int k = 1; k < lines.size(); ++k) {
            const QList<QByteArray> fields = lines.at(k).simplified().split(' ');
            if (fields.size() < 8)
                continue;
            const QByteArray &local = fields.at(1);
            const int colon = local.lastIndexOf(':');
            if (colon < 0)
                continue;
            bool ok = false;
            const uint localPort = local.mid(colon + 1).toUInt(&ok, 16);
            if (!ok || localPort != port)
                continue;
            const uint owner = fields.at(7).toUInt(&ok, 10);
            if (!ok || owner != uid)
                return OtherUser;
            found = true;
        }
    }
    return found ? OwnUser : NoSocket;
}
