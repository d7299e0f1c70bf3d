// Feeds arbitrary controller bytes to the Trocen and TopWisdom reply readers and, as datagrams,
// to the Trocen start, status and origin queries.
#include "DspXorPackets.h"
#include "FuzzConnection.h"
#include "Protocol_Topwisdom.h"
#include "Protocol_Trocen.h"

#include <QtCore/QMap>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t key = data[0];
    const int offset = data[1] & 0x07;
    QByteArray reply(reinterpret_cast<const char*>(data + 2), int(size - 2));
    dspXorBytes(reply, key);
    qint32 value = 0;
    int mode = 0;
    for (quint16 reg : {quint16(0x0651), quint16(0x0579), quint16(0x076D)})
        trocenScanRegister(reply, offset, reg, value);
    trocenScanOriginMode(reply, offset, mode);
    QMap<quint16, qint32> registers;
    dspScanRegisters(reply, offset, 0xD7, registers);
    dspScanRegisters(reply, offset, 0xD4, registers);
    dspIsAckFor(reply, dspCommandWord(reply, reply.size(), key));

    Protocol_Trocen protocol;
    FuzzConnection link(data + 2, size - 2, (data[1] & 0x80) ? 0 : 2);
    link.filler = [] { return uint8_t(0); };
    protocol.connection = &link;
    protocol.replyOffset = link.Kind() == 2 ? 4 : 0;
    protocol.Start();
    protocol.QueryState(mode);
    qint32 status = 0;
    protocol.ReadStatus(status);

    Protocol_Topwisdom topwisdom;
    FuzzConnection serial(data + 2, size - 2, 0);
    topwisdom.connection = &serial;
    topwisdom.Start();
    return 0;
}
