#include "Protocol_Ruida.h"

#include "Connection.h"
#include "ConnectionUse.h"
#include "Connection_CDM.h"
#include "CutBuilder.h"
#include "DeviceProfile.h"
#include "DspLink.h"
#include "DspLog.h"
#include "DspNumbers.h"
#include "DspPacketTransfer.h"
#include "DspPlanConversion.h"
#include "DspTargetName.h"
#include "ProtocolMsgCallback.h"
#include "RuidaBoardTable.h"
#include "RuidaJobWriter.h"
#include "RuidaMagicTable.h"
#include "RuidaScramble.h"
#include "ThumbnailRenderer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

namespace {

constexpr int kSettleMs = 150;
constexpr int kAckWaitMs = 1000;
constexpr int kTransferAckWaitMs = 5000;
constexpr int kReplyWaitMs = 800;
constexpr quint16 kTestAddress = 0x057E;
constexpr char kFtdiPortIds[] = "24577:1027";

QString ruidaText(const char *text)
{
    return QCoreApplication::translate("RuidaProtocol", text);
}

QByteArray packetFor(std::initializer_list<int> payload)
{
    QByteArray packet;
    packet.reserve(int(payload.size()) + 2);
    packet.append(2, '\0');
    for (int b : payload)
        packet.append(char(b));
    return packet;
}

bool isRunning(qint32 word) { return (word & 1) != 0; }
bool isPaused(qint32 word) { return (word & 2) != 0; }

} // namespace

Protocol_Ruida::Protocol_Ruida()
{
    const RuidaMagicPair pair = ruidaDefaultMagic();
    magic = pair.magic;
    ackByte = pair.ackByte;
}

Protocol_Ruida::~Protocol_Ruida() = default;

QString Protocol_Ruida::DeviceTypeName()
{
    return QStringLiteral("Ruida");
}

bool Protocol_Ruida::GetUDPPorts(quint16 &localPort, quint16 &controllerPort)
{
    localPort = localUdpPort;
    controllerPort = controllerUdpPort;
    return true;
}

bool Protocol_Ruida::GetUSBIds(QVector<int> &ids)
{
    ids.append((0x0403 << 16) | 0x6001);
    return true;
}

void Protocol_Ruida::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    if (!connection)
        return;
    const int kind = connection->Kind();
    if (kind == DspLink_Serial) {
        dspPrepareSerialPort(connection, 115200);
        magicUnknown = true;
    } else if (kind == DspLink_PacketUsb) {
        if (auto *ftdi = dynamic_cast<Connection_CDM *>(connection)) {
            if (ftdi->AllowedIds.isEmpty() && ftdi->PortName.isEmpty())
                ftdi->SetPortName(QString::fromLatin1(kFtdiPortIds));
        }
        magicUnknown = true;
    }
}

void Protocol_Ruida::LoadDeviceSettings()
{
    if (!profile)
        return;
    profile->GetBool("EnableZ", EnableZ);
    profile->GetBool("RelativeZOnly", RelativeZOnly);
    profile->GetBool("OptimizeZ", OptimizeZ);
    profile->GetBool("YstromVorta", YstromVorta);
    profile->GetBool("FrameBoundsCheck", FrameBoundsCheck);
    profile->GetBool("EnableU", EnableU);
    if (!profile->GetInt("NetworkTimeout", networkTimeout))
        profile->SetInt("NetworkTimeout", networkTimeout);
    Laser2Enabled = false;
    if (LaserCount() > 1)
        profile->GetBool("Laser2Enabled", Laser2Enabled);
    profile->GetFloat("JobStartDelay", JobStartDelay);
    profile->GetFloat("JobEndDelay", JobEndDelay);
}

QStringList Protocol_Ruida::ControllerModels()
{
    QStringList names;
    for (const RuidaControllerModel &model : RuidaBoardTable::controllerModels())
        names.append(model.name);
    return names;
}

// ---- packet layer ----

bool Protocol_Ruida::isNetworkKind() const
{
    return dspIsNetwork(connection);
}

