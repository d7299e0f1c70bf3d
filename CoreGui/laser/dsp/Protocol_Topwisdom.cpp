#include "Protocol_Topwisdom.h"

#include "Connection.h"
#include "ConnectionUse.h"
#include "Connection_LibUSB.h"
#include "CutBuilder.h"
#include "DeviceProfile.h"
#include "DspCutStream.h"
#include "DspKeyTable.h"
#include "DspLink.h"
#include "DspLog.h"
#include "DspPacketTransfer.h"
#include "DspPlanConversion.h"
#include "DspTargetName.h"
#include "DspXorPackets.h"
#include "ProtocolMsgCallback.h"
#include "TopwisdomJobWriter.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr int kSettleMs = 150;
constexpr int kDataPacket = 998;

QString topwisdomText(const char *text)
{
    return QCoreApplication::translate("TopwisdomProtocol", text);
}

} // namespace

Protocol_Topwisdom::Protocol_Topwisdom()
{
    setKey(topwisdomKeyCandidates().value(0));
}

void Protocol_Topwisdom::setKey(uint8_t newKey)
{
    key = newKey;
    keyPair[0] = keyPair[1] = newKey;
}

QString Protocol_Topwisdom::DeviceTypeName()
{
    return QStringLiteral("TopWisdom");
}

bool Protocol_Topwisdom::GetTCPPort(quint16 &port)
{
    port = 222;
    return true;
}

bool Protocol_Topwisdom::GetUSBIds(QVector<int> &ids)
{
    ids.append((0x0403 << 16) | 0x6001);
    ids.append((0x1FC9 << 16) | 0x201E);
    return true;
}

void Protocol_Topwisdom::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    replyOffset = 0;
    if (!connection)
        return;
    switch (connection->Kind()) {
    case DspLink_Serial:
        dspPrepareSerialPort(connection, 19200);
        break;
    case DspLink_Usb:
        if (auto *usb = dynamic_cast<Connection_LibUSB *>(connection)) {
            usb->SetPortName(QStringLiteral("8222:8137"));
            usb->writeEndpoint = 0x02;
            usb->readEndpoint = 0x82;
        }
        break;
    default:
        return;
    }
    keyUnknown = true;
}

void Protocol_Topwisdom::LoadDeviceSettings()
{
    if (!profile)
        return;
    profile->GetBool("EnableZ", EnableZ);
    profile->GetBool("RelativeZOnly", RelativeZOnly);
    profile->GetBool("OptimizeZ", OptimizeZ);
}

// ---- packet layer ----

void Protocol_Topwisdom::ScramblePacket(QByteArray &packet, int length)
{
    dspXorScramblePacket(packet, length, key);
}

bool Protocol_Topwisdom::ReadReply(QByteArray &reply, int expectedLength, int timeoutMs)
{
    // Replies arrive plain.
    return dspXorReadReply(connection, reply, expectedLength, timeoutMs, -1);
}

bool Protocol_Topwisdom::Transact(QByteArray &packet, int length, QByteArray &reply,
                                  int expectedLength)
{
    // The expected length counts the reply data only.
    DspXorWaits waits;
    waits.linkReplyBytes = expectedLength;
    waits.linkWaitMs = transferMode ? 12000 : 1000;
    waits.udpAttempts = transferMode ? 2 : 1;
    waits.udpWaitMs = transferMode ? 6000 : 1000;
    waits.dropAllPending = false;
    waits.replyKey = -1;
    return dspXorTransact(connection, key, packet, length, reply, expectedLength, waits);
}

bool Protocol_Topwisdom::SendShortCommand(quint16 code)
{
    QByteArray packet;
    packet.reserve(4);
    packet.append(2, '\0');
    packet.append(char(code >> 8));
    packet.append(char(code & 0xFF));
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    return Transact(packet, packet.size(), reply, 0);
}

bool Protocol_Topwisdom::SendByteCommand(uint8_t code)
{
    QByteArray packet;
    packet.reserve(3);
    packet.append(2, '\0');
    packet.append(char(code));
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    return Transact(packet, packet.size(), reply, 0);
}

bool Protocol_Topwisdom::Probe()
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!connection->IsOpen())
        return false;
    QByteArray packet("\x00\x00\xD4\x00\x00\x26\xD4\x00\x00\x36", 10);
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    if (!Transact(packet, packet.size(), reply, 18))
        return false;
    QMap<quint16, qint32> found;
    dspScanRegisters(reply, replyOffset, 0xD4, found);
    // Any answer counts: the ranges are only taken when present.
    dspTakeLengths(found, {{0x0026, &xRange}, {0x0036, &yRange}});
    return true;
}

bool Protocol_Topwisdom::GetPosition(float &, float &, float &, float &)
{
    return false;
}

bool Protocol_Topwisdom::MoveX(float, float, float, bool)
{
    return false;
}

bool Protocol_Topwisdom::MoveY(float, float, float, bool)
{
    return false;
}

bool Protocol_Topwisdom::MoveZ(float, float, float, bool)
{
    return false;
}

