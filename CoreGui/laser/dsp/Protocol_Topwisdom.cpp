/*
 * Drives a laser controller with small binary packets, each started with two zero bytes, filled
 * with command bytes, passed through ScramblePacket and sent by Transact, which sets the waits.
 * Start selects a key and probes with it, and the file listing, lookup and delete-all calls run
 * Start first while keyUnknown is set. Motion and framing convert millimetres to micrometres
 * before packing them, and relative moves first read the head position. Stored files are addressed
 * by index, so work by name goes through a lookup. TransferJob handles both storing a job and
 * running one, splitting the data into packets and sending a start command only for the latter.
 */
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
#include "DspFrameRoute.h"
#include "JobParameters.h"
#include "Rect2.h"
#include "DspNumbers.h"
#include "DspPacketTransfer.h"
#include "DspPlanConversion.h"
#include "DspTargetName.h"
#include "DspXorPackets.h"
#include "ProtocolMsgCallback.h"
#include "TopwisdomJobWriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <array>
#include <cmath>

namespace {

// Job bytes per packet, without the two leading bytes that TransferJob adds, so a full packet
// holds 1000 bytes.
constexpr int kDataPacket = 998;

QString topwisdomText(const char *text)
{
    return QCoreApplication::translate("TopwisdomProtocol", text);
}

} // namespace

// The first candidate key is in force until Start selects one by keyIndex; value(0) yields 0
// instead of failing if the list is empty.
Protocol_Topwisdom::Protocol_Topwisdom() : DspXorProtocol(topwisdomKeyCandidates().value(0), 5000)
{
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
    // Each id holds the vendor in the upper 16 bits and the product in the lower 16, so this one
    // is 0x04036001.
    ids.append((0x0403 << 16) | 0x6001);
    ids.append((0x1FC9 << 16) | 0x201E);
    return true;
}

// Any change of connection resets replyOffset, even a change to null. Serial and USB links also
// mark the key as unknown, which makes the next file listing, lookup or delete-all run Start
// first; other kinds of link leave that flag as it was.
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
            // The same device as the second entry of GetUSBIds, in decimal and with the product
            // first: 0x201E is 8222 and 0x1FC9 is 8137.
            usb->SetPortName(QStringLiteral("8222:8137"));
            usb->writeEndpoint = 0x02;
            // Bit 7 of a USB endpoint address marks the direction towards the host, so 0x82 is the
            // input side of endpoint number 2 and 0x02 its output side.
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
    // Without a profile the three Z options keep the values they already have.
    if (!profile)
        return;
    profile->GetBool("EnableZ", EnableZ);
    profile->GetBool("RelativeZOnly", RelativeZOnly);
    profile->GetBool("OptimizeZ", OptimizeZ);
}

// ---- packet layer ----

bool Protocol_Topwisdom::ReadReply(QByteArray &reply, int expectedLength, int timeoutMs)
{
    // Replies arrive plain.
    return dspXorReadReply(connection, reply, expectedLength, timeoutMs, -1);
}

// Sends an already scrambled packet and collects its answer. The waits follow transferMode: 1000
// ms in ordinary use, and 12000 ms on a link or two UDP attempts of 6000 ms each while it is set.
// Code that expects a slow answer must therefore set the flag before calling.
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

// The code goes out high byte first, so 0xD112 becomes the bytes 00 00 D1 12 before scrambling.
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
    // The explicit length is needed because the text begins with a zero byte; without it the array
    // would be built as a C string and come out empty. The packet asks for two registers, 0x0026
    // and 0x0036.
    QByteArray packet("\x00\x00\xD4\x00\x00\x26\xD4\x00\x00\x36", 10);
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    // Two registers at nine reply bytes each give 18, the same count per register that readLengths
    // uses.
    if (!Transact(packet, packet.size(), reply, 18))
        return false;
    QMap<quint16, qint32> found;
    dspScanRegisters(reply, replyOffset, 0xD4, found);
    // Any answer counts: the ranges are only taken when present.
    dspTakeLengths(found, {{0x0026, &xRange}, {0x0036, &yRange}});
    return true;
}

// ---- motion ----

