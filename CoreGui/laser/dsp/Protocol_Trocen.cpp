#include "Protocol_Trocen.h"

#include "Connection.h"
#include "ConnectionUse.h"
#include "Connection_CDM.h"
#include "Connection_LibUSB.h"
#include "CutBuilder.h"
#include "DeviceProfile.h"
#include "DspCutStream.h"
#include "DspKeyTable.h"
#include "DspLink.h"
#include "DspLog.h"
#include "DspFrameRoute.h"
#include "JobParameters.h"
#include "Rect2.h"
#include "DspNumbers.h"
#include "DspPacketTransfer.h"
#include "DspPlanConversion.h"
#include "DspTargetName.h"
#include "DspXorPackets.h"
#include "ProtocolMsgCallback.h"
#include "ThumbnailRenderer.h"
#include "TrocenJobWriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <array>

namespace {

constexpr int kDataPacket = 1024;

QString trocenText(const char *text)
{
    return QCoreApplication::translate("TrocenProtocol", text);
}

} // namespace

Protocol_Trocen::Protocol_Trocen() : DspXorProtocol(trocenKeyCandidates().value(0), 6000)
{
}

QString Protocol_Trocen::DeviceTypeName()
{
    return QStringLiteral("Trocen-AWC");
}

bool Protocol_Trocen::GetUDPPorts(quint16 &localPort, quint16 &controllerPort)
{
    localPort = localUdpPort;
    controllerPort = controllerUdpPort;
    return true;
}

bool Protocol_Trocen::GetUSBIds(QVector<int> &ids)
{
    ids.append((0x1FC9 << 16) | 0x0085);
    ids.append((0x1FC9 << 16) | 0x0083);
    return true;
}

void Protocol_Trocen::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    if (!connection)
        return;
    replyOffset = 4;
    switch (connection->Kind()) {
    case DspLink_Serial:
        dspPrepareSerialPort(connection, 0);
        break;
    case DspLink_PacketUsb:
        if (auto *ftdi = dynamic_cast<Connection_CDM *>(connection))
            ftdi->SetPortName(QStringLiteral("24577:1027"));
        break;
    case DspLink_Usb:
        if (auto *usb = dynamic_cast<Connection_LibUSB *>(connection))
            usb->SetPortName(QStringLiteral("133:8137,131:8137"));
        break;
    default:
        return;
    }
    replyOffset = 0;
    keyUnknown = true;
}

void Protocol_Trocen::LoadDeviceSettings()
{
    if (!profile)
        return;
    if (!profile->GetInt("NetworkTimeout", networkTimeout))
        profile->SetInt("NetworkTimeout", networkTimeout);
    Laser2Enabled = false;
    if (LaserCount() >= 2)
        profile->GetBool("Laser2Enabled", Laser2Enabled);
}

// ---- packet layer ----

void Protocol_Trocen::Descramble(QByteArray &bytes)
{
    dspXorBytes(bytes, key);
}

bool Protocol_Trocen::ReadReply(QByteArray &reply, int expectedLength, int timeoutMs)
{
    return dspXorReadReply(connection, reply, expectedLength, timeoutMs, key);
}

bool Protocol_Trocen::Transact(QByteArray &packet, int length, QByteArray &reply,
                               int expectedLength)
{
    // The expected length counts the four acknowledgement bytes, which only UDP carries.
    DspXorWaits waits;
    waits.linkReplyBytes = expectedLength - 4;
    waits.linkWaitMs = 500;
    waits.udpAttempts = transferMode ? 2 : 1;
    waits.udpWaitMs = transferMode ? networkTimeout : 1000;
    waits.dropAllPending = true;
    waits.replyKey = key;
    return dspXorTransact(connection, key, packet, length, reply, expectedLength, waits);
}

