// Feeds arbitrary controller bytes to the descrambler and the number decoders.
#include "DspNumbers.h"
#include "RuidaScramble.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t magic = data[0];
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const QByteArray original = bytes;
    ruidaDescrambleBytes(bytes, magic);
    // Starts one before the first byte and ends one past the last, so the decoders also meet
    // offsets with too few bytes left.
    for (int off = -1; off <= bytes.size(); ++off) {
        qint32 v = 0;
        int w = 0;
        dspDecodeNumber35(bytes, off, v);
        dspDecodeNumber14(bytes, off, w);
    }
    // Scrambling with the same magic must undo the descrambling for any byte and any magic.
    ruidaScrambleBytes(bytes, magic);
    if (bytes != original)
        abort();
    QByteArray packet = original;
    ruidaScramblePacket(packet, packet.size() + 3, magic);
    ruidaMagicForAck(magic);
    return 0;
}
