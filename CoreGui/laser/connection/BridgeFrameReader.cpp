/*
 * Builds bridge frames and takes them apart again; between calls to feed, collected holds the
 * unfinished header or payload, and expected is 0 while a header is being read.
 */
#include "BridgeFrameReader.h"

QByteArray BridgeFrameReader::frame(const BridgeMessage &message)
{
    const int n = qMin(message.payload.size(), MaxPayload);
    QByteArray f;
    f.reserve(3 + n);
    f.append(message.type);
    // High byte first: 300 bytes give 0x01 0x2C. A payload beyond MaxPayload is cut to it.
    f.append(char((n >> 8) & 0xFF));
    f.append(char(n & 0xFF));
    f.append(message.payload.constData(), n);
    return f;
}

void BridgeFrameReader::feed(const char *bytes, int n, QList<BridgeMessage> &out)
{
    int pos = 0;
    while (pos < n) {
        const int want = (expected == 0 ? 3 : expected) - collected.size();
        const int take = qMin(want, n - pos);
        collected.append(bytes + pos, take);
        pos += take;
        if (expected == 0) {
            if (collected.size() == 3) {
                tag = collected[0];
                // Without quint8, a byte above 0x7F could turn negative. A zero length leaves
                // expected at 0, so the next byte starts a header.
                expected = (quint8(collected[1]) << 8) | quint8(collected[2]);
                collected.clear();
            }
        } else if (collected.size() == expected) {
            out.append(BridgeMessage{tag, collected});
            collected.clear();
            expected = 0;
        }
    }
}

void BridgeFrameReader::reset()
{
    collected.clear();
    expected = 0;
    tag = 0;
}
