#pragma once

#include <QtCore/QByteArray>

#include <functional>

class Connection;

// Link-level helpers the three DSP protocols share: which links carry whole datagrams, how a
// reply is collected, and the serial line settings every DSP controller wants.

// Connection kinds as the DSP protocols tell them apart.
enum DspLinkKind { DspLink_Serial = 0, DspLink_PacketUsb = 1, DspLink_Udp = 2, DspLink_Bridge = 4,
                   DspLink_Usb = 5 };

bool dspIsUdp(const Connection* connection);
// UDP and the network bridge: packets go out whole, checksum or header included, and each
// answer arrives as one datagram.
bool dspIsNetwork(const Connection* connection);

// Reads from the connection into reply: on a datagram link the first read is the whole reply;
// otherwise reads go on until complete(reply) holds or timeoutMs have passed. False when
// nothing arrived at all.
bool dspCollectReply(Connection* connection, QByteArray& reply, int timeoutMs, bool datagrams,
                     const std::function<bool(const QByteArray&)>& complete);

// Hardware flow control and DTR on, the baud rate when one is given (0 keeps the connection's),
// and the FTDI ids of the controllers' USB bridges as the port when none was chosen. Nothing
// for links that are not serial ports.
void dspPrepareSerialPort(Connection* connection, int baudRate);
