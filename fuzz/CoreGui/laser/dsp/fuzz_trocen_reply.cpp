// Feeds arbitrary controller bytes to the Trocen and TopWisdom reply readers.
#include "DspXorPackets.h"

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
    dspIsAckFor(reply, dspCommandWord(reply, reply.size(), key));
    return 0;
}