bool Protocol_Topwisdom::readLengths(const QVector<DspLengthRegister> &lengths)
{
    if (!connection)
        return false;
    // One packet carries a four-byte request per register, so several lengths are read in a single
    // exchange.
    QByteArray packet(2, '\0');
    for (const DspLengthRegister &l : lengths) {
        packet.append(char(0xD4));
        packet.append(char(0x00));
        dspAppendAddress(packet, l.first);
    }
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    // Each register is answered with nine bytes; the two of GetUserOrigin make 18.
    if (!Transact(packet, packet.size(), reply, 9 * lengths.size()))
        return false;
    QMap<quint16, qint32> found;
    dspScanRegisters(reply, replyOffset, 0xD4, found);
    // Axes the answer leaves out keep their values.
    dspTakeLengths(found, lengths);
    return true;
}

bool Protocol_Topwisdom::moveAxis(bool isX, float distance, float speed, float powerPct,
                                  bool absolute)
{
    // Held around the whole inherited move, so all packets it sends fall within one use of the
    // connection.
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return DspXorProtocol::moveAxis(isX, distance, speed, powerPct, absolute);
}

bool Protocol_Topwisdom::appendMove(QByteArray &packet, float x, float y)
{
    // Both coordinates are converted before anything is appended, so a value that does not convert
    // leaves the packet unchanged. A position of 12.5 mm goes in as 12500.
    qint32 ux = 0, uy = 0;
    if (!dspMicrometres(x, ux) || !dspMicrometres(y, uy))
        return false;
    packet.append(char(0x85));
    dspAppendNumber35Signed(packet, ux);
    dspAppendNumber35Signed(packet, uy);
    return true;
}

// The speed and the four layer words that precede a move; the power is not sent.
bool Protocol_Topwisdom::appendMoveSettings(QByteArray &packet, float speed)
{
    qint32 um = 0;
    // A negative speed is sent as zero; a speed that cannot be converted fails before the packet
    // is touched.
    if (!dspMicrometres(qMax(0.0f, speed), um))
        return false;
    packet.append("\xC5\x02", 2);
    dspAppendNumber35Signed(packet, um);
    // The length is given because the words contain zero bytes, at which a plain C string would
    // end.
    packet.append("\xC0\x01\x00\x00\xC0\x02\x00\x00\xC0\x08\x00\x00\xC0\x03\x00\x00", 16);
    return true;
}

bool Protocol_Topwisdom::MoveTo(float x, float y, float speed, float, bool absolute)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // The packet carries absolute coordinates only, so a relative move is added to the position
    // read back: with the head at x = 10, a distance of 5 is sent as 15. If the position cannot be
    // read, nothing is sent, as the target would be unknown.
    if (!absolute) {
        float px = 0.0f, py = 0.0f;
        if (!GetPositionXY(px, py))
            return false;
        x += px;
        y += py;
    }
    QByteArray packet(2, '\0');
    if (!appendMoveSettings(packet, speed) || !appendMove(packet, x, y))
        return false;
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    return Transact(packet, packet.size(), reply, 11);
}

// Only the sign of direction counts, with zero taken as positive, and the speed is ignored. The
// profile's mirroring reverses X and Y but not Z or A: direction 1 on a mirrored X becomes -1 and
// selects 0xD140.
bool Protocol_Topwisdom::Jog(char axis, float direction, float)
{
    const bool mirrorX = profile && profile->MirrorX;
    const bool mirrorY = profile && profile->MirrorY;
    quint16 code = 0;
    switch (axis) {
    case 'X':
    case 'x':
        code = (mirrorX ? -direction : direction) >= 0.0f ? 0xD141 : 0xD140;
        break;
    case 'Y':
    case 'y':
        // Y is numbered the other way round from the other axes: its positive direction has the
        // lower code, 0xD142, while X, Z and A have theirs on the higher one.
        code = (mirrorY ? -direction : direction) >= 0.0f ? 0xD142 : 0xD143;
        break;
    case 'Z':
    case 'z':
        code = direction >= 0.0f ? 0xD145 : 0xD144;
        break;
    case 'A':
    case 'a':
        code = direction >= 0.0f ? 0xD147 : 0xD146;
        break;
    // An unknown axis is refused before the connection is used.
    default:
        return false;
    }
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    QByteArray packet(2, '\0');
    dspAppendAddress(packet, code);
    packet.append('\0');
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    return Transact(packet, packet.size(), reply, 0);
}