QByteArray Protocol_Trocen::commandPacket(std::initializer_list<int> commands) const
{
    QByteArray packet;
    packet.reserve(int(commands.size()) + 4);
    packet.append(char(0));
    packet.append(char(0));
    packet.append(char(0x00));
    packet.append(char(0x01));
    for (int b : commands)
        packet.append(char(b));
    return packet;
}

bool Protocol_Trocen::SendShortCommand(quint16 code)
{
    QByteArray packet = commandPacket({code >> 8, code & 0xFF});
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    return Transact(packet, packet.size(), reply, 4);
}

bool Protocol_Trocen::SendPacket(QByteArray &packet)
{
    return SendBuiltPacket(packet);
}

bool Protocol_Trocen::SendBuiltPacket(QByteArray &packet)
{
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    return Transact(packet, packet.size(), reply, 4);
}

bool Protocol_Trocen::queryRegister(quint16 reg, QByteArray &reply)
{
    QByteArray packet = commandPacket({0xD7, 0x00, reg >> 8, reg & 0xFF});
    ScramblePacket(packet, packet.size());
    return Transact(packet, packet.size(), reply, 13);
}

bool Protocol_Trocen::ReadStatus(qint32 &value)
{
    QByteArray reply;
    if (!queryRegister(0x0651, reply))
        return false;
    const QByteArray header("\xD7\x01\x06\x51", 4);
    if (reply.mid(replyOffset, 4) != header)
        return false;
    return dspDecodeNumber35(reply, replyOffset + 4, value);
}

bool Protocol_Trocen::ControllerOriginNeedsSetting()
{
    // The older firmware places absolute jobs by its own menu setting ("Soft Origin" is 2),
    // which only the user can change.
    if (DeviceTypeName() != QLatin1String("Trocen-AWC") || IsNewFirmware())
        return false;
    int state = -1;
    return !QueryState(state) || state != 2;
}

bool Protocol_Trocen::QueryState(int &mode)
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!connection->IsOpen())
        return false;
    QByteArray reply;
    if (!queryRegister(0x0579, reply))
        return false;
    return trocenScanOriginMode(reply, replyOffset, mode);
}

bool Protocol_Trocen::QueryNewFirmware(bool &flag)
{
    QByteArray reply;
    qint32 marker = 0;
    if (!queryRegister(0x076D, reply) || !trocenScanRegister(reply, replyOffset, 0x076D, marker)) {
        qCDebug(lcDsp) << "New FW version query failed";
        return false;
    }
    flag = marker == 0xAAAA;
    qCDebug(lcDsp) << "New FW version:" << flag;
    return true;
}

bool Protocol_Trocen::readRegisters(const QVector<quint16> &registers,
                                    QMap<quint16, qint32> &values)
{
    QByteArray packet = commandPacket({});
    for (quint16 reg : registers) {
        packet.append(char(0xD7));
        packet.append(char(0x00));
        dspAppendAddress(packet, reg);
    }
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    if (!Transact(packet, packet.size(), reply, 4 + 9 * registers.size()))
        return false;
    dspScanRegisters(reply, replyOffset, 0xD7, values);
    return true;
}

bool Protocol_Trocen::readLengths(const QVector<DspLengthRegister> &lengths)
{
    QVector<quint16> registers;
    for (const DspLengthRegister &l : lengths)
        registers << l.first;
    QMap<quint16, qint32> found;
    return readRegisters(registers, found) && dspTakeLengths(found, lengths);
}

bool Protocol_Trocen::Probe()
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!connection->IsOpen())
        return false;
    return readLengths({{0x0026, &xRange}, {0x0036, &yRange}});
}

bool Protocol_Trocen::idleForMove()
{
    qint32 status = 0;
    return connection && connection->IsOpen() && ReadStatus(status) && status == 0;
}

bool Protocol_Trocen::moveAxis(bool isX, float distance, float speed, float powerPct,
                               bool absolute)
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!idleForMove())
        return false;
    return DspXorProtocol::moveAxis(isX, distance, speed, powerPct, absolute);
}