void Protocol_Ruida::setMagic(uint8_t newMagic)
{
    const RuidaMagicPair pair = ruidaMagicPair(newMagic);
    magic = pair.magic;
    ackByte = pair.ackByte;
}

void Protocol_Ruida::ScramblePacket(QByteArray &packet, int length)
{
    ruidaScramblePacket(packet, length, magic);
}

void Protocol_Ruida::Descramble(QByteArray &bytes)
{
    ruidaDescrambleBytes(bytes, magic);
}

bool Protocol_Ruida::SendPacket(const QByteArray &packet, int length)
{
    return sendAwaitingAck(packet, length, transferMode ? networkTimeout : kAckWaitMs, false,
                           nullptr);
}

bool Protocol_Ruida::SendPacketGetAck(const QByteArray &packet, int length, uint8_t &ack)
{
    return sendAwaitingAck(packet, length, transferMode ? kTransferAckWaitMs : kAckWaitMs, true,
                           &ack);
}

bool Protocol_Ruida::sendAwaitingAck(const QByteArray &packet, int length, int waitMs,
                                     bool failAtNonAck, uint8_t *ack)
{
    if (!connection || !connection->IsOpen())
        return false;
    length = qMin(length, packet.size());
    if (!isNetworkKind()) {
        // Serial and USB links carry the scrambled payload alone, without acknowledgement.
        connection->Wait(length - 2);
        const int written = connection->Write(packet.constData() + 2, length - 2);
        if (written != length - 2) {
            qCWarning(lcDsp) << "Ruida write failed:" << written << "of" << length - 2
                             << "bytes sent";
            return false;
        }
        connection->Drain(500);
        return true;
    }
    QByteArray scratch;
    connection->Read(scratch);
    const int written = connection->Write(packet.constData(), length);
    if (written != length) {
        qCWarning(lcDsp) << "Ruida write failed:" << written << "of" << length << "bytes sent";
        return false;
    }
    // The bridge acknowledges large packets itself.
    if (connection->Kind() == DspLink_Bridge && connection->IsOpen() && length > 500) {
        if (ack)
            *ack = ackByte;
        return true;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
        scratch.clear();
        if (!connection->Read(scratch)) {
            QThread::msleep(1);
            continue;
        }
        if (ack)
            *ack = scratch.isEmpty() ? 0 : uint8_t(scratch.at(0));
        if (scratch.size() == 1 && uint8_t(scratch.at(0)) == ackByte)
            return true;
        qCDebug(lcDsp) << "Comm received a non-ack - bad";
        if (failAtNonAck)
            return false;
    }
    return false;
}

bool Protocol_Ruida::sendPayload(const QByteArray &payload)
{
    QByteArray packet;
    packet.reserve(payload.size() + 2);
    packet.append(2, '\0');
    packet.append(payload);
    ScramblePacket(packet, packet.size());
    return SendPacket(packet, packet.size());
}

bool Protocol_Ruida::SendReadMemory(quint16 address)
{
    QByteArray payload;
    payload.append(char(0xDA));
    payload.append(char(0x00));
    dspAppendAddress(payload, address);
    return sendPayload(payload);
}

bool Protocol_Ruida::ReadReply(QByteArray &reply, int expectedLength)
{
    if (!connection)
        return false;
    const bool network = isNetworkKind();
    // Network links wait as long as serial ones: a controller that acknowledged but never
    // answers must not hang the caller.
    if (!dspCollectReply(connection, reply, kReplyWaitMs, network,
                         [expectedLength](const QByteArray &r) { return r.size() >= expectedLength; }))
        return false;
    Descramble(reply);
    return network || reply.size() == expectedLength;
}

bool Protocol_Ruida::ReadReplyToZero(QByteArray &reply)
{
    if (!connection)
        return false;
    const bool network = isNetworkKind();
    const char scrambledZero = char(ruidaScrambleByte(magic, 0x00));
    if (!dspCollectReply(connection, reply, kReplyWaitMs, network, [scrambledZero](const QByteArray &r) {
            return r.size() >= 4 && r.back() == scrambledZero;
        }))
        return false;
    Descramble(reply);
    return network || reply.back() == '\0';
}

