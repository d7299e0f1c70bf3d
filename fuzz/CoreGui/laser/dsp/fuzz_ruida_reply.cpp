// Feeds arbitrary controller datagrams to the Ruida identification, status, job control, file
// lookup and list, position, origin, rotary, counter and firmware-text readers and the frame.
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