bool Protocol_Trocen::sendMove(float x, float y)
{
    qint32 ux = 0, uy = 0;
    if (!dspMicrometres(x, ux) || !dspMicrometres(y, uy))
        return false;
    QByteArray packet = commandPacket({0xD8, 0x72});
    dspAppendNumber35(packet, ux);
    dspAppendNumber35(packet, uy);
    return SendBuiltPacket(packet);
}

bool Protocol_Trocen::MoveTo(float x, float y, float, float, bool absolute)
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    if (!connection->IsOpen() || !ReadStatus(status))
        return false;
    if (!absolute) {
        float px = 0.0f, py = 0.0f;
        if (!GetPositionXY(px, py))
            return false;
        x += px;
        y += py;
    }
    return sendMove(x, y);
}

bool Protocol_Trocen::Jog(char axis, float direction, float)
{
    quint16 code = 0;
    switch (axis) {
    case 'X': case 'x': code = direction > 0.0f ? 0xD847 : 0xD846; break;
    case 'Y': case 'y': code = direction > 0.0f ? 0xD849 : 0xD848; break;
    case 'Z': case 'z': code = direction > 0.0f ? 0xD850 : 0xD851; break;
    default: return false;
    }
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    if (!connection->IsOpen() || !ReadStatus(status))
        return false;
    return SendShortCommand(code);
}

bool Protocol_Trocen::StopJog(char, float)
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return connection->IsOpen() && SendShortCommand(0xD854);
}

bool Protocol_Trocen::Home(float speed)
{
    if (speed == 0.0f || !connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return connection->IsOpen() && SendShortCommand(0xD85E);
}

// ---- framing, user origin, focus and axis map ----

bool Protocol_Trocen::ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed,
                                float powerPct, bool keepLaserOn, bool wait)
{
    const std::array<Point2, 4> c = bounds.corners();
    return ShowTightFrame(QVector<Point2>{c[0], c[1], c[2], c[3]}, params, speed, powerPct,
                          keepLaserOn, wait);
}

bool Protocol_Trocen::ShowTightFrame(const QVector<Point2> &outline, const JobParameters &paramsIn,
                                     float, float, bool, bool)
{
    if (!connection || outline.isEmpty())
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    Point2 head(0.0f, 0.0f);
    // As a move: the controller takes one only when idle, and the way back of a frame may still
    // be running; a frame started there would be placed from a head on its way.
    if (!idleForMove() || !GetPositionXY(head.x, head.y))
        return false;
    JobParameters params = paramsIn;
    if (params.originMode == 3) {
        int mode = 3;
        if (QueryState(mode))
            params.originMode = mode;
    }
    Point2 userOrigin(0.0f, 0.0f);
    if (params.originMode == 1) {
        if (GetUserOrigin(userOrigin.x, userOrigin.y)) {
            qCDebug(lcDsp) << "User origin:" << userOrigin.x << userOrigin.y;
        } else {
            // Without the controller's origin the outline stays where it is.
            params.originMode = 2;
        }
    }
    const QVector<Point2> route =
        dspFrameRoute(outline, dspFrameOffset(params, head, userOrigin), head);
    if (!frameStillWanted())
        return false;
    for (const Point2 &p : route) {
        if (!sendMove(p.x, p.y))
            return false;
        QElapsedTimer timer;
        timer.start();
        qint32 status = -1;
        while (status != 0 && timer.elapsed() < frameStepWaitMs) {
            QThread::msleep(200);
            if (!ReadStatus(status))
                return false;
        }
    }
    return sendMove(head.x, head.y);
}

bool Protocol_Trocen::SetUserOrigin()
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return connection->IsOpen() && SendShortCommand(0xD855);
}

bool Protocol_Trocen::ClearUserOrigin()
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return MoveTo(0.0f, 0.0f, 0.0f, 0.0f, true) && SetUserOrigin();
}

bool Protocol_Trocen::GetUserOrigin(float &x, float &y)
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return connection->IsOpen() && readLengths({{0x0422, &x}, {0x0432, &y}});
}

