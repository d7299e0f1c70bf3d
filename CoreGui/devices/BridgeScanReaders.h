#pragma once

#include <QByteArray>
#include <QStringList>

// Readers of the two reports the bridge search works from: the default gateway lines and the
// neighbour (ARP) table.
namespace BridgeScanReaders {

// The first "Default Gateway" line that holds a dotted address decides: true with its address
// (host byte order) when that is usable, false when it is 0.0.0.0, 255.255.255.255 or unreadable.
bool gatewayFromReport(const QByteArray &report, quint32 &address);
// The address of every line that also holds a hardware address (hyphens or colons), in order.
QStringList neighbourAddresses(const QByteArray &table);

} // namespace BridgeScanReaders
