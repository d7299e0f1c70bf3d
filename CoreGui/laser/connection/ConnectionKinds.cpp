/*
 * Fills the table of connection kinds and creates transports from it. Each entry carries a factory
 * function, so connectionForKind needs no knowledge of the concrete classes, and a new transport
 * is added by one more entry in registerConnectionKinds.
 */
#include "ConnectionKinds.h"

#include "ConnectionKind.h"
#include "Connection_CDM.h"
#include "Connection_HTTP_Sync.h"
#include "Connection_LibUSB.h"
#include "Connection_None.h"
#include "Connection_Serial_Async.h"
#include "Connection_Serial_Sync.h"
#include "Connection_TCP.h"
#include "Connection_TCP_Relay.h"
#include "Connection_UDP.h"

#include <QCoreApplication>

namespace {
Connection *makeSerial(bool serialAsync)
{
    if (serialAsync)
        return new Connection_Serial_Async;
    return new Connection_Serial_Sync;
}

// The unused bool gives this the same signature as makeSerial, so both fit the factory field; the
// asynchronous choice affects serial connections only.
template <class T>
Connection *make(bool)
{
    return new T;
}

QString tr(const char *text)
{
    // Lookups use the context "Connection", so translations filed under another context are not
    // found.
    return QCoreApplication::translate("Connection", text);
}
}

void registerConnectionKinds()
{
    // An entry for 0 means the table is already filled; without this test a second call would add
    // every kind again.
    if (connectionKindEntry(0))
        return;
    const QString usb = QStringLiteral(":/res/icons/usb-off-128.png");
    const QString ethernet = QStringLiteral(":/res/icons/ethernet-off-128.png");
    addConnectionKind({QStringLiteral("CDM"), tr("Packet/USB"), usb, 1, &make<Connection_CDM>});
    addConnectionKind({QStringLiteral("LibUSB"), tr("USB"), usb, 5, &make<Connection_LibUSB>});
    addConnectionKind({QStringLiteral("TCP"), tr("Ethernet/TCP"), ethernet, 3, &make<Connection_TCP>});
    addConnectionKind({QStringLiteral("UDP"), tr("Ethernet/UDP"), ethernet, 2, &make<Connection_UDP>});
    addConnectionKind({QStringLiteral("Serial"), tr("Serial/USB"), usb, 0, &makeSerial});
    addConnectionKind({QStringLiteral("HTTP"), tr("Ethernet/HTTP"), ethernet, 7, &make<Connection_HTTP_Sync>});
    addConnectionKind({QStringLiteral("TCP_R"), tr("Zentrel Bridge"), QStringLiteral(":/res/icons/zt_bridge-128.png"), 4,
                       &make<Connection_TCP_Relay>});
    addConnectionKind({QStringLiteral("None"), tr("None"), usb, 10, &make<Connection_None>});
}

Connection *connectionForKind(int id, bool serialAsync)
{
    const ConnectionKind *kind = connectionKindEntry(id);
    // Covers both an unknown id and an entry without a factory.
    if (!kind || !kind->factory)
        return nullptr;
    return kind->factory(serialAsync);
}
