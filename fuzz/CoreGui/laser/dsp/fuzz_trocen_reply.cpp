// Feeds arbitrary controller bytes to the Trocen and TopWisdom register scans and, as datagrams,
// to the Trocen start, status, origin, position, probe, settings and file-list readers and the
// frame; the settings walkers and decoders of both families.
#include "DspXorPackets.h"
#include "FuzzConnection.h"
#include "JobParameters.h"
#include "MachineDynamics.h"
#include "Point2.h"
#include "Protocol_Topwisdom.h"
#include "Protocol_Trocen.h"

#include <QtCore/QMap>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The two leading bytes steer the run. With data[1] = 0x86 the offset is 6, the link is of
    // kind 0 and the origin mode below is 2.
    const uint8_t key = data[0];
    const int offset = data[1] & 0x07;
    QByteArray reply(reinterpret_cast<const char*>(data + 2), int(size - 2));
    // Only this copy is XORed; the link further down serves the same input bytes unchanged, cut
    // into datagrams.
    dspXorBytes(reply, key);
    qint32 value = 0;
    int mode = 0;
    for (quint16 reg : {quint16(0x0651), quint16(0x0579), quint16(0x076D)})
        trocenScanRegister(reply, offset, reg, value);
    trocenScanOriginMode(reply, offset, mode);
    // Not cleared between the two scans, so the second one meets the entries of the first.
    QMap<quint16, qint32> registers;
    dspScanRegisters(reply, offset, 0xD7, registers);
    dspScanRegisters(reply, offset, 0xD4, registers);
    // The reply is checked against a command word computed from its own bytes.
    dspIsAckFor(reply, dspCommandWord(reply, reply.size(), key));
    // The settings walkers and decoders of both families.
    QVector<QPair<quint16, qint32>> words;
    dspWalkRegisters(reply, offset, 0xD7, words);
    QMap<int, QVariant> settings;
    Protocol_Trocen::DecodeSettings(words, settings);
    MachineDynamics dynamics;
    Protocol_Trocen::DynamicsFromSettings(settings, dynamics);
    // Emptied so that the 0xD4 walk is not decoded together with words of the 0xD7 walk; settings
    // is cleared below for the same reason.
    words.clear();
    dspWalkRegisters(reply, offset, 0xD4, words);
    settings.clear();
    Protocol_Topwisdom::DecodeSettings(words, settings);

    Protocol_Trocen protocol;
    FuzzConnection link(data + 2, size - 2, (data[1] & 0x80) ? 0 : 2);
    // Once the input is used up, each read yields a single zero byte, until the link's read limit
    // makes IsOpen() false.
    link.filler = [] { return uint8_t(0); };
    protocol.connection = &link;
    // Has to follow the link's kind: 4 for kind 2, otherwise 0.
    protocol.replyOffset = link.Kind() == 2 ? 4 : 0;
    protocol.Start();
    protocol.QueryState(mode);
    qint32 status = 0;
    protocol.ReadStatus(status);
    float x = 0, y = 0, z = 0, u = 0;
    protocol.GetPosition(x, y, z, u);
    protocol.GetUserOrigin(x, y);
    protocol.Probe();
    QMap<int, QVariant> read;
    protocol.ReadSettings(read);
    protocol.ReadMachineDynamics(dynamics);
    QVector<Protocol::FileEntry> files;
    protocol.ListFiles(files, false);
    QVector<Protocol::FileEntry> walked;
    // Walks the XORed reply directly, apart from the listing read over the link.
    Protocol_Trocen::TrocenNameWalk(reply, offset, 1, 40, walked);
    JobParameters params;
    params.originMode = data[1] & 0x03;
    // Set before the frame is shown, so that its steps add no waiting time to a run.
    protocol.frameStepWaitMs = 0;
    protocol.ShowTightFrame({Point2(0, 0), Point2(10, 0)}, params, 50, 0, false, false);
    return 0;
}
