/*
 * Classifies connections by link kind, polls them for a reply and presets serial ports. A null
 * connection is accepted throughout and matches no kind.
 */
#include "DspLink.h"

#include "Connection.h"
#include "Connection_Serial.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

bool dspIsUdp(const Connection* connection)
{
    return connection && connection->Kind() == DspLink_Udp;
}

bool dspIsNetwork(const Connection* connection)
{
    const int kind = connection ? connection->Kind() : -1;
    return kind == DspLink_Udp || kind == DspLink_Bridge;
}

bool dspCollectReply(Connection* connection, QByteArray& reply, int timeoutMs, bool datagrams,
                     const std::function<bool(const QByteArray&)>& complete)
{
    reply.clear();
    if (!connection)
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (connection->Read(reply)) {
            // On datagram links complete is not called at all.
            if (datagrams || complete(reply))
                break;
        } else {
            QThread::msleep(1);
        }
    }
    // A partial reply left at the timeout also gives true, so the caller has to check completeness
    // itself.
    return !reply.isEmpty();
}

void dspPrepareSerialPort(Connection* connection, int baudRate)
{
    auto* serial = dynamic_cast<Connection_Serial*>(connection);
    if (!serial)
        return;
    if (baudRate > 0)
        serial->BaudRate = baudRate;
    serial->UseHardwareFlow = true;
    serial->EnableDTR = true;
    // Product before vendor, in decimal: 0x6001 and 0x0403. A port or id list already set is kept.
    if (serial->AllowedIds.isEmpty() && serial->PortName.isEmpty())
        serial->SetPortName(QStringLiteral("24577:1027"));
}