// There is one stop code per axis, whichever way it is moving, so the direction is not needed and
// mirroring plays no part.
bool Protocol_Topwisdom::StopJog(char axis, float)
{
    char which = 0;
    switch (axis) {
    case 'X': case 'x': which = 0x60; break;
    case 'Y': case 'y': which = 0x61; break;
    case 'Z': case 'z': which = 0x62; break;
    case 'A': case 'a': which = 0x63; break;
    default: return false;
    }
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    QByteArray packet(2, '\0');
    packet.append(char(0xD1));
    packet.append(which);
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    return Transact(packet, packet.size(), reply, 0);
}

bool Protocol_Topwisdom::Home(float speed)
{
    // Homing here is an ordinary absolute move to 0, 0 at the given speed, not a separate homing
    // command.
    return MoveTo(0.0f, 0.0f, speed, 0.0f, true);
}

// ---- framing, user origin, focus and axis map ----

bool Protocol_Topwisdom::sendFrameMove(float x, float y)
{
    QByteArray packet(2, '\0');
    if (!appendMove(packet, x, y))
        return false;
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    // The controller may take its time to answer a move while it is tracing.
    const bool wasTransfer = transferMode;
    // Makes Transact use its long waits for this one exchange. The earlier value is put back
    // whether or not the move succeeds, so later commands do not inherit the long waits.
    transferMode = true;
    const bool ok = Transact(packet, packet.size(), reply, 11);
    transferMode = wasTransfer;
    return ok;
}

bool Protocol_Topwisdom::frameTracing() const
{
    // The timer is invalid until the first frame has been sent, so that case has to be tested
    // before the elapsed time is used.
    return frameStarted.isValid() && frameStarted.elapsed() < frameTraceMs;
}

bool Protocol_Topwisdom::ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed,
                                   float powerPct, bool keepLaserOn, bool wait)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    const std::array<Point2, 4> c = bounds.corners();
    return ShowTightFrame(QVector<Point2>{c[0], c[1], c[2], c[3]}, params, speed, powerPct,
                          keepLaserOn, wait);
}

bool Protocol_Topwisdom::ShowTightFrame(const QVector<Point2> &outline,
                                        const JobParameters &params, float speed, float, bool,
                                        bool)
{
    // A frame asked for while the last one should still be running is refused before any traffic,
    // so its moves do not pile up behind the earlier ones.
    if (outline.isEmpty() || frameTracing())
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    Point2 head(0.0f, 0.0f);
    // The head position serves three purposes: it can place the outline, it is the start of the
    // route, and it is where the head returns at the end.
    if (!GetPositionXY(head.x, head.y))
        return false;
    Point2 userOrigin(0.0f, 0.0f);
    // The user origin is read only in origin mode 1; in other modes it stays 0, 0 and costs no
    // exchange.
    if (params.originMode == 1 && !GetUserOrigin(userOrigin.x, userOrigin.y))
        return false;
    const QVector<Point2> route =
        dspFrameRoute(outline, dspFrameOffset(params, head, userOrigin), head);
    QByteArray settings(2, '\0');
    if (!appendMoveSettings(settings, speed))
        return false;
    ScramblePacket(settings, settings.size());
    // Asked after the position reads, which can take time, and just before the first packet that
    // belongs to the frame itself.
    if (!frameStillWanted())
        return false;
    QByteArray reply;
    if (!Transact(settings, settings.size(), reply, 0))
        return false;
    // The controller queues the moves and reports no state: the trace lasts at least its way
    // at the frame speed (mm over mm/s).
    frameStarted.start();
    // A route of 400 mm at 100 mm/s blocks further frames for 4000 ms. A speed of zero or less
    // gives 0 ms, which avoids the division and means no blocking. The clock is already running
    // before the moves go out, so a trace that fails midway still holds back the next one for this
    // time.
    frameTraceMs =
        speed > 0.0f ? qint64(std::ceil(dspFrameTravel(route, head) / double(speed) * 1000.0)) : 0;
    for (const Point2 &p : route) {
        if (!sendFrameMove(p.x, p.y))
            return false;
    }
    // Brings the head back to where it stood before the frame, so that a job placed relative to
    // the head starts from the same point.
    return sendFrameMove(head.x, head.y);
}

