// Feeds arbitrary controller datagrams to the Ruida identification, status, job control and
// file lookup.
#include "FuzzConnection.h"
#include "Protocol_Ruida.h"

#include <QtCore/QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Protocol_Ruida protocol;
    protocol.magicUnknown = (data[0] & 1) != 0;
    protocol.magicIndex = (data[0] >> 1) % 12;
    FuzzConnection link(data + 1, size - 1, (data[0] & 0x80) ? 4 : 2);
    link.filler = [&protocol] { return protocol.ackByte; };
    protocol.connection = &link;
    protocol.Start();
    protocol.MachineState();
    protocol.Pause();
    qint32 word = 0;
    protocol.ReadStatusWord(word);
    QByteArray reply;
    protocol.ReadReplyToZero(reply);
    int index = -1;
    protocol.FindFile(QByteArrayLiteral("JOB"), index);
    return 0;
}
