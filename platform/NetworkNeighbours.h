#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class QProcess;

// What the network bridge search needs of the system: the default gateway, the neighbour (ARP)
// table and a ping that fills it. The kernel's tables are read directly; the reports are lines
// in the form the search reads, one address per line.
namespace NetworkNeighbours {

// Gateways of the default routes in a /proc/net/route listing, dotted, in listing order.
QStringList defaultGateways(const QByteArray &routeTable);
// (address, hardware address) of the complete entries of a /proc/net/arp listing.
QVector<QPair<QString, QString>> neighbours(const QByteArray &arpTable);

// "Default Gateway . . . : a.b.c.d" per default route of this machine.
QByteArray gatewayReport();
// "a.b.c.d  hh:hh:hh:hh:hh:hh" per complete neighbour entry of this machine.
QByteArray neighbourReport();

// Starts "ping" for one address (3 echo requests, 3 s reply time-out), arguments as a list so
// that nothing in the address is read by a shell; the process is the caller's.
QProcess *startPing(const QString &address);

} // namespace NetworkNeighbours