QMap<QString, quint16> Protocol_Trocen::AxisMap(const QMap<int, QVariant> &machineSettings)
{
    QMap<QString, quint16> map;
    for (const auto &axis : {qMakePair(QStringLiteral("X"), quint16(0x0021)),
                             qMakePair(QStringLiteral("Y"), quint16(0x0031)),
                             qMakePair(QStringLiteral("Z"), quint16(0x0041)),
                             qMakePair(QStringLiteral("U"), quint16(0x0051))}) {
        if (machineSettings.contains(axis.second))
            map.insert(axis.first, axis.second);
    }
    return map;
}

// ---- controller files ----

bool Protocol_Trocen::ReadFileList(QVector<FileEntry> &list)
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    progress.OpenProgress(10000, trocenText("Getting file list..."));
    if (!connection->IsOpen())
        return false;
    QByteArray reply;
    qint32 count = 0;
    if (!queryRegister(0x0405, reply) || reply.mid(replyOffset, 4) != QByteArray("\xD7\x01\x04\x05", 4)
        || !dspDecodeNumber35(reply, replyOffset + 4, count))
        return false;
    qCDebug(lcDsp) << "FileCount:" << count;
    // A count the controller cannot hold is a garbled answer, not thousands of name reads.
    if (count < 0 || count > kMaxFiles)
        return false;
    for (int done = 0; done < count;) {
        progress.SetProgress(int(qint64(done) * 10000 / count), QString());
        const int batch = qMin(count - done, kNameBatch);
        QByteArray packet = commandPacket({});
        for (int n = done + 1; n <= done + batch; ++n)
            packet.append(QByteArray("\xE7\x01", 2) + char(n >> 8) + char(n & 0xFF));
        ScramblePacket(packet, packet.size());
        if (!Transact(packet, packet.size(), reply, 4096))
            return false;
        TrocenNameWalk(reply, replyOffset, done + 1, batch, list);
        done += batch;
    }
    progress.CloseProgress();
    return true;
}

void Protocol_Trocen::TrocenNameWalk(const QByteArray &reply, int offset, int first, int count,
                                     QVector<FileEntry> &list)
{
    int pos = qMax(0, offset);
    for (int n = first; n < first + count; ++n) {
        const QByteArray header = QByteArray("\xE7\x01", 2) + char(n >> 8) + char(n & 0xFF);
        const int at = reply.indexOf(header, pos);
        if (at < 0) {
            // One pair per file whatever came: list positions must keep matching file numbers.
            list.append({QByteArray("?"), QByteArray()});
            continue;
        }
        pos = at + 4;
        QByteArray name = reply.mid(pos, kMaxNameBytes);
        const int zero = name.indexOf('\0');
        if (zero >= 0)
            name.truncate(zero);
        pos += name.size();
        while (pos < reply.size() && reply.at(pos) == '\0')
            ++pos;
        list.append({name, QByteArray()});
    }
}

bool Protocol_Trocen::ListFiles(QVector<FileEntry> &files, bool)
{
    const bool ok = ReadFileList(files);
    progress.CloseProgress();
    return ok;
}

bool Protocol_Trocen::fileCommand(int b1, int number, int last)
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!connection->IsOpen())
        return false;
    QByteArray packet = commandPacket({0xE7, b1});
    dspAppendNumber14(packet, number);
    if (last >= 0)
        dspAppendNumber14(packet, last);
    return SendBuiltPacket(packet);
}

bool Protocol_Trocen::fileNumberFor(int index, int &number)
{
    if (index < 0)
        return false;
    number = index + 1;
    // The names are read with plain bytes, run and delete take 14 bits: the two agree only up
    // to 127, and beyond it a command could reach another file.
    if (number > 127) {
        PostMessage(trocenText("Files after number 127 cannot be run or deleted from here"),
                    ProtocolMsgCallback::MsgError);
        return false;
    }
    return true;
}