bool Protocol_Ruida::ReadMemory(quint16 address, QByteArray &reply, int expectedLength,
                                uint8_t &ack)
{
    reply.clear();
    if (!connection)
        return false;
    QByteArray packet = packetFor({0xDA, 0x00, address >> 8, address & 0xFF});
    ScramblePacket(packet, packet.size());
    if (!SendPacketGetAck(packet, packet.size(), ack))
        return false;
    const bool network = isNetworkKind();
    if (!dspCollectReply(connection, reply, network ? 300 : 100, network,
                         [expectedLength](const QByteArray &r) { return r.size() >= expectedLength; }))
        return false;
    Descramble(reply);
    return reply.size() == expectedLength;
}

bool Protocol_Ruida::WriteMemory(quint16 address, qint32 value)
{
    QByteArray payload;
    payload.append(char(0xDA));
    payload.append(char(0x01));
    dspAppendAddress(payload, address);
    dspAppendNumber35(payload, value);
    dspAppendNumber35(payload, value);
    return sendPayload(payload);
}

bool Protocol_Ruida::SendShortCommand(quint16 code)
{
    QByteArray payload;
    dspAppendAddress(payload, code);
    return sendPayload(payload);
}

bool Protocol_Ruida::SendCommandValue14(quint16 code, int value)
{
    QByteArray payload;
    dspAppendAddress(payload, code);
    dspAppendNumber14(payload, value);
    return sendPayload(payload);
}

bool Protocol_Ruida::SendCommandValue32(quint16 code, qint32 value)
{
    QByteArray payload;
    dspAppendAddress(payload, code);
    dspAppendNumber35(payload, value);
    return sendPayload(payload);
}

bool Protocol_Ruida::readMemoryValue(quint16 address, qint32 &value)
{
    QByteArray reply;
    if (!SendReadMemory(address) || !ReadReply(reply, 9))
        return false;
    return dspDecodeNumber35(reply, 4, value);
}

bool Protocol_Ruida::Identify()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    QElapsedTimer timer;
    timer.start();
    if (!connection || !connection->IsOpen())
        return false;
    const bool network = isNetworkKind();
    QByteArray reply;
    int further = 1;
    bool found = false;
    if (magicUnknown && !network) {
        further = kRuidaMagicCount;
    } else if (magicUnknown) {
        qCDebug(lcDsp) << "Sending initial test query";
        setMagic(ruidaMagicCandidate(magicIndex));
        uint8_t ack = 0;
        if (ReadMemory(kTestAddress, reply, 9, ack)) {
            magicUnknown = false;
            found = true;
        } else {
            if (ack != 0) {
                const uint8_t m = ruidaMagicForAck(ack);
                qCDebug(lcDsp).noquote()
                    << QStringLiteral("Found magic: %1 (0x%2)").arg(m).arg(m, 0, 16);
                const int index = ruidaMagicIndex(m);
                if (index >= 0)
                    magicIndex = index;
            }
            further = kRuidaMagicCount;
        }
    }
    for (int i = 0; !found;) {
        if (i == kRuidaMagicCount) {
            setMagic(ruidaDefaultMagic().magic);
            identified = false;
            return false;
        }
        qCDebug(lcDsp) << "Checking key" << magicIndex;
        setMagic(ruidaMagicCandidate(magicIndex));
        uint8_t ack = 0;
        if (ReadMemory(kTestAddress, reply, 9, ack)) {
            magicUnknown = false;
            break;
        }
        if (reply.isEmpty() && network && (i >= 2 || timer.elapsed() >= networkTimeout)) {
            setMagic(ruidaDefaultMagic().magic);
            identified = false;
            return false;
        }
        if (magicUnknown)
            magicIndex = (magicIndex + 1) % kRuidaMagicCount;
        ++i;
        if (i > further)
            break;
    }
    identifyBoard(reply);
    return readBoardDetails();
}