bool Protocol_Topwisdom::SetUserOrigin()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return SendShortCommand(0xD112);
}

bool Protocol_Topwisdom::ClearUserOrigin()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // Clearing sets the origin anew at 0, 0, and since SetUserOrigin sends no coordinates, the
    // head is moved there first. This is a real machine movement; if the move is not accepted the
    // origin is left alone.
    return MoveTo(0.0f, 0.0f, 0.0f, 0.0f, true) && SetUserOrigin();
}

bool Protocol_Topwisdom::GetUserOrigin(float &x, float &y)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // A register missing from the answer leaves its output as the caller passed it, so callers
    // should set x and y beforehand, as ShowTightFrame does.
    return readLengths({{0x0422, &x}, {0x0432, &y}});
}

QMap<QString, quint16> Protocol_Topwisdom::AxisMap(const QMap<int, QVariant> &machineSettings)
{
    QMap<QString, quint16> map;
    for (const auto &axis : {qMakePair(QStringLiteral("X"), quint16(0x0021)),
                             qMakePair(QStringLiteral("Y"), quint16(0x0031)),
                             qMakePair(QStringLiteral("Z"), quint16(0x0041)),
                             qMakePair(QStringLiteral("U"), quint16(0x0051)),
                             qMakePair(QStringLiteral("V"), quint16(0x0061))}) {
        // An axis is offered only when the machine settings contain its address, so the map may
        // hold fewer entries than this list or none.
        if (machineSettings.contains(axis.second))
            map.insert(axis.first, axis.second);
    }
    return map;
}

// ---- controller files ----

namespace {

bool endsTheList(const QByteArray &name)
{
    // ReadFileName keeps the closing zero byte, so an unused slot may come back as a lone zero and
    // not as an empty array; both end the list.
    return name.isEmpty() || uint8_t(name.at(0)) == 0x00 || uint8_t(name.at(0)) == 0xFF;
}

} // namespace

bool Protocol_Topwisdom::fileCommand(int b1, int number, int last)
{
    // The index is checked here for all callers: a negative one, such as the -1 FindFile leaves on
    // no match, sends nothing.
    if (!connection || number < 0)
        return false;
    QByteArray packet("\x00\x00\xE1", 3);
    packet.append(char(b1));
    dspAppendNumber14(packet, number);
    // The second number is optional and left out when negative. Deleting passes the same index
    // twice, while reading a name or running a file sends one number.
    if (last >= 0)
        dspAppendNumber14(packet, last);
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    return Transact(packet, packet.size(), reply, 0);
}

bool Protocol_Topwisdom::ReadFileName(int index, QByteArray &name)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // The command is sent with no reply data expected; the name is then collected by the loop
    // below, straight from the connection.
    if (!fileCommand(0x01, index))
        return false;
    name.clear();
    const bool udp = dspIsUdp(connection);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 800) {
        if (!connection->Read(name)) {
            QThread::msleep(1);
            continue;
        }
        // A datagram arrives whole, so the first one that is not empty completes the answer; on
        // other links the closing zero byte marks the end.
        if (udp && !name.isEmpty())
            break;
        if (name.size() >= 4 && name.endsWith('\0'))
            break;
        // A name is a short text: an answer that runs on is not one.
        if (name.size() > 4 + kMaxNameBytes)
            return false;
    }
    if (!udp && (name.isEmpty() || !name.endsWith('\0')))
        return false;
    // The first four bytes precede the name and are dropped; the closing zero byte stays.
    name = name.mid(4);
    // The controller keeps the name without the dot before its OUT extension.
    if (name.size() > 4 && name.endsWith(QByteArray("OUT\0", 4)))
        name.insert(name.size() - 4, '.');
    return true;
}