bool Protocol_Trocen::RunFileByIndex(int index)
{
    int n = 0;
    return fileNumberFor(index, n) && fileCommand(0x03, n);
}

bool Protocol_Trocen::DeleteFileByIndex(int index)
{
    int n = 0;
    return fileNumberFor(index, n) && fileCommand(0x00, n, n);
}

bool Protocol_Trocen::DeleteAllFiles()
{
    return fileCommand(0x00, 0, 0);
}

bool Protocol_Trocen::RunFileByName(const QByteArray &)
{
    progress.CloseProgress();
    return false;
}

bool Protocol_Trocen::DeleteFileByName(const QByteArray &)
{
    progress.CloseProgress();
    return false;
}

int Protocol_Trocen::UploadFile(const QByteArray &data, bool scrambled, bool)
{
    const int result = TransferJob(data, scrambled, true);
    progress.CloseProgress();
    if (result == TransferFailed) {
        PlayTransferErrorSound();
        ShowMessage(trocenText("Transfer failed"), trocenText("File transfer failed"), false, false);
    } else if (result == TransferDone) {
        PostMessage(trocenText("File upload succeeded"), ProtocolMsgCallback::MsgNormal);
    }
    return result;
}

// ---- start and control ----

bool Protocol_Trocen::Start()
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    LoadDeviceSettings();
    identified = false;
    const QVector<uint8_t> keys = trocenKeyCandidates();
    bool found = false;
    for (int attempt = 0; attempt < 2 && !found; ++attempt) {
        qCDebug(lcDsp) << "Checking key" << keyIndex;
        setKey(keys.value(keyIndex));
        float x = 0, y = 0;
        if (GetPositionXY(x, y)) {
            keyUnknown = false;
            found = true;
        } else if (keyUnknown) {
            keyIndex = (keyIndex + 1) % int(qMax(1, keys.size()));
        }
    }
    if (!found && keyUnknown) {
        setKey(keys.value(0));
        return false;
    }
    float x = 0, y = 0, z = 0, u = 0;
    if (!GetPosition(x, y, z, u))
        return false;
    identified = true;
    qCDebug(lcDsp) << "Init (GetPositions) success";
    bool flag = false;
    newFirmware = QueryNewFirmware(flag) && flag;
    PostMessage(trocenText(key == keys.value(0) ? "Found Trocen/AWC device"
                                                : "Found LightObject X7-DSP Device"),
                ProtocolMsgCallback::MsgNormal);
    return true;
}

bool Protocol_Trocen::Pause()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    if (!connection || !connection->IsOpen() || !ReadStatus(status))
        return false;
    return SendShortCommand(0xD844);
}

bool Protocol_Trocen::Resume()
{
    return Pause();
}

bool Protocol_Trocen::Stop()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!connection || !connection->IsOpen())
        return false;
    return SendShortCommand(0xD845);
}

// ---- jobs ----

QString Protocol_Trocen::JobFileType()
{
    return QStringLiteral("UD5 file");
}

QStringList Protocol_Trocen::JobFileFilters()
{
    return {QStringLiteral("ud5")};
}

bool Protocol_Trocen::GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                                   bool scramble)
{
    if (!plan)
        return false;
    TrocenJobConfig cfg;
    QVector<Shape *> shapes;
    for (Shape *shape : plan->output) {
        if (shape)
            shapes.append(shape);
    }
    ThumbnailRenderer renderer;
    renderer.setShapes(shapes);
    renderer.setSize(TrocenJobWriter::kPreviewLarge, TrocenJobWriter::kPreviewLarge);
    renderer.render(false, false);
    cfg.previewLarge = renderer.image();
    renderer.setSize(TrocenJobWriter::kPreviewSmall, TrocenJobWriter::kPreviewSmall);
    renderer.render(false, false);
    cfg.previewSmall = renderer.image();
    return GenerateJob(dspCutPlanFrom(*plan), params, out, scramble, cfg);
}