bool Protocol_Topwisdom::Home(float)
{
    return false;
}

// ---- start and control ----

bool Protocol_Topwisdom::Start()
{
    ConnectionUse use(connection, 5000, kSettleMs);
    LoadDeviceSettings();
    identified = false;
    const QVector<uint8_t> keys = topwisdomKeyCandidates();
    qCDebug(lcDsp) << "Checking key" << keyIndex;
    setKey(keys.value(keyIndex));
    bool probed = false;
    {
        ConnectionUse inner(connection, networkTimeout, kSettleMs);
        probed = Probe();
    }
    if (!probed) {
        setKey(keys.value(0));
        return false;
    }
    keyUnknown = false;
    qCDebug(lcDsp) << "Init success";
    identified = true;
    PostMessage(key == keys.value(0) ? topwisdomText("Found TopWisdom device") : QString(),
                ProtocolMsgCallback::MsgNormal);
    return true;
}

bool Protocol_Topwisdom::IsConnected()
{
    return connection && connection->IsOpen();
}

bool Protocol_Topwisdom::Pause()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return SendByteCommand(0xCE);
}

bool Protocol_Topwisdom::Resume()
{
    return Pause();
}

bool Protocol_Topwisdom::Stop()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return SendShortCommand(0xD101);
}

// ---- jobs ----

QString Protocol_Topwisdom::JobFileType()
{
    return QStringLiteral("OUT file");
}

QStringList Protocol_Topwisdom::JobFileFilters()
{
    return {QStringLiteral("out")};
}

bool Protocol_Topwisdom::GenerateCuts(CutBuilder *plan, const JobParameters &params,
                                      QByteArray &out, bool scramble)
{
    if (!plan)
        return false;
    return GenerateJob(dspCutPlanFrom(*plan), params, out, scramble);
}

bool Protocol_Topwisdom::GenerateJob(const DspCutPlan &plan, const JobParameters &params,
                                     QByteArray &out, bool scramble)
{
    // A job without a single cut would run as an empty job on the controller.
    if (!dspPlanHasCuts(plan)) {
        qCWarning(lcDsp) << "nothing to cut: no TopWisdom job written";
        return false;
    }
    TopwisdomJobConfig cfg;
    if (profile) {
        profile->GetBool("EnableZ", EnableZ);
        profile->GetBool("OptimizeZ", OptimizeZ);
        cfg.enableProcessOffset = profile->EnableProcessOffset;
        cfg.processOffsetX = profile->ProcessOffsetX;
        cfg.processOffsetY = profile->ProcessOffsetY;
    }
    cfg.key = key;
    TopwisdomJobWriter writer(cfg, plan, params);
    writer.generate(out, scramble);
    return true;
}

int Protocol_Topwisdom::SendJob(const QByteArray &job, int option, bool asCommands)
{
    Q_UNUSED(asCommands)
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    const int result = TransferJob(job, option != 0, false);
    progress.CloseProgress();
    return result;
}

int Protocol_Topwisdom::TransferJob(QByteArray data, bool scrambled, bool storing)
{
    qCDebug(lcDsp) << "sending" << data.size() << "bytes";
    // A job read back from a saved file is XORed with the key; the packet layer XORs it again,
    // so it is taken back to its plain form first, as the name goes in plain too.
    if (scrambled)
        dspXorBytes(data, key);
    // The name field of the job header; a job too short to hold one is not a TopWisdom job.
    if (data.size() < 16)
        return TransferFailed;
    DspTargetNameQuestion question;
    question.upperCaseProposal = false;
    question.untitled = QByteArrayLiteral("<untitled>");
    QByteArray name;
    bool overwrite = true;
    if (!dspAskTargetName(question, targetName, projectPath, overwrite, name))
        return TransferDeclined;
    for (int i = 0; i < 8; ++i)
        data[8 + i] = i < name.size() ? name.at(i) : '\0';

    DspPacketTransfer transfer(*this, progress, "TopwisdomProtocol", jobProgress, transferMode);
    const bool sentAll = transfer.Send(data.size(), 32, [&](int offset) {
        const int n = qMin(kDataPacket, data.size() - offset);
        QByteArray packet;
        packet.reserve(n + 2);
        packet.append(2, '\0');
        packet.append(data.constData() + offset, n);
        ScramblePacket(packet, packet.size());
        QByteArray reply;
        return Transact(packet, packet.size(), reply, 0) ? n : 0;
    });
    if (!sentAll)
        return TransferFailed;
    if (storing)
        return TransferDone;
    // The start packet still goes out in transfer mode, with its longer waits.
    QByteArray start("\x00\x00\xE1\x04\xD1\x00", 6);
    ScramblePacket(start, start.size());
    QByteArray reply;
    const bool started = Transact(start, start.size(), reply, 0);
    transfer.Finish();
    if (!started) {
        qCDebug(lcDsp) << "Job failed to start after sending";
        return TransferFailed;
    }
    return TransferDone;
}