void Protocol_Ruida::identifyBoard(const QByteArray &reply)
{
    identified = true;
    qint32 value = 0;
    bool known = false;
    // A reply cut short holds no board code: the board stays what it was, and the magic is
    // searched again at the next exchange.
    if (dspDecodeNumber35(reply, 4, value))
        boardType = RuidaBoardTable::boardTypeForCode(quint16(quint32(value) >> 16), &known);
    if (!known)
        magicUnknown = true;
    qCDebug(lcDsp).noquote() << "Hardware: 0x" + QString::number(quint32(value), 16);
}

bool Protocol_Ruida::readBoardDetails()
{
    QByteArray reply;
    if (!SendReadMemory(kTestAddress) || !ReadReply(reply, 9))
        return false;
    const int statusReads = boardType == 8 ? 2 : 1;
    for (int i = 0; i < statusReads; ++i) {
        if (!SendReadMemory(0x0004) || !ReadReply(reply, 9))
            return false;
    }
    if (boardType == 12) {
        if (!SendReadMemory(0x057F) || !ReadReplyToZero(reply))
            return false;
        QByteArray version = reply.mid(4);
        if (version.endsWith('\0'))
            version.chop(1);
        qCDebug(lcDsp) << "5121 FW Ver:" << version;
        combinedMove = false;
    }
    return true;
}

bool Protocol_Ruida::IsNewerBoard() const
{
    return RuidaBoardTable::isNewerBoard(boardType);
}

// ---- start, status and control ----

void Protocol_Ruida::message(const char *text)
{
    PostMessage(ruidaText(text), ProtocolMsgCallback::MsgNormal);
}

bool Protocol_Ruida::Start()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    LoadDeviceSettings();
    const bool bridge = connection && connection->Kind() == DspLink_Bridge;
    if (bridge && connection->ConnectFailed()) {
        message("Zentrel Bridge not found");
        return false;
    }
    if (!Identify()) {
        message(bridge ? "No device connected to Zentrel Bridge" : "No device found");
        qCDebug(lcDsp) << "StartCommand failed";
        return false;
    }
    qCDebug(lcDsp) << "StartCommand success";
    const RuidaBoardInfo *board = RuidaBoardTable::info(boardType);
    if (board) {
        const char *text = board->startMessage;
        if (boardType == 0 && magic == ruidaVoccellMagic())
            text = "Found Voccell DLS (RDLC220)";
        message(text);
        modelName = QString::fromLatin1(board->modelName);
    }
    qint32 value = 0;
    bool ok = readMemoryValue(0x0026, value);
    if (ok)
        xRange = float(value) / 1000.0f;
    ok = ok && readMemoryValue(0x0036, value);
    if (ok)
        yRange = float(value) / 1000.0f;
    ok = ok && readMemoryValue(0x0021, value) && readMemoryValue(0x0031, value);
    ok = ok && readMemoryValue(0x0010, value);
    if (ok) {
        const int tubes = (value >> 13) & 0x7;
        qCDebug(lcDsp) << "Tube enable mask:" << tubes << "forcing to 3";
    }
    ok = ok && readMemoryValue(0x001E, value) && readMemoryValue(0x0004, value);
    laserMask = (Laser2Enabled && LaserCount() > 1) ? 3 : 1;
    return ok;
}

bool Protocol_Ruida::IsConnected()
{
    return connection && connection->IsOpen();
}

bool Protocol_Ruida::IsDeviceReady()
{
    return identified;
}

float Protocol_Ruida::JobProgress()
{
    return jobProgress;
}

int Protocol_Ruida::LaserCount()
{
    return RuidaBoardTable::laserCount(boardType);
}

int Protocol_Ruida::LaserMask()
{
    if (LaserCount() == 1)
        return 1;
    return Laser2Enabled ? 3 : 1;
}