bool Protocol_Topwisdom::ReadFileList(QVector<FileEntry> &list)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    progress.OpenProgress(100, topwisdomText("Getting file list..."));
    if (keyUnknown && !Start())
        return false;
    // The controller has no file count: names are read until an empty one, but not for ever.
    for (int i = 0; i < kMaxFiles; ++i) {
        progress.SetProgress(i, QString());
        QByteArray name;
        // A name that cannot be read ends the list just as an empty one does, and the entries
        // gathered so far are returned as a success.
        if (!ReadFileName(i, name) || endsTheList(name)) {
            progress.CloseProgress();
            return true;
        }
        QByteArray packet("\x00\x00\xE1\x06", 4);
        dspAppendNumber14(packet, i);
        ScramblePacket(packet, packet.size());
        QByteArray reply;
        qint32 ms = 0;
        // The run time is a number starting four bytes into the nine-byte answer, in milliseconds.
        // Failing to get it fails the whole listing, though entries already appended stay in the
        // list.
        if (!Transact(packet, packet.size(), reply, 9)
            || !dspDecodeNumber35(reply, replyOffset + 4, ms))
            return false;
        // The stored name still carries its closing zero byte here, while FindFile expects a name
        // without it.
        list.append({name, dspRunTimeText(ms)});
    }
    qCWarning(lcDsp) << "TopWisdom file list does not end";
    return false;
}

bool Protocol_Topwisdom::ListFiles(QVector<FileEntry> &files, bool)
{
    const bool ok = ReadFileList(files);
    // ReadFileList can return early with the progress still open, so it is closed here for every
    // outcome.
    progress.CloseProgress();
    return ok;
}

bool Protocol_Topwisdom::FindFile(const QByteArray &name, int &index)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // Set first, so every failing path leaves -1 behind.
    index = -1;
    if (keyUnknown && !Start())
        return false;
    bool found = false;
    for (int i = 0; i < kMaxFiles && !found; ++i) {
        progress.SetProgress(i, QString());
        QByteArray stored;
        if (!ReadFileName(i, stored) || endsTheList(stored))
            break;
        // Takes off the closing zero byte so that the stored name can equal the caller's, which
        // has none. The comparison is exact, including case and the dot before OUT.
        stored.chop(1);
        if (stored == name) {
            index = i;
            found = true;
        }
    }
    progress.CloseProgress();
    return found;
}

// The index is looked up afresh for every call, since deleting files can change the numbering.
bool Protocol_Topwisdom::byName(const QByteArray &name, bool run)
{
    int index = -1;
    const bool found = FindFile(name, index);
    progress.CloseProgress();
    if (!found || index < 0)
        return false;
    return run ? RunFileByIndex(index) : DeleteFileByIndex(index);
}

bool Protocol_Topwisdom::RunFileByIndex(int index)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return fileCommand(0x03, index);
}

bool Protocol_Topwisdom::RunFileByName(const QByteArray &name)
{
    return byName(name, true);
}

bool Protocol_Topwisdom::DeleteFileByIndex(int index)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return fileCommand(0x00, index, index);
}

bool Protocol_Topwisdom::DeleteFileByName(const QByteArray &name)
{
    return byName(name, false);
}

bool Protocol_Topwisdom::DeleteAllFiles()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (keyUnknown && !Start())
        return false;
    progress.OpenProgress(100, topwisdomText("Deleting all files..."));
    bool result = false;
    for (int counter = 0; counter < kMaxFiles; ++counter) {
        progress.SetProgress(counter, QString());
        QByteArray name;
        // Index 0 is used on every pass: the loop relies on the remaining files moving up after a
        // deletion. Counting the index upwards would then skip every second file.
        if (!ReadFileName(0, name))
            break;
        if (endsTheList(name)) {
            // Only reaching the end of the list counts as success; a failed read, a failed
            // deletion or running out of passes returns false, with the files deleted until then
            // gone.
            result = true;
            break;
        }
        if (!DeleteFileByIndex(0))
            break;
    }
    progress.CloseProgress();
    return result;
}

int Protocol_Topwisdom::UploadFile(const QByteArray &data, bool scrambled, bool)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // Storing never starts the job, and the request to run it afterwards is ignored.
    const int result = TransferJob(data, scrambled, true);
    progress.CloseProgress();
    // A declined name question is neither failure nor success, so it is returned without sound or
    // message.
    if (result == TransferFailed) {
        PlayTransferErrorSound();
        ShowMessage(QCoreApplication::translate("RuidaProtocol", "Transfer failed"),
                    QCoreApplication::translate("RuidaProtocol", "File transfer failed"), false,
                    false);
    } else if (result == TransferDone) {
        PostMessage(topwisdomText("File upload succeeded"), ProtocolMsgCallback::MsgNormal);
    }
    return result;
}

