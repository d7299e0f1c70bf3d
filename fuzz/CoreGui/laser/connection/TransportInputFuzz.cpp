// Machine bytes as the transports meet them: bridge frames cut into arbitrary pieces, lines
// taken from a small receive ring, and a USB id selection text.
#include "BridgeFrameReader.h"
#include "ByteRing.h"
#include "UsbIdList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data);
    const int n = int(size);
    const int piece = 1 + data[0] % 17;

    BridgeFrameReader reader;
    QList<BridgeMessage> messages;
    for (int i = 1; i < n; i += piece)
        reader.feed(bytes + i, qMin(piece, n - i), messages);
    for (const BridgeMessage &m : messages)
        if (m.payload.size() > 0xFFFF)
            __builtin_trap();

    ByteRing ring(64);
    QByteArray line;
    int pos = 1;
    while (pos < n) {
        pos += ring.Put(bytes + pos, qMin(piece, n - pos));
        while (ring.TakeLine(line, ring.Count()) > 0) {
        }
        if (ring.Free() == 0) {
            char sink[64];
            ring.Take(sink, 64);
        }
    }

    ParseUsbIdList(QString::fromLatin1(bytes, n));
    return 0;
}