bool Protocol_Ruida::ReadStatusWord(qint32 &word)
{
    QByteArray reply;
    if (!SendReadMemory(kTestAddress) || !ReadReply(reply, 9))
        return false;
    if (!SendReadMemory(0x0400) || !ReadReply(reply, 9))
        return false;
    if (!reply.startsWith(QByteArray("\xDA\x01\x04\x00", 4)))
        return false;
    return dspDecodeNumber35(reply, 4, word);
}

bool Protocol_Ruida::ReadMachineStatus(qint32 &word)
{
    if (!ReadStatusWord(word))
        return false;
    qint32 unused = 0;
    for (quint16 address : {quint16(0x0026), quint16(0x0036), quint16(0x0021), quint16(0x0031)}) {
        if (!readMemoryValue(address, unused))
            return false;
    }
    return true;
}

bool Protocol_Ruida::EnsureIdle()
{
    qint32 word = 0;
    return Identify() && ReadStatusWord(word) && !isRunning(word) && Identify();
}

bool Protocol_Ruida::MachineState()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qint32 word = 0;
    if (!Identify() || !ReadMachineStatus(word))
        return false;
    QString text;
    if (word & 1)
        text += QStringLiteral("running:");
    if (word & 2)
        text += QStringLiteral("paused:");
    if (word & (1 << 17))
        text += QStringLiteral("framing:");
    if (!text.isEmpty())
        qCDebug(lcDsp).noquote() << text;
    return isRunning(word) && isPaused(word);
}

bool Protocol_Ruida::controlCommand(bool (*fits)(qint32 word), quint16 code)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qint32 word = 0;
    if (!Identify() || !ReadMachineStatus(word) || !fits(word))
        return false;
    return Identify() && SendShortCommand(code);
}

bool Protocol_Ruida::Pause()
{
    return controlCommand([](qint32 w) { return isRunning(w) && !isPaused(w); }, 0xD802);
}

bool Protocol_Ruida::Resume()
{
    return controlCommand([](qint32 w) { return isRunning(w) && isPaused(w); }, 0xD803);
}

bool Protocol_Ruida::Stop()
{
    return controlCommand([](qint32 w) { return isRunning(w); }, 0xD801);
}

bool Protocol_Ruida::GetPosition(float &, float &, float &, float &)
{
    return false;
}

bool Protocol_Ruida::MoveX(float, float, float, bool)
{
    return false;
}

bool Protocol_Ruida::MoveY(float, float, float, bool)
{
    return false;
}

bool Protocol_Ruida::MoveZ(float, float, float, bool)
{
    return false;
}

bool Protocol_Ruida::Home(float)
{
    return false;
}

// ---- jobs ----

QString Protocol_Ruida::JobFileType()
{
    return QStringLiteral("RD file");
}

QStringList Protocol_Ruida::JobFileFilters()
{
    return {QStringLiteral("rd")};
}

bool Protocol_Ruida::GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                                  bool scramble)
{
    if (!plan)
        return false;
    QImage previewSmall, previewLarge;
    if (boardType == 7) {
        QVector<Shape *> shapes;
        for (Shape *shape : plan->output) {
            if (shape)
                shapes.append(shape);
        }
        auto preview = [&shapes](int canvas, int size) {
            ThumbnailRenderer renderer;
            renderer.setShapes(shapes);
            renderer.setSize(canvas, canvas);
            renderer.render(false, false);
            renderer.scaleTo(size, size);
            renderer.ditherToMono();
            return renderer.image();
        };
        previewSmall = preview(576, 144);
        previewLarge = preview(1200, 300);
    }
    return GenerateJob(dspCutPlanFrom(*plan), params, out, scramble, previewSmall, previewLarge);
}