bool Protocol_Trocen::GenerateJob(const DspCutPlan &plan, const JobParameters &params,
                                  QByteArray &out, bool scramble, TrocenJobConfig cfg)
{
    // A job without a single cut would run as an empty job on the controller.
    if (!dspPlanHasCuts(plan)) {
        qCWarning(lcDsp) << "nothing to cut: no Trocen job written";
        return false;
    }
    Laser2Enabled = false;
    if (profile) {
        if (LaserCount() >= 2)
            profile->GetBool("Laser2Enabled", Laser2Enabled);
        cfg.enableProcessOffset = profile->EnableProcessOffset;
        cfg.processOffsetX = profile->ProcessOffsetX;
        cfg.processOffsetY = profile->ProcessOffsetY;
    }
    cfg.laser2Enabled = Laser2Enabled;
    cfg.key = key;
    TrocenJobWriter writer(cfg, plan, params);
    writer.generate(out, scramble);
    return true;
}

int Protocol_Trocen::SendJob(const QByteArray &job, int option, bool asCommands)
{
    Q_UNUSED(asCommands)
    const int result = TransferJob(job, option != 0, false);
    progress.CloseProgress();
    return result;
}

int Protocol_Trocen::TransferJob(QByteArray data, bool scrambled, bool storing)
{
    if (!connection)
        return TransferFailed;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qCDebug(lcDsp) << "sending" << data.size() << "bytes";
    if (scrambled)
        Descramble(data);
    qint32 status = 0;
    if (!connection->IsOpen() || !ReadStatus(status))
        return TransferFailed;
    if (status & 1) {
        qCDebug(lcDsp) << "Controller busy";
        return TransferFailed;
    }
    QByteArray name = QByteArrayLiteral("ZENTREL");
    if (storing) {
        DspTargetNameQuestion question;
        question.maxLength = 12;
        question.labelDisambiguation = "filename prompt";
        bool overwrite = true;
        if (!dspAskTargetName(question, jobTargetName, jobProjectPath, overwrite, name))
            return TransferDeclined;
        storedJobName = name;
    }
    QByteArray namePacket;
    namePacket.append(2, '\0');
    namePacket.append("\x00\x01\xE7\x02\xE8\x01", 6);
    namePacket.append(name);
    namePacket.append('\0');
    for (int w = 0; w < 3; ++w) {
        quint32 word = 0;
        for (int i = 0; i < 4; ++i) {
            const int at = w * 4 + i;
            word = (word << 8) | (at < name.size() ? uint8_t(name.at(at)) : 0);
        }
        dspAppendNumber35(namePacket, qint32(word));
    }
    if (!SendBuiltPacket(namePacket))
        return TransferFailed;

    const bool udp = dspIsUdp(connection);
    quint16 number = 0;
    DspPacketTransfer transfer(*this, progress, "TrocenProtocol", jobProgress, transferMode);
    const bool sentAll = transfer.Send(data.size(), 16, [&](int offset) {
        const int n = qMin(kDataPacket, data.size() - offset);
        QByteArray packet;
        packet.reserve(n + 4);
        packet.append(2, '\0');
        // UDP packets carry their number, counted from 1.
        if (udp)
            dspAppendAddress(packet, ++number);
        packet.append(data.constData() + offset, n);
        return SendBuiltPacket(packet) ? n : 0;
    });
    if (!sentAll)
        return TransferFailed;
    qCDebug(lcDsp) << "Done";
    transfer.Finish();
    if (storing)
        return TransferDone;
    QByteArray start = commandPacket({0xD8, 0x43});
    if (!SendBuiltPacket(start)) {
        qCDebug(lcDsp) << "Job failed to start after sending";
        return TransferFailed;
    }
    return TransferDone;
}

bool Protocol_Trocen::ReadBedSize(float &width, float &height)
{
    // The controller reports its bed only when asked.
    Probe();
    width = xRange;
    height = yRange;
    return true;
}
