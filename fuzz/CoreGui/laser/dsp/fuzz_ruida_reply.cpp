// Feeds arbitrary controller datagrams to the Ruida identification, status, job control, file
// lookup and list, position, origin, rotary, settings, scanning-offset, counter and firmware-text
// readers and the frame.
#include "DeviceProfile.h"
#include "DspNumbers.h"
#include "FuzzConnection.h"
#include "JobParameters.h"
#include "Point2.h"
#include "Protocol_Ruida.h"

#include <QtCore/QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The scanning-offset header and shift words, and the settings decoder, on raw words.
    const QByteArray raw(reinterpret_cast<const char *>(data), int(size));
    QVector<QPair<quint16, qint32>> words;
    for (int pos = 0; pos + 7 <= raw.size(); pos += 7) {
        qint32 w = 0;
        dspDecodeNumber35(raw, pos + 2, w);
        words.append({quint16((uint8_t(raw.at(pos)) << 8) | uint8_t(raw.at(pos + 1))), w});
        Protocol_Ruida::IsScanOffsetHeader(w);
        float shift = 0, start = 0;
        Protocol_Ruida::ScanShiftsOf(w, shift, start);
    }
    QMap<int, QVariant> decoded;
    Protocol_Ruida::DecodeSettings(words, data[0] % 19, decoded);
    QVector<QPair<quint16, qint32>> encoded;
    Protocol_Ruida::EncodeSettings(decoded, encoded);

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
    float x = 0, y = 0, z = 0, u = 0;
    protocol.GetPosition(x, y, z, u);
    protocol.GetUserOrigin(x, y);
    bool enabled = false;
    int axis = 0;
    protocol.GetRotarySettings(enabled, axis, x, y);
    QVector<Protocol::FileEntry> files;
    protocol.ListFiles(files, true);
    QMap<int, QVariant> settings;
    protocol.ReadSettings(settings);
    QVector<ScanOffsetEntry> offsets;
    protocol.ReadScanOffsets(offsets);
    QString info;
    protocol.ControllerInfo(info);
    JobParameters params;
    params.originMode = data[0] % 3;
    protocol.FrameBoundsCheck = false;
    protocol.ShowTightFrame({Point2(0, 0), Point2(10, 0), Point2(10, 10)}, params, 50, 10, false,
                            false);
    // No waiting for a deletion to be confirmed: the reply readers are what is fuzzed.
    protocol.deleteWaitMs = 0;
    protocol.DeleteFileByIndex(0);
    return 0;
}