bool Protocol_Ruida::GenerateJob(const DspCutPlan &plan, const JobParameters &options,
                                 QByteArray &out, bool scramble, const QImage &previewSmall,
                                 const QImage &previewLarge)
{
    RuidaJobConfig cfg;
    cfg.previewSmall = previewSmall;
    cfg.previewLarge = previewLarge;
    Laser2Enabled = false;
    if (profile && LaserCount() > 1) {
        profile->GetBool("Laser2Enabled", Laser2Enabled);
        // The profile record keeps the second head's offset; keyed settings, when present,
        // take precedence.
        cfg.laser2OffsetEnabled = profile->EnableLaser2Offset;
        profile->GetBool("Laser2OffsetEnabled", cfg.laser2OffsetEnabled);
        if (cfg.laser2OffsetEnabled) {
            cfg.laser2OffsetX = profile->Laser2OffsetX;
            cfg.laser2OffsetY = profile->Laser2OffsetY;
            profile->GetFloat("Laser2OffsetX", cfg.laser2OffsetX);
            profile->GetFloat("Laser2OffsetY", cfg.laser2OffsetY);
        }
    }
    if (profile) {
        cfg.enableProcessOffset = profile->EnableProcessOffset;
        cfg.processOffsetX = profile->ProcessOffsetX;
        cfg.processOffsetY = profile->ProcessOffsetY;
        profile->GetBool("EnableZ", EnableZ);
        profile->GetBool("OptimizeZ", OptimizeZ);
        profile->GetBool("EnableU", EnableU);
    }
    const bool frequencyOverride =
        std::any_of(plan.layers.begin(), plan.layers.end(),
                    [](const DspCutLayer &l) { return l.main.overrideFrequency; });
    if (frequencyOverride) {
        ConnectionUse use(connection, networkTimeout, kSettleMs);
        qint32 hz = 0;
        if (Identify() && readMemoryValue(0x0011, hz))
            cfg.controllerFrequency1 = hz;
    }
    cfg.boardType = boardType;
    cfg.laserCount = LaserCount();
    cfg.laserMask = LaserMask();
    cfg.magic = magic;
    cfg.laser2Enabled = Laser2Enabled;
    cfg.enableZ = EnableZ;
    cfg.optimizeZ = OptimizeZ;
    cfg.enableU = EnableU;
    cfg.relativeZOnly = RelativeZOnly;
    cfg.ystromVorta = YstromVorta;
    cfg.jobStartDelay = JobStartDelay;
    cfg.jobEndDelay = JobEndDelay;
    for (float *delay : {&cfg.jobStartDelay, &cfg.jobEndDelay}) {
        const float asked = *delay;
        if (!RuidaJobConfig::boundJobDelay(*delay))
            PostMessage(ruidaText("Job delay of %1 s is outside 0 to %2 s; using %3 s")
                            .arg(double(asked))
                            .arg(double(RuidaJobConfig::kMaxJobDelayS))
                            .arg(double(*delay)),
                        ProtocolMsgCallback::MsgError);
    }
    RuidaJobWriter writer(cfg, plan, options);
    writer.generate(out, scramble);
    return true;
}

int Protocol_Ruida::SendJob(const QByteArray &job, int option, bool asCommands)
{
    Q_UNUSED(asCommands)
    const int result = TransferJob(job, option != 0, false, false);
    progress.CloseProgress();
    return result;
}