// ---- start and control ----

bool Protocol_Topwisdom::Start()
{
    ConnectionUse use(connection, 5000, kSettleMs);
    LoadDeviceSettings();
    identified = false;
    const QVector<uint8_t> keys = topwisdomKeyCandidates();
    qCDebug(lcDsp) << "Checking key" << keyIndex;
    // One call tries one key, the candidate at keyIndex; it does not walk through the list.
    setKey(keys.value(keyIndex));
    bool probed = false;
    {
        // The probe runs with the usual network timeout inside the longer 5000 ms use that covers
        // the whole start.
        ConnectionUse inner(connection, networkTimeout, kSettleMs);
        probed = Probe();
    }
    if (!probed) {
        // Falls back to the first candidate so that no key that went unanswered stays in force.
        // keyUnknown is not cleared on this path, so a set flag makes the next file listing try
        // again.
        setKey(keys.value(0));
        return false;
    }
    keyUnknown = false;
    qCDebug(lcDsp) << "Init success";
    identified = true;
    // The text names the device only when the first candidate key was used; with another key the
    // message is posted empty.
    PostMessage(key == keys.value(0) ? topwisdomText("Found TopWisdom device") : QString(),
                ProtocolMsgCallback::MsgNormal);
    return true;
}

bool Protocol_Topwisdom::Pause()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return SendByteCommand(0xCE);
}

bool Protocol_Topwisdom::Resume()
{
    // Pausing and resuming send the same byte, 0xCE, and no state is kept here, so the caller must
    // know whether the job is currently paused.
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
    // Without a profile the process offset keeps the defaults of the configuration.
    if (profile) {
        profile->GetBool("EnableZ", EnableZ);
        profile->GetBool("OptimizeZ", OptimizeZ);
        cfg.enableProcessOffset = profile->EnableProcessOffset;
        cfg.processOffsetX = profile->ProcessOffsetX;
        cfg.processOffsetY = profile->ProcessOffsetY;
    }
    // The writer gets the key in force now. TransferJob undoes the scrambling with the key in
    // force at that time, so a scrambled job has to be sent under the key it was generated with.
    cfg.key = key;
    TopwisdomJobWriter writer(cfg, plan, params);
    writer.generate(out, scramble);
    return true;
}

int Protocol_Topwisdom::SendJob(const QByteArray &job, int option, bool asCommands)
{
    Q_UNUSED(asCommands)
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // Any option other than zero says that the job bytes are scrambled. This path runs the job
    // after sending it, as opposed to UploadFile, which only stores it.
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
    // The name is asked for before anything is sent, so declining leaves the controller untouched.
    if (!dspAskTargetName(question, jobTargetName, jobProjectPath, overwrite, name))
        return TransferDeclined;
    if (storing)
        storedJobName = name;
    // The field is exactly eight bytes: DRAWING12 is cut to DRAWING1, and a shorter name is filled
    // up with zeros so that nothing of the old field remains.
    for (int i = 0; i < 8; ++i)
        data[8 + i] = i < name.size() ? name.at(i) : '\0';

    DspPacketTransfer transfer(*this, progress, "TopwisdomProtocol", jobProgress, transferMode);
    // The callback returns how many job bytes it has sent, or 0 when the exchange failed. A job of
    // 2500 bytes goes out as 998, 998 and 504.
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
    // A stored job is complete once its last packet is answered; only a job that is to run goes on
    // to the start command.
    if (storing)
        return TransferDone;
    // The start packet still goes out in transfer mode, with its longer waits.
    QByteArray start("\x00\x00\xE1\x04\xD1\x00", 6);
    ScramblePacket(start, start.size());
    QByteArray reply;
    // The result is kept so that the transfer is finished first, whether or not the start was
    // answered.
    const bool started = Transact(start, start.size(), reply, 0);
    transfer.Finish();
    if (!started) {
        qCDebug(lcDsp) << "Job failed to start after sending";
        return TransferFailed;
    }
    return TransferDone;
}

bool Protocol_Topwisdom::ReadBedSize(float &width, float &height)
{
    // Returns the ranges as last known without asking the controller; Probe updates them when its
    // answer contains them.
    width = xRange;
    height = yRange;
    return true;
}