int Protocol_Ruida::TransferJob(QByteArray data, bool scrambled, bool storing, bool runAfter)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (scrambled)
        Descramble(data);
    qint32 word = 0;
    qint32 freeBytes = 0;
    if (!connection || !Identify() || !ReadMachineStatus(word) || isRunning(word)
        || !readMemoryValue(0x0407, freeBytes))
        return TransferFailed;
    if (freeBytes < data.size()) {
        PlayTransferErrorSound();
        const QString text =
            ruidaText("Your file is %1 Kb, but your controller has only %2 Kb free.  Continue?\n\n"
                      "(If you are overwriting a file of the same size it is likely safe to "
                      "ignore this)")
                .arg(double(data.size()) / 1024.0, 0, 'f', 1)
                .arg(double(freeBytes) / 1024.0, 0, 'f', 1);
        if (!ShowMessage(ruidaText("Possible low controller memory"), text, true, false))
            return TransferDeclined;
    }
    qint32 fileCount = 0;
    qint32 unused = 0;
    if (!readMemoryValue(0x0405, fileCount) || !readMemoryValue(0x057E, unused)
        || !readMemoryValue(0x0B12, unused) || !Identify())
        return TransferFailed;
    QByteArray name;
    if (storing) {
        const int prepared = prepareStoredFile(fileCount, name);
        if (prepared != TransferDone)
            return prepared;
    }

    const int kind = connection->Kind();
    const bool wired = kind == DspLink_Serial || kind == DspLink_PacketUsb;
    const int limit = storing ? 1400 : boardType == 7 ? 1012 : wired ? 997 : 1002;
    // Streaming sends whole commands only; a stored file may be cut anywhere.
    QVector<int> commandStarts;
    for (int i = 0; i < data.size(); ++i) {
        const bool boundary = storing ? i % (limit - 2) == 0 : (uint8_t(data.at(i)) & 0x80) != 0;
        if (i == 0 || boundary)
            commandStarts.append(i);
    }
    commandStarts.append(data.size());
    // A command that fits no packet refuses the job before anything is sent.
    for (int c = 0; c + 1 < commandStarts.size(); ++c) {
        if (commandStarts[c + 1] - commandStarts[c] > limit - 2) {
            PostMessage(ruidaText("File send failed"), ProtocolMsgCallback::MsgNormal);
            return TransferFailed;
        }
    }

    const double pacingBytesPerMs = isNetworkKind() ? 600.0 : 300.0;
    QElapsedTimer clock;
    clock.start();
    QVector<QPair<int, qint64>> window; // size and send time of the last packets
    int next = 0;
    DspPacketTransfer transfer(*this, progress, "RuidaProtocol", jobProgress, transferMode);
    const bool sentAll = transfer.Send(data.size(), 16, [&](int sent) {
        int end = commandStarts[next + 1];
        while (next + 2 < commandStarts.size() && commandStarts[next + 2] - sent <= limit - 2)
            end = commandStarts[++next + 1];
        ++next;
        QByteArray packet;
        packet.reserve(end - sent + 2);
        packet.append(2, '\0');
        packet.append(data.constData() + sent, end - sent);
        ScramblePacket(packet, packet.size());
        if (!SendPacket(packet, packet.size()))
            return 0;
        // Over the last eight packets the controller's receive buffer sets the pace.
        window.append({packet.size(), clock.elapsed()});
        if (window.size() > 8)
            window.removeFirst();
        if (window.size() == 8) {
            int bytes = 0;
            for (const auto &w : window)
                bytes += w.first;
            const qint64 span = qMax<qint64>(1, window.last().second - window.first().second);
            if (double(bytes) / double(span) > pacingBytesPerMs)
                QThread::msleep(5);
        }
        return end - sent;
    });
    if (!sentAll) {
        // Lets the controller leave its receiving state.
        QByteArray close = packetFor({0xE7, 0x00, 0xD7});
        ScramblePacket(close, close.size());
        SendPacket(close, close.size());
        return TransferFailed;
    }
    transfer.Finish();
    if (!storing || !runAfter)
        return TransferDone;
    connection->Drain(2000);
    QByteArray end = packetFor({0xE7, 0x00, 0xD7});
    ScramblePacket(end, end.size());
    if (!SendPacket(end, end.size()))
        return TransferFailed;
    int index = -1;
    const bool found = FindFile(name, index);
    progress.CloseProgress();
    if (!found)
        return TransferFailed;
    return RunFileByIndex(index) ? TransferDone : TransferFailed;
}

// Asks for the target name, makes room for it on the controller and announces the new file.
int Protocol_Ruida::prepareStoredFile(int fileCount, QByteArray &name)
{
    DspTargetNameQuestion question;
    question.context = "RuidaProtocol";
    question.overwriteEnabled = true;
    bool overwrite = true;
    if (profile)
        profile->GetBool("overwriteFileByDefault", overwrite);
    if (!dspAskTargetName(question, targetName, projectPath, overwrite, name))
        return TransferDeclined;
    if (overwrite && profile)
        profile->SetBool("overwriteFileByDefault", true);

    int index = -1;
    const bool looked = FindFile(name, index);
    progress.CloseProgress();
    if (!looked || !Start())
        return TransferFailed;
    if (index < 0) {
        if (fileCount >= 99) {
            PlayTransferErrorSound();
            ShowMessage(ruidaText("Too many files"),
                        ruidaText("Your controller has 99 files stored, and will reject new "
                                  "files unless some are deleted."),
                        false, false);
            return TransferDeclined;
        }
    } else {
        if (!overwrite && !ShowMessage(ruidaText("Overwrite?"),
                                       ruidaText("File exists already - overwrite it?"), true, false))
            return TransferDeclined;
        if (!sendFileCommand(0xE8, 0x00, index + 1, index + 1))
            return TransferFailed;
        bool back = false;
        for (int attempt = 1; attempt <= 8 && !back; ++attempt) {
            QThread::msleep(250);
            back = Identify();
            qCDebug(lcDsp) << "Waiting for delete, attempt" << attempt << back;
        }
        if (!back)
            return TransferFailed;
    }
    QByteArray payload("\xE8\x02\xE7\x01", 4);
    payload.append(name);
    payload.append('\0');
    return sendPayload(payload) ? TransferDone : TransferFailed;
}

int Protocol_Ruida::UploadFile(const QByteArray &data, bool scrambled, bool runAfter)
{
    if (!connection)
        return TransferFailed;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    const int result = TransferJob(data, scrambled, true, runAfter);
    progress.CloseProgress();
    if (result == TransferFailed) {
        PlayTransferErrorSound();
        ShowMessage(ruidaText("Transfer failed"), ruidaText("File transfer failed"), false, false);
    }
    if (result == TransferDone && !runAfter) {
        connection->Drain(1000);
        QByteArray end = packetFor({0xE7, 0x00, 0xD7});
        ScramblePacket(end, end.size());
        if (SendPacket(end, end.size()))
            return TransferDone;
    } else if (result == TransferDone) {
        return TransferDone;
    }
    PostMessage(ruidaText("File upload failed"), ProtocolMsgCallback::MsgNormal);
    return result == TransferDeclined ? TransferDeclined : TransferFailed;
}

bool Protocol_Ruida::sendFileCommand(int b0, int b1, int fileNumber, int repeatNumber)
{
    QByteArray payload;
    payload.append(char(b0));
    payload.append(char(b1));
    dspAppendNumber14(payload, fileNumber);
    if (repeatNumber >= 0)
        dspAppendNumber14(payload, repeatNumber);
    return sendPayload(payload);
}

bool Protocol_Ruida::readyForFiles()
{
    qint32 word = 0;
    if (magicUnknown && !Start())
        return false;
    return Identify() && ReadMachineStatus(word) && !isRunning(word);
}

bool Protocol_Ruida::RunFileByIndex(int index)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (index < 0 || !readyForFiles())
        return false;
    return sendFileCommand(0xE8, 0x03, index + 1);
}

bool Protocol_Ruida::FindFile(const QByteArray &name, int &index)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    progress.OpenProgress(10000, ruidaText("Looking for file..."));
    index = -1;
    if (!readyForFiles())
        return false;
    QByteArray reply;
    qint32 count = 0;
    if (!SendReadMemory(kTestAddress) || !ReadReply(reply, 9) || !Start()
        || !readMemoryValue(0x0405, count))
        return false;
    for (int n = 1; n <= count; ++n) {
        if (!sendFileCommand(0xE8, 0x01, n) || !ReadReplyToZero(reply))
            return false;
        QByteArray stored = reply.mid(4);
        stored.chop(1);
        if (stored == name) {
            index = n - 1;
            return true;
        }
        progress.SetProgress(int(qint64(n) * 10000 / count), QString());
    }
    progress.CloseProgress();
    return true;
}
