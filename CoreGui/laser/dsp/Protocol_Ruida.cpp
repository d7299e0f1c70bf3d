/*
 * Drives a Ruida controller over network, serial or USB links: it finds the key the controller
 * uses, recognises the board, and then reads registers, moves axes, traces frames, sends jobs and
 * manages stored files. Operations claim the connection with a ConnectionUse, identify the
 * controller, and build payloads that are scrambled and written by sendAwaitingAck; answers are
 * collected and descrambled by the reply readers. The magic and ackByte pair and the boardType set
 * by Identify are shared state: they decide how later packets are keyed and which registers, axis
 * codes and packet sizes are used.
 */
#include "Protocol_Ruida.h"

#include "Connection.h"
#include "ConnectionUse.h"
#include "Connection_CDM.h"
#include "CutBuilder.h"
#include "DeviceProfile.h"
#include "JobParameters.h"
#include "MachineDynamics.h"
#include "Rect2.h"
#include "DspLink.h"
#include "DspFrameRoute.h"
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

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

constexpr int kSettleMs = 150;
constexpr int kAckWaitMs = 1000;
constexpr int kTransferAckWaitMs = 5000;
constexpr int kReplyWaitMs = 800;
// Identify reads this address to test a key, and the upper 16 bits of its value are the board
// code. Other methods read it as a first exchange before the read they are after.
constexpr quint16 kTestAddress = 0x057E;
// The same two ids that GetUSBIds reports, in decimal and in the other order: 24577 is 0x6001 and
// 1027 is 0x0403. A change to one place needs the same change in the other.
constexpr char kFtdiPortIds[] = "24577:1027";

QString ruidaText(const char *text)
{
    return QCoreApplication::translate("RuidaProtocol", text);
}

// The two leading bytes are room for the packet header: network links send them, wired links skip
// them in sendAwaitingAck. Each int is cut to one byte, so the payload DA 00 05 7E gives a packet
// of 6 bytes. The result is still plain and must be scrambled before it is sent.
QByteArray packetFor(std::initializer_list<int> payload)
{
    QByteArray packet;
    packet.reserve(int(payload.size()) + 2);
    packet.append(2, '\0');
    for (int b : payload)
        packet.append(char(b));
    return packet;
}

// These test bits of the word that ReadStatusWord returns. Resume looks for the running and the
// paused bit together, so a paused job is expected as word 3 and still counts as running in
// EnsureIdle.
bool isRunning(qint32 word) { return (word & 1) != 0; }
bool isPaused(qint32 word) { return (word & 2) != 0; }
bool isFraming(qint32 word) { return (word & (1 << 17)) != 0; }

} // namespace

// Starts with the default key, so packets can be scrambled before Identify has found the
// controller's own. Identify also goes back to this key when its search fails.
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
    // One int carries both ids, the vendor in the upper 16 bits and the product in the lower:
    // 0x0403 and 0x6001 give 0x04036001.
    ids.append((0x0403 << 16) | 0x6001);
    return true;
}

// Serial and USB links make Identify search for the key again, because the controller behind a new
// link may use another one. Other kinds leave magicUnknown as it is. A null connection is accepted
// and simply detaches the protocol.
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
            // The default port ids apply only when neither a list of ids nor a port name has been
            // set, so a chosen device is not replaced.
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
    // A profile without a time-out gets the current one written back, so the value in use can be
    // seen and edited there.
    if (!profile->GetInt("NetworkTimeout", networkTimeout))
        profile->SetInt("NetworkTimeout", networkTimeout);
    // Cleared before the profile is asked, so that a board with one laser cannot keep a true left
    // from an earlier board or profile.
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

// The key and its acknowledgement byte must change together. Replies are compared with ackByte
// before descrambling, so a new key with the old byte would make each good acknowledgement look
// wrong.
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

// Skips datagrams that are not the acknowledgement and keeps waiting until the time is up. While
// transferMode is set, the profile's networkTimeout replaces the usual 1000 ms.
bool Protocol_Ruida::SendPacket(const QByteArray &packet, int length)
{
    return sendAwaitingAck(packet, length, transferMode ? networkTimeout : kAckWaitMs, false,
                           nullptr);
}

// Unlike SendPacket, this gives up at the first datagram that is not the expected acknowledgement,
// and hands its first byte back in ack. Identify needs that byte to work out the controller's key.
// When nothing arrives, ack keeps the caller's value.
bool Protocol_Ruida::SendPacketGetAck(const QByteArray &packet, int length, uint8_t &ack)
{
    return sendAwaitingAck(packet, length, transferMode ? kTransferAckWaitMs : kAckWaitMs, true,
                           &ack);
}

// The single place where packets are written to the link. On wired links true means that all bytes
// were written; on network links it means that the one-byte acknowledgement came back, or that the
// bridge took over that duty. The packet must already be scrambled, and length includes the two
// header bytes.
bool Protocol_Ruida::sendAwaitingAck(const QByteArray &packet, int length, int waitMs,
                                     bool failAtNonAck, uint8_t *ack)
{
    if (!connection || !connection->IsOpen())
        return false;
    // A length beyond the packet would read past its end in the writes below.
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
    // Reads once before writing, so that a late datagram from an earlier exchange is not taken for
    // the answer to this packet.
    connection->Read(scratch);
    const int written = connection->Write(packet.constData(), length);
    if (written != length) {
        qCWarning(lcDsp) << "Ruida write failed:" << written << "of" << length << "bytes sent";
        return false;
    }
    // The bridge acknowledges large packets itself.
    if (connection->Kind() == DspLink_Bridge && connection->IsOpen() && length > 500) {
        // Reports the expected byte, so that a caller comparing ack sees the same result as after
        // a real acknowledgement.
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
        // An empty datagram is reported as 0, which Identify treats as no hint about the key.
        if (ack)
            *ack = scratch.isEmpty() ? 0 : uint8_t(scratch.at(0));
        // The size is checked as well as the value: a longer reply that happens to begin with
        // ackByte is data and not an acknowledgement.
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

// Waits until expectedLength bytes are there and descrambles them. Wired links must deliver
// exactly that many; on network links a successful collection is enough, so callers rely on the
// decoder or on a header check to reject a wrong answer. A register answer is 9 bytes: two of
// command, two of address and five of number.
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

// For answers that end in a zero byte and have no fixed length, such as file names and the
// firmware text.
bool Protocol_Ruida::ReadReplyToZero(QByteArray &reply)
{
    if (!connection)
        return false;
    const bool network = isNetworkKind();
    // The bytes are still scrambled while they are collected, so the end is recognised by the
    // scrambled form of zero. Comparing with a plain zero would miss the end of the text under a
    // key that changes it.
    const char scrambledZero = char(ruidaScrambleByte(magic, 0x00));
    if (!dspCollectReply(connection, reply, kReplyWaitMs, network, [scrambledZero](const QByteArray &r) {
            // At least four bytes must be in before the end counts, so a zero among the first
            // three bytes of command and number cannot cut the answer short.
            return r.size() >= 4 && r.back() == scrambledZero;
        }))
        return false;
    Descramble(reply);
    return network || reply.back() == '\0';
}

// The key test used by Identify. It waits only 300 ms on network links and 100 ms on others, since
// it may be repeated for one key after another, and it demands the exact length on both. The reply
// is cleared first, so an empty one afterwards tells the caller that no data came.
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

// The value goes out twice, which makes the payload 14 bytes: two of command, two of address and
// two numbers of five bytes. Success means the packet was sent and, on network links,
// acknowledged; the register is not read back.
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

// Takes the number at offset 4 without looking at the echoed address. Use readRegister where the
// answer must be matched to the address that was asked.
bool Protocol_Ruida::readMemoryValue(quint16 address, qint32 &value)
{
    QByteArray reply;
    if (!SendReadMemory(address) || !ReadReply(reply, 9))
        return false;
    return dspDecodeNumber35(reply, 4, value);
}

// Finds the key, then the board, then reads the board's details, and returns whether those last
// reads worked. Callers repeat it before commands; with a known key it normally costs one test
// read plus the detail reads. When the search runs out of keys or the network stays silent, the
// default key is restored and identified becomes false.
bool Protocol_Ruida::Identify()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    QElapsedTimer timer;
    timer.start();
    if (!connection || !connection->IsOpen())
        return false;
    const bool network = isNetworkKind();
    QByteArray reply;
    // A known key is tried at index 0 and, after a failure, once more before the loop ends. A
    // search raises this to kRuidaMagicCount, so the check at the top of the loop ends it first,
    // after each candidate had one try.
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
            // A controller that uses another key acknowledges with a byte of its own, and that
            // byte leads back to the key. The search below then starts at the matching candidate
            // instead of walking the table from the old index.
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
        // Silence on a network more likely means that no controller is there than that the key is
        // wrong. The third silent try ends the search, or an earlier one once networkTimeout has
        // passed, so the caller does not wait for the whole table.
        if (reply.isEmpty() && network && (i >= 2 || timer.elapsed() >= networkTimeout)) {
            setMagic(ruidaDefaultMagic().magic);
            identified = false;
            return false;
        }
        // The index moves only during a search. A known key that fails once is tried again as it
        // is, and the modulo wraps the search round to candidates before the starting index.
        if (magicUnknown)
            magicIndex = (magicIndex + 1) % kRuidaMagicCount;
        ++i;
        if (i > further)
            break;
    }
    identifyBoard(reply);
    return readBoardDetails();
}

// The board code is the upper half of the value: 0x12345678 gives code 0x1234. Other parts of the
// class pick registers and limits by the boardType set here, not by the code.
void Protocol_Ruida::identifyBoard(const QByteArray &reply)
{
    identified = true;
    qint32 value = 0;
    bool known = false;
    // A reply cut short holds no board code: the board stays what it was, and the magic is
    // searched again at the next exchange.
    if (dspDecodeNumber35(reply, 4, value))
        boardType = RuidaBoardTable::boardTypeForCode(quint16(quint32(value) >> 16), &known);
    // The model code the window and the editor ask for high and low air is the board found.
    controllerModel = boardType;
    // An unknown code may also come from an answer descrambled with the wrong key, so the next
    // Identify searches again.
    if (!known)
        magicUnknown = true;
    qCDebug(lcDsp).noquote() << "Hardware: 0x" + QString::number(quint32(value), 16);
}

// Runs the opening reads that some boards get in addition: board 8 has its status read twice, and
// board 12 is also asked for its firmware text. Any read that fails makes Identify fail.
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
        // From here on moveToPoint and sendFrameMove send X and Y to this board in separate
        // packets.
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

// Loads the profile, identifies the controller, announces the board and reads the bed size.
// FindFile, ControllerInfo and readyForFiles call it again when they need this state, so it must
// stay repeatable. The ConnectionUse objects of such nested calls overlap.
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
        // Board 0 is announced under another name when it was reached with this particular key;
        // the model name still comes from the board table.
        if (boardType == 0 && magic == ruidaVoccellMagic())
            text = "Found Voccell DLS (RDLC220)";
        message(text);
        modelName = QString::fromLatin1(board->modelName);
    }
    qint32 value = 0;
    // The reads form a chain: after the first failure no further packet goes out, but ranges
    // already read are kept. The registers hold micrometres, so 600000 becomes 600 mm.
    bool ok = readMemoryValue(0x0026, value);
    if (ok)
        xRange = float(value) / 1000.0f;
    ok = ok && readMemoryValue(0x0036, value);
    if (ok)
        yRange = float(value) / 1000.0f;
    ok = ok && readMemoryValue(0x0021, value) && readMemoryValue(0x0031, value);
    ok = ok && readMemoryValue(0x0010, value);
    if (ok) {
        // Bits 13 to 15 are taken out for the log alone: 0x6000 gives 3. The laser mask below
        // comes from the profile setting and the laser count instead.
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

bool Protocol_Ruida::CanSend()
{
    return ConnectionAvailable();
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

// Two reads: the test address first, then the status register, whose answer is checked for its own
// header. Without that check a late answer to the first read could be decoded as status bits and
// let a command through at the wrong time.
bool Protocol_Ruida::ReadStatusWord(qint32 &word)
{
    QByteArray reply;
    if (!SendReadMemory(kTestAddress) || !ReadReply(reply, 9))
        return false;
    if (!SendReadMemory(0x0400) || !ReadReply(reply, 9))
        return false;
    // The length is given because the header ends in a zero byte; taken as a plain C string it
    // would be three bytes long and would also match other registers of that page.
    if (!reply.startsWith(QByteArray("\xDA\x01\x04\x00", 4)))
        return false;
    return dspDecodeNumber35(reply, 4, word);
}

// Reads the status and then four more registers whose values are dropped; a failure in any of them
// counts as a failed status. The word may already be set when this returns false, so check the
// result first.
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

// The gate for moves, jogging and rotary changes. It tests only the running bit, so a paused job
// blocks it as long as that bit is set, while a frame being traced does not. Identify runs once
// more at the end, directly before the caller's own command.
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
    if (isFraming(word))
        text += QStringLiteral("framing:");
    if (!text.isEmpty())
        qCDebug(lcDsp).noquote() << text;
    // True only when both bits are set, as in word 3; word 1 logs "running:" and gives false. A
    // failed read gives false too, so the result alone does not tell an idle machine from one that
    // did not answer.
    return isRunning(word) && isPaused(word);
}

// Sends a job command only when the current status allows it, as judged by fits. That is a plain
// function pointer, so the lambdas passed in cannot capture anything. Stop, for example, does
// nothing and returns false when no job is running.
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

// ---- motion ----

namespace {

// Codes that follow the 0xD9 command byte for absolute moves. MoveAxis adds 0x02 for a relative
// one, so a relative Y move is 0x0102.
constexpr quint16 kAxisX = 0x0000;
constexpr quint16 kAxisY = 0x0100;
constexpr quint16 kAxisZ = 0x0200;
constexpr quint16 kAxisU = 0x0300;
constexpr quint16 kAxisXY = 0x1000;
constexpr int kKT332N = 17;

} // namespace

// Turns per cent into the 14-bit power value: 163.83 per point makes 100 % the full 16383, and 20
// % becomes 3276.6, rounded to 3277. Infinite or undefined input gives 0, which keeps the laser
// off.
int Protocol_Ruida::PowerWord(float powerPct)
{
    // Callers pass -1 for "no laser"; unclamped it would encode as about 99 %.
    if (!std::isfinite(powerPct))
        return 0;
    return int(std::lround(double(qBound(0.0f, powerPct, 100.0f)) * 163.83));
}

// Reads one register and accepts the answer only when it echoes DA 01 and the same address. For
// 0x0421 the reply must begin with DA 01 04 21, with the number in the five bytes behind it.
bool Protocol_Ruida::readRegister(quint16 address, qint32 &value)
{
    QByteArray reply;
    if (!SendReadMemory(address) || !ReadReply(reply, 9))
        return false;
    // A stale answer to another read must not pass for this one.
    QByteArray header("\xDA\x01", 2);
    dspAppendAddress(header, address);
    return reply.startsWith(header) && dspDecodeNumber35(reply, 4, value);
}

// Converts from micrometres, so 32010 gives 32.01. The output is written only after a matching
// answer, so a failed read leaves the caller's value alone.
bool Protocol_Ruida::readLength(quint16 address, float &mm)
{
    qint32 um = 0;
    if (!readRegister(address, um))
        return false;
    mm = float(um) / 1000.0f;
    return true;
}

bool Protocol_Ruida::GetPosition(float &x, float &y, float &z, float &u)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // Collected in locals first, so a read that fails halfway does not leave the caller with a
    // mixture of new and old coordinates.
    float px = 0, py = 0, pz = 0, pu = 0;
    if (!Identify() || !readLength(0x0421, px) || !readLength(0x0431, py)
        || !readLength(0x0441, pz) || !readLength(0x0451, pu))
        return false;
    x = px;
    y = py;
    if (boardType == kKT332N) {
        // The KT332N drives its Z axis on the U output.
        z = pu;
        u = 0.0f;
    } else {
        z = pz;
        u = pu;
    }
    return true;
}

bool Protocol_Ruida::GetPositionXY(float &x, float &y)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    float px = 0, py = 0;
    if (!Identify() || !readLength(0x0421, px) || !readLength(0x0431, py))
        return false;
    x = px;
    y = py;
    return true;
}

// Speeds travel in thousandths like lengths, so 100 mm/s is sent as 100000, and a negative speed
// becomes 0. The controller applies the speed to moves queued after it, which is why it goes out
// before the move itself.
bool Protocol_Ruida::sendSpeed(float speedMmS)
{
    qint32 um = 0;
    if (!dspMicrometres(qMax(0.0f, speedMmS), um))
        return false;
    return SendCommandValue32(0xC902, um);
}

bool Protocol_Ruida::sendMovePowers(float powerPct)
{
    const int power = PowerWord(powerPct);
    return SendCommandValue14(0xC601, power) && SendCommandValue14(0xC621, power);
}

// Payload of one axis move: D9, two bytes of code and five of distance, 8 bytes in all.
bool Protocol_Ruida::SendMove(quint16 code, float mm)
{
    qint32 um = 0;
    if (!dspMicrometres(mm, um))
        return false;
    QByteArray payload;
    payload.append(char(0xD9));
    dspAppendAddress(payload, code);
    dspAppendNumber35(payload, um);
    return sendPayload(payload);
}

// X always comes before Y. The tail holds complete further commands that share the packet and
// follow the move; MoveToXYZ passes the speed of its Z move this way.
bool Protocol_Ruida::SendMoveXY(quint16 code, float x, float y, const QByteArray &tail)
{
    qint32 ux = 0, uy = 0;
    if (!dspMicrometres(x, ux) || !dspMicrometres(y, uy))
        return false;
    QByteArray payload;
    payload.append(char(0xD9));
    dspAppendAddress(payload, code);
    dspAppendNumber35(payload, ux);
    dspAppendNumber35(payload, uy);
    payload.append(tail);
    return sendPayload(payload);
}

bool Protocol_Ruida::MoveAxis(quint16 code, float value, float speed, float powerPct,
                              bool absolute)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qint32 um = 0;
    // The distance is converted before anything is sent, so a value that dspMicrometres refuses
    // does not leave a new speed or power behind in the controller. SendMove converts it again for
    // the packet.
    if (!dspMicrometres(value, um) || !EnsureIdle())
        return false;
    // The board is known only once identified: the KT332N drives its Z on the U output.
    if (code == kAxisZ && boardType == kKT332N)
        code = kAxisU;
    return sendSpeed(speed) && sendMovePowers(powerPct)
        && SendMove(quint16(code + (absolute ? 0 : 0x02)), value);
}

bool Protocol_Ruida::MoveX(float x, float speed, float powerPct, bool absolute)
{
    return MoveAxis(kAxisX, x, speed, powerPct, absolute);
}

bool Protocol_Ruida::MoveY(float y, float speed, float powerPct, bool absolute)
{
    return MoveAxis(kAxisY, y, speed, powerPct, absolute);
}

bool Protocol_Ruida::MoveZ(float z, float speed, float powerPct, bool absolute)
{
    return MoveAxis(kAxisZ, z, speed, powerPct, absolute);
}

bool Protocol_Ruida::MoveU(float u, float speed, float powerPct, bool absolute)
{
    return MoveAxis(kAxisU, u, speed, powerPct, absolute);
}

// With separate packets the two axes are queued one after the other, X first, and Y is not sent
// when X failed.
bool Protocol_Ruida::moveToPoint(float x, float y)
{
    if (combinedMove)
        return SendMoveXY(kAxisXY, x, y);
    return SendMove(kAxisX, x) && SendMove(kAxisY, y);
}

// Relative moves are refused here instead of being worked out from the head position; MoveX and
// MoveY take them. Both coordinates are converted up front, so a refused Y cannot follow an X that
// has already been sent.
bool Protocol_Ruida::MoveTo(float x, float y, float speed, float powerPct, bool absolute)
{
    if (!absolute)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qint32 ux = 0, uy = 0;
    if (!dspMicrometres(x, ux) || !dspMicrometres(y, uy) || !EnsureIdle())
        return false;
    return sendSpeed(speed) && sendMovePowers(powerPct) && moveToPoint(x, y);
}

bool Protocol_Ruida::MoveToXYZ(float x, float y, float z, float speedXY, float speedZ,
                               float powerPct, bool absolute)
{
    if (!absolute)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qint32 ux = 0, uy = 0, uz = 0, zSpeed = 0;
    if (!dspMicrometres(x, ux) || !dspMicrometres(y, uy) || !dspMicrometres(z, uz)
        || !dspMicrometres(qMax(0.0f, speedZ), zSpeed) || !EnsureIdle())
        return false;
    // The X/Y move and the speed of the Z move travel in one packet.
    QByteArray zSpeedCommand;
    // The Z speed comes behind the X/Y move in the payload, so that move still runs at speedXY and
    // only the Z move after it takes the new speed.
    dspAppendAddress(zSpeedCommand, 0xC902);
    dspAppendNumber35(zSpeedCommand, zSpeed);
    return sendSpeed(speedXY) && sendMovePowers(powerPct)
        && SendMoveXY(kAxisXY, x, y, zSpeedCommand)
        && SendMove(boardType == kKT332N ? kAxisU : kAxisZ, z);
}

bool Protocol_Ruida::jogCode(char axis, float direction, bool press, quint16 &code) const
{
    const bool mirrorX = press && profile && profile->MirrorX;
    const bool mirrorY = press && profile && profile->MirrorY;
    switch (axis) {
    case 'X':
    case 'x':
        direction = mirrorX ? -direction : direction;
        // The two pairs are numbered in opposite directions: positive X is the higher code of its
        // pair, positive Y the lower one.
        code = direction >= 0.0f ? 0xD821 : 0xD820;
        break;
    case 'Y':
    case 'y':
        direction = mirrorY ? -direction : direction;
        code = direction >= 0.0f ? 0xD822 : 0xD823;
        break;
    case 'Z':
    case 'z':
        // The KT332N has its Z on the A buttons.
        if (boardType == kKT332N)
            code = direction >= 0.0f ? 0xD826 : 0xD827;
        else
            code = direction >= 0.0f ? 0xD824 : 0xD825;
        break;
    case 'A':
    case 'a':
    case 'U':
    case 'u':
        code = direction >= 0.0f ? 0xD826 : 0xD827;
        break;
    default:
        return false;
    }
    // Each release code lies 0x10 above its press code, so 0xD824 is ended by 0xD834.
    if (!press)
        code = quint16(code + 0x10);
    return true;
}

bool Protocol_Ruida::sendJogCode(quint16 code)
{
    QByteArray payload;
    payload.append(char(0xD9));
    dspAppendAddress(payload, code);
    return sendPayload(payload);
}

bool Protocol_Ruida::Jog(char axis, float direction, float speed)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // The speed has to be set before the press, because the press code itself carries none.
    if (!EnsureIdle() || !sendSpeed(speed))
        return false;
    quint16 code = 0;
    if (!jogCode(axis, direction, true, code))
        return false;
    return Identify() && sendJogCode(code);
}

bool Protocol_Ruida::StopJog(char axis, float direction)
{
    quint16 code = 0;
    if (!jogCode(axis, direction, false, code))
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // The release goes out before any check: a status read that is lost on the way must not
    // leave the axis running to its end.
    if (sendJogCode(code))
        return true;
    return Identify() && sendJogCode(code);
}

// An absolute move to 0,0 with the laser power at zero, not a search for the limit switches. A
// speed of exactly 0 is refused before the link is used.
bool Protocol_Ruida::Home(float speed)
{
    if (speed == 0.0f)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!EnsureIdle())
        return false;
    return sendSpeed(speed) && sendMovePowers(0.0f) && SendMoveXY(kAxisXY, 0.0f, 0.0f);
}

bool Protocol_Ruida::CanJogAAxis()
{
    return boardType != 1 && boardType != kKT332N;
}

// The kKT332N board drives its Z axis on the U output, so no U axis is left to offer.
bool Protocol_Ruida::SupportsUAxis()
{
    return boardType != 1 && boardType != kKT332N;
}

// ---- framing ----

bool Protocol_Ruida::ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed,
                               float powerPct, bool keepLaserOn, bool wait)
{
    const std::array<Point2, 4> c = bounds.corners();
    return ShowTightFrame(QVector<Point2>{c[0], c[1], c[2], c[3]}, params, speed, powerPct,
                          keepLaserOn, wait);
}

// Works in whole micrometres, so that equal points compare equal and cost no packet. With separate
// axis packets only the axis that changes is sent: from 1000,2000 to 1000,5000 is a single Y move.
// The caller has to pass on the point last sent, since the head is not read here.
bool Protocol_Ruida::sendFrameMove(qint32 fromX, qint32 fromY, qint32 x, qint32 y)
{
    if (x == fromX && y == fromY)
        return true;
    auto move = [this](quint16 code, qint32 um) {
        QByteArray payload;
        payload.append(char(0xD9));
        dspAppendAddress(payload, code);
        dspAppendNumber35(payload, um);
        return payload;
    };
    if (combinedMove) {
        QByteArray payload = move(0x1000, x);
        dspAppendNumber35(payload, y);
        return sendPayload(payload);
    }
    return (x == fromX || sendPayload(move(0x0000, x)))
        && (y == fromY || sendPayload(move(0x0100, y)));
}

// Reads status, head and origin, builds and checks the whole route, and only then starts to send:
// approach, trace, return to the start. A failure before the sending part leaves speed, power and
// head untouched. With wait set it stays until the controller reports the end of the trace or
// frameWaitMs has passed.
bool Protocol_Ruida::ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params,
                                    float speed, float powerPct, bool, bool wait)
{
    if (outline.isEmpty())
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qint32 word = 0;
    if (!Identify() || !ReadMachineStatus(word))
        return false;
    qCDebug(lcDsp).noquote() << "Pre-frame state:" << QString::number(quint32(word), 16);
    if (isRunning(word))
        return false;
    // The controller queues moves: a frame handed over while one is traced would start from the
    // head's place on the way round. A caller that waits is told when the trace ends.
    if (!wait && isFraming(word))
        return false;
    qint32 unused = 0;
    // Boards 6 and 7 are asked for their rotary control register first; the value is dropped, but
    // without an answer no frame is sent.
    if ((boardType == 6 || boardType == 7) && !readRegister(0x0226, unused))
        return false;
    // The starting point is kept in the controller's own integers, so the last move returns to
    // exactly this place without rounding through float.
    qint32 startX = 0, startY = 0;
    if (!readRegister(0x0421, startX) || !readRegister(0x0431, startY))
        return false;
    const Point2 head(float(startX) / 1000.0f, float(startY) / 1000.0f);
    Point2 userOrigin(0.0f, 0.0f);
    // The user origin is read only when the job is placed by it; otherwise 0,0 is handed to
    // dspFrameOffset.
    if (params.originMode == 1
        && (!readLength(0x0424, userOrigin.x) || !readLength(0x0434, userOrigin.y)))
        return false;
    const QVector<Point2> route =
        dspFrameRoute(outline, dspFrameOffset(params, head, userOrigin), head);

    QVector<QPair<qint32, qint32>> points;
    points.reserve(route.size());
    bool outside = false;
    // Without a profile the bed counts as 0 by 0, so any point off the corner leads to the
    // question below when FrameBoundsCheck is on.
    const float width = profile ? profile->Width : 0.0f;
    const float height = profile ? profile->Height : 0.0f;
    for (const Point2 &p : route) {
        qint32 ux = 0, uy = 0;
        if (!dspMicrometres(p.x, ux) || !dspMicrometres(p.y, uy))
            return false;
        points.append({ux, uy});
        outside = outside || p.x < 0.0f || p.y < 0.0f || p.x > width || p.y > height;
    }
    // Declining the question returns true: the user's choice is a handled request, and the caller
    // should not report it as a failed frame.
    if (FrameBoundsCheck && outside
        && !ShowMessage(ruidaText("Out of bounds"),
                        ruidaText("Running this frame might exceed the bounds of your machine - "
                                  "are you sure?"),
                        true, false))
        return true;

    qint32 tracing = 0;
    if (!dspMicrometres(qMax(0.0f, speed), tracing))
        return false;
    const int power = PowerWord(powerPct);
    // Asked after the question and the reads, which can take a while, and directly before the
    // first packet. Once the moves are queued, nothing in this method calls them back.
    if (!frameStillWanted())
        return false;
    if (!SendCommandValue32(0xC902, 0) || !SendCommandValue14(0xC601, power)
        || !SendCommandValue14(0xC602, power) || !SendCommandValue14(0xC621, power)
        || !SendCommandValue14(0xC622, power))
        return false;
    qint32 atX = startX, atY = startY;
    for (int i = 0; i < points.size(); ++i) {
        if (!sendFrameMove(atX, atY, points[i].first, points[i].second))
            return false;
        atX = points[i].first;
        atY = points[i].second;
        // The tracing speed is set after the move to the first point. The approach and the return
        // both run under the speed value 0, and only the outline itself runs at the speed asked
        // for.
        if (i == 0 && !SendCommandValue32(0xC902, tracing))
            return false;
    }
    if (!SendCommandValue32(0xC902, 0) || !sendFrameMove(atX, atY, startX, startY))
        return false;
    if (!wait)
        return true;
    // Gives the controller time to take up the moves; a status read too early could still show it
    // idle and end the wait at once.
    QThread::msleep(500);
    if (!ReadStatusWord(word))
        return false;
    QElapsedTimer timer;
    timer.start();
    // Waits while the framing bit or the running bit is set, a mask of 0x20001. Running out of
    // time or losing the connection also ends the loop, and the result is still true; only a
    // failed status read gives false.
    while (IsConnected() && (word & ((1 << 17) | 1)) != 0 && timer.elapsed() < frameWaitMs) {
        QThread::msleep(200);
        if (!ReadStatusWord(word))
            return false;
    }
    return true;
}

// ---- user origin and rotary ----

bool Protocol_Ruida::SetUserOrigin()
{
    // The controller's origin is set on its panel only.
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    float x = 0.0f, y = 0.0f;
    GetPositionXY(x, y);
    return false;
}

bool Protocol_Ruida::ClearUserOrigin()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return false;
}

// Reads the same two registers that ShowTightFrame uses for origin mode 1, and changes the outputs
// only when both reads succeed.
bool Protocol_Ruida::GetUserOrigin(float &x, float &y)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    float ox = 0.0f, oy = 0.0f;
    if (!Identify() || !readLength(0x0424, ox) || !readLength(0x0434, oy))
        return false;
    x = ox;
    y = oy;
    return true;
}

// The one axis on which the board takes a rotary: 3 on boards 6 and 7, otherwise 1. The other
// rotary methods compare with this, so a new board with another axis needs a change only here.
int Protocol_Ruida::rotaryAxisChoice() const
{
    return (boardType == 6 || boardType == 7) ? 3 : 1;
}

bool Protocol_Ruida::SupportsRotary()
{
    return boardType != 1;
}

bool Protocol_Ruida::SupportsRotaryAxis(int axis)
{
    return axis == rotaryAxisChoice();
}

int Protocol_Ruida::RotaryAxisUnits(int axisChoice)
{
    return axisChoice == rotaryAxisChoice() ? 2 : 0;
}

bool Protocol_Ruida::GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter)
{
    // Board 1 is answered without using the link; steps and diameter are then left as the caller
    // passed them.
    if (boardType == 1) {
        enabled = false;
        axis = 1;
        return true;
    }
    axis = rotaryAxisChoice();
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qint32 control = 0, stepsWord = 0, diameterWord = 0;
    if (!Identify() || !readRegister(0x0226, control) || !readRegister(0x021F, stepsWord)
        || !readRegister(0x0221, diameterWord))
        return false;
    // Bit 0 of the control register is the switch; steps and diameter are stored as thousandths,
    // so 50000 is 50.
    enabled = (control & 1) != 0;
    steps = float(stepsWord) / 1000.0f;
    diameter = float(diameterWord) / 1000.0f;
    return true;
}

bool Protocol_Ruida::GetRotaryEnabled(bool &enabled)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!Identify())
        return false;
    if (boardType == 1) {
        enabled = false;
        return true;
    }
    qint32 control = 0;
    if (!readRegister(0x0226, control))
        return false;
    enabled = (control & 1) != 0;
    return true;
}

// Reads the register first and replaces only bit 0, since its other bits hold settings of their
// own: 6 becomes 7 when enabled, and 7 becomes 6 when disabled. A failed read means that nothing
// is written.
bool Protocol_Ruida::writeRotaryEnable(bool enabled)
{
    qint32 control = 0;
    return readRegister(0x0226, control)
        && WriteMemory(0x0226, (control & ~qint32(1)) | (enabled ? 1 : 0));
}

// Both ways of changing the rotary end with these two zero writes, so they belong after the last
// other write. Boards 6 and 7 have both registers read beforehand.
bool Protocol_Ruida::finishRotaryChange()
{
    qint32 unused = 0;
    if ((boardType == 6 || boardType == 7)
        && (!readRegister(0x0207, unused) || !readRegister(0x020B, unused)))
        return false;
    return WriteMemory(0x0207, 0) && WriteMemory(0x020B, 0);
}

bool Protocol_Ruida::SetRotarySettings(bool enabled, int axis, float steps, float diameter)
{
    // Both go to the controller as thousandths, rounded: 32.01 mm is 32010, not 32009.
    qint32 stepsWord = 0, diameterWord = 0;
    // Wrong axis and refused numbers are caught before the link is claimed. The writes further
    // down stop at the first failure, and those already made stay in the controller.
    if (axis != rotaryAxisChoice() || !dspMicrometres(steps, stepsWord)
        || !dspMicrometres(diameter, diameterWord))
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!EnsureIdle() || !Identify())
        return false;
    return writeRotaryEnable(enabled) && WriteMemory(0x021F, stepsWord)
        && WriteMemory(0x0221, diameterWord) && finishRotaryChange();
}

bool Protocol_Ruida::SetRotaryEnabled(bool enabled)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!EnsureIdle() || !Identify())
        return false;
    return writeRotaryEnable(enabled) && finishRotaryChange();
}

// ---- focus and axis map ----

bool Protocol_Ruida::FocusZ(float value)
{
    // Only zero or not zero matters, as a switch for the routine below.
    if (value == 0.0f)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // The controller runs its own focusing routine; the value is not sent.
    return EnsureIdle() && SendShortCommand(0xD82E);
}

// Maps an axis name to the register of its step length, but only for axes whose register is among
// the settings read, so the caller cannot offer an axis the controller did not report.
QMap<QString, quint16> Protocol_Ruida::AxisMap(const QMap<int, QVariant> &machineSettings)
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

// ---- controller information and dynamics ----

namespace {

// Hours are not wrapped into days or padded: 3725 seconds give 1:02:05, and 360000 give 100:00:00.
QString durationText(qint64 s)
{
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

} // namespace

// Takes milliseconds, whereas durationText takes seconds. 3725042 is 1 hour, then (3725 - 3600) /
// 60 = 2 minutes, then 3725 - 62 * 60 = 5 seconds, printed as 1:02:05.042.
QString Protocol_Ruida::JobTimeText(qint64 ms)
{
    const qint64 hours = ms / 3600000;
    const qint64 minutes = (ms / 1000 - hours * 3600) / 60;
    const qint64 seconds = ms / 1000 - (ms / 60000) * 60;
    return QString::asprintf("%lld:%02lld:%02lld.%03lld", hours, minutes, seconds, ms % 1000);
}

bool Protocol_Ruida::ControllerInfo(QString &info)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!Start())
        return false;
    // The lines of text below pick words by position in this array and in another order; words[6],
    // from 0x0408, is printed third. Inserting an address in the middle shifts them all. Nothing
    // is added to info until each read has succeeded.
    const quint16 addresses[] = {0x0401, 0x0402, 0x0423, 0x0433, 0x0403, 0x0411, 0x0408};
    qint32 words[7] = {};
    for (int i = 0; i < 7; ++i) {
        if (!readRegister(addresses[i], words[i]))
            return false;
    }
    QByteArray reply;
    if (!SendReadMemory(0x057F) || !ReadReplyToZero(reply)
        || !reply.startsWith(QByteArray("\xDA\x01\x05\x7F", 4)))
        return false;
    QByteArray firmware = reply.mid(4);
    const int zero = firmware.indexOf('\0');
    if (zero >= 0)
        firmware.truncate(zero);
    // A version is a short text; anything longer is not one.
    firmware.truncate(kMaxFirmwareText);
    info += ruidaText("Total 'on' time (HH:MM:SS): ") + durationText(words[0]) + '\n';
    info += ruidaText("Total job processing time (HH:MM:SS): ") + durationText(words[1]) + '\n';
    info += ruidaText("Previous job processing time (HH:MM:SS.msec): ") + JobTimeText(words[6])
        + '\n';
    info += ruidaText("Total job 'laser on' time (HH:MM:SS): ") + durationText(words[5]) + '\n';
    info += ruidaText("Total job count: ") + QString::number(words[4]) + '\n';
    info += ruidaText("X Total travel (M): ") + QString::number(words[2]) + '\n';
    info += ruidaText("Y Total travel (M): ") + QString::number(words[3]) + '\n';
    info += ruidaText("Mainboard firmware version: ") + QString::fromLatin1(firmware);
    return true;
}

// Fills the limits in three stages and returns false at the first stage whose registers are not
// all in the map. The structure is reset at the start, so after a false it holds defaults mixed
// with the stages already done.
bool Protocol_Ruida::DynamicsFromSettings(const QMap<int, QVariant> &map,
                                          MachineDynamics &dynamics)
{
    dynamics = MachineDynamics();
    auto value = [&map](int address) { return map.value(address).toFloat(); };
    auto has = [&map](std::initializer_list<int> addresses) {
        for (int a : addresses) {
            if (!map.contains(a))
                return false;
        }
        return true;
    };
    if (!has({0x0023, 0x0033, 0x0005}))
        return false;
    dynamics.maxSpeedX = value(0x0023);
    dynamics.maxSpeedY = value(0x0033);
    dynamics.rapidSpeed = value(0x0005);
    if (!has({0x0202, 0x0025, 0x0035}))
        return false;
    // The lower of the general limit and the axis's own limit applies: 3000 and 2000 give 2000. A
    // percentage of 50 in 0x021A then makes it 1000; without that register the value stays
    // unscaled.
    dynamics.maxAccelX = std::min(value(0x0202), value(0x0025));
    dynamics.maxAccelY = std::min(value(0x0202), value(0x0035));
    if (map.contains(0x021A)) {
        const float factor = value(0x021A) / 100.0f;
        dynamics.maxAccelX *= factor;
        dynamics.maxAccelY *= factor;
        dynamics.maxAccelZ *= factor;
    }
    if (!has({0x0225, 0x0235}))
        return false;
    // Scanning takes the lower of its own limit and the axis limit, reduced to 92.5 %: 10000 and
    // 8000 give 7400. The percentage from 0x021A is not applied here.
    dynamics.scanAccelX = std::min(value(0x0225), value(0x0025)) * 0.925f;
    dynamics.scanAccelY = std::min(value(0x0235), value(0x0035)) * 0.925f;
    return true;
}

bool Protocol_Ruida::ReadMachineDynamics(MachineDynamics &dynamics)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    QMap<int, QVariant> map;
    if (!ReadSettings(map))
        return false;
    return DynamicsFromSettings(map, dynamics);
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
    // Only board 7 gets preview images; for others both stay null. Null shapes are left out before
    // the renderer sees the list.
    if (boardType == 7) {
        QVector<Shape *> shapes;
        for (Shape *shape : plan->output) {
            if (shape)
                shapes.append(shape);
        }
        // Draws at four times the final size, 576 to 144 and 1200 to 300, then shrinks and
        // dithers. Dithering comes last because scaling would blur its one-bit pattern into greys
        // again.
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

// Gathers profile, board and job settings into one configuration for the writer. The link is used
// only when a layer overrides the laser frequency; other jobs can be generated with no controller
// attached.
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
    // When the frequency cannot be read, the configuration keeps its own default and the job is
    // still generated.
    const bool frequencyOverride =
        std::any_of(plan.layers.begin(), plan.layers.end(),
                    [](const DspCutLayer &l) { return l.main.overrideFrequency; });
    if (frequencyOverride) {
        ConnectionUse use(connection, networkTimeout, kSettleMs);
        qint32 hz = 0;
        if (Identify() && readMemoryValue(0x0011, hz))
            cfg.controllerFrequency1 = hz;
    }
    // Copied after the frequency query, since Identify can change both the board and the key.
    // Taken earlier, the job could be written for a board or key that no longer applies.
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
        // boundJobDelay changes the delay in place, so the value asked for is kept here for the
        // message.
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

// A non-zero option says that the job arrives scrambled. The job is streamed and not stored under
// a name, so TransferJob asks for no file name.
int Protocol_Ruida::SendJob(const QByteArray &job, int option, bool asCommands)
{
    Q_UNUSED(asCommands)
    const int result = TransferJob(job, option != 0, false, false);
    progress.CloseProgress();
    return result;
}

// Shared by streamed and stored jobs: checks state and memory, cuts the data into packets, and
// sends them at a pace the controller can take. The data is a private copy because it may be
// descrambled in place. For a stored file that is not run afterwards, the closing packet is left
// to UploadFile.
int Protocol_Ruida::TransferJob(QByteArray data, bool scrambled, bool storing, bool runAfter)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // Uses the key held at this moment, because Identify below may switch to another. Each packet
    // is scrambled again later with the key that was found.
    if (scrambled)
        Descramble(data);
    qint32 word = 0;
    qint32 freeBytes = 0;
    if (!connection || !Identify() || !ReadMachineStatus(word) || isRunning(word)
        || !readMemoryValue(0x0407, freeBytes))
        return TransferFailed;
    // Too little memory is a question and not an error, since a file about to be overwritten frees
    // its own space. Sizes are shown in units of 1024 bytes, so 2048 reads as 2.0.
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
    // The limit counts the two header bytes, so the payload is two bytes smaller: 1398 for a
    // stored file, 995 for a job streamed over a wired link.
    const int limit = storing ? 1400 : boardType == 7 ? 1012 : wired ? 997 : 1002;
    // Streaming sends whole commands only; a stored file may be cut anywhere.
    QVector<int> commandStarts;
    for (int i = 0; i < data.size(); ++i) {
        // A command begins with a byte of 0x80 or more and its parameters stay below that, so the
        // high bit marks each place where a stream may be cut. A stored file of 3000 bytes is cut
        // at 0, 1398 and 2796 instead.
        const bool boundary = storing ? i % (limit - 2) == 0 : (uint8_t(data.at(i)) & 0x80) != 0;
        if (i == 0 || boundary)
            commandStarts.append(i);
    }
    // The end of the data closes the list, so the length of each piece is the next entry minus its
    // own.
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
    // The callback sends one packet from offset sent and returns the bytes it covered, or 0 on
    // failure. It keeps its place in next, which must stay in step with sent, so the calls have to
    // come in order and without repeats.
    const bool sentAll = transfer.Send(data.size(), 16, [&](int sent) {
        int end = commandStarts[next + 1];
        // Adds whole commands while they fit. With starts 0, 400, 900, 1500 and room for 995
        // bytes, the first packet ends at 900, since 1500 would be too far; next then points at
        // 900 for the following call.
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
            // At least 1 ms, so packets written within the same millisecond do not divide by zero.
            // Eight packets of 1000 bytes in 10 ms make 800 bytes per ms, which is above the
            // network pace of 600 and adds a 5 ms pause.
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
    // The controller chose the place of the new file, so its index is looked up by name. FindFile
    // succeeds with index -1 when the name is not there, and RunFileByIndex then refuses it.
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
    if (!dspAskTargetName(question, jobTargetName, jobProjectPath, overwrite, name))
        return TransferDeclined;
    storedJobName = name;
    if (overwrite && profile)
        profile->SetBool("overwriteFileByDefault", true);

    int index = -1;
    const bool looked = FindFile(name, index);
    progress.CloseProgress();
    // A failed look-up differs from a name that was not found: the first ends the upload, the
    // second leaves index at -1 and means a new file.
    if (!looked || !Start())
        return TransferFailed;
    if (index < 0) {
        // The limit concerns new names only; overwriting removes one file before it adds one.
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
        // The index counts from 0 but the controller's file numbers count from 1, hence the added
        // one. The number is sent twice, as DeleteFileByIndex does.
        if (!sendFileCommand(0xE8, 0x00, index + 1, index + 1))
            return TransferFailed;
        bool back = false;
        // The controller may not answer while it removes the file. Up to eight tries with a pause
        // of 250 ms before each give it at least two seconds, and the new file is announced only
        // after it answers.
        for (int attempt = 1; attempt <= 8 && !back; ++attempt) {
            QThread::msleep(250);
            back = Identify();
            qCDebug(lcDsp) << "Waiting for delete, attempt" << attempt << back;
        }
        if (!back)
            return TransferFailed;
    }
    // Two commands in one packet, the second carrying the name with a terminating zero. The data
    // packets must follow this directly, as it opens the file they belong to.
    QByteArray payload("\xE8\x02\xE7\x01", 4);
    payload.append(name);
    payload.append('\0');
    return sendPayload(payload) ? TransferDone : TransferFailed;
}

// Adds the closing packet and the user messages to TransferJob. A declined upload posts the
// message line but shows no error box and plays no sound, and it is returned as declined so that
// the caller can tell it from a failure.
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
    // Without runAfter the file is still open on the controller and has to be closed here; if the
    // closing packet fails, the upload counts as failed. With runAfter, TransferJob has closed and
    // started it already.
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

// A negative repeatNumber leaves the second number out. Zero is a real value and is sent, which
// DeleteAllFiles depends on.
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

// File commands need an idle controller. When the key is not known, the full Start runs first, so
// the profile and bed size are loaded as well.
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

// The result tells whether the search could be carried out; whether the file exists is told by
// index, which stays -1 if it does not. Of several files with the same name the first one wins.
// Callers close the progress themselves, because the early returns, a match included, leave it
// open.
bool Protocol_Ruida::FindFile(const QByteArray &name, int &index)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    progress.OpenProgress(10000, ruidaText("Looking for file..."));
    index = -1;
    if (!readyForFiles())
        return false;
    QByteArray reply;
    int count = 0;
    if (!SendReadMemory(kTestAddress) || !ReadReply(reply, 9) || !Start() || !readFileCount(count))
        return false;
    for (int n = 1; n <= count; ++n) {
        QByteArray stored;
        if (!readFileName(n, stored))
            return false;
        // The stored name arrives with its terminating zero, which readFileName guarantees, while
        // the name searched for has none.
        stored.chop(1);
        if (stored == name) {
            index = n - 1;
            return true;
        }
        // Progress runs to 10000: file 3 of 12 gives 2500.
        progress.SetProgress(int(qint64(n) * 10000 / count), QString());
    }
    progress.CloseProgress();
    return true;
}

bool Protocol_Ruida::readFileCount(int &count)
{
    qint32 value = 0;
    if (!readRegister(0x0405, value))
        return false;
    // A count the controller cannot hold is garbage, not a reason for millions of reads.
    if (value < 0 || value > kMaxFiles) {
        qCWarning(lcDsp) << "Ruida file count out of range:" << value;
        return false;
    }
    count = value;
    return true;
}

bool Protocol_Ruida::readFileName(int number, QByteArray &name)
{
    QByteArray reply;
    if (!sendFileCommand(0xE8, 0x01, number) || !ReadReplyToZero(reply))
        return false;
    // The answer repeats the command; another one is a stale answer, not this file's name.
    QByteArray echo("\xE8\x01", 2);
    dspAppendNumber14(echo, number);
    if (!reply.startsWith(echo) || !reply.endsWith('\0') || reply.size() - 4 > kMaxNameBytes)
        return false;
    // Drops the two command bytes and the two bytes of file number, but keeps the terminating
    // zero, which also counts towards kMaxNameBytes.
    name = reply.mid(4);
    return true;
}

// Entries are appended one by one and the list is not cleared first, so after a failure it still
// holds the files read up to then. The progress stays open on that path and is closed by
// ListFiles.
bool Protocol_Ruida::ReadFileList(QVector<FileEntry> &list, bool withTimes)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    progress.OpenProgress(10000, ruidaText("Getting file list..."));
    if (magicUnknown && !Start())
        return false;
    int count = 0;
    if (!Identify() || !readFileCount(count))
        return false;
    for (int n = 1; n <= count; ++n) {
        progress.SetProgress(int(qint64(n) * 10000 / count), QString());
        QByteArray name;
        if (!readFileName(n, name))
            return false;
        QByteArray info;
        if (withTimes) {
            qint32 ms = 0;
            // The run times lie in consecutive registers by file number, so file 3 is read from
            // 0x0713.
            if (!readRegister(quint16(0x0710 + n), ms))
                return false;
            info = dspRunTimeText(ms);
        }
        list.append({name, info});
    }
    progress.CloseProgress();
    return true;
}

bool Protocol_Ruida::ListFiles(QVector<FileEntry> &files, bool withTimes)
{
    const bool ok = ReadFileList(files, withTimes);
    progress.CloseProgress();
    return ok;
}

// Common path of the commands that take a name: look it up, close the progress, then pass the
// index on. byIndex is not called when the search failed or found nothing, and both cases return
// false.
bool Protocol_Ruida::byName(const QByteArray &name, const std::function<bool(int)> &byIndex)
{
    int index = -1;
    const bool found = FindFile(name, index);
    progress.CloseProgress();
    return found && index >= 0 && byIndex(index);
}

bool Protocol_Ruida::RunFileByName(const QByteArray &name)
{
    return byName(name, [this](int i) { return RunFileByIndex(i); });
}

// Asks the controller to work out the run time and returns once the command is sent; the time
// itself is not read here, but by ReadFileList from the time registers.
bool Protocol_Ruida::CalcFileTimeByIndex(int index)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (index < 0 || !readyForFiles())
        return false;
    return sendFileCommand(0xE8, 0x04, index + 1);
}

bool Protocol_Ruida::CalcFileTimeByName(const QByteArray &name)
{
    return byName(name, [this](int i) { return CalcFileTimeByIndex(i); });
}

bool Protocol_Ruida::DeleteFileByIndex(int index)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // The index is checked first: index -1 would be sent as number 0, which is what DeleteAllFiles
    // sends to remove everything.
    if (index < 0 || !readyForFiles() || !sendFileCommand(0xE8, 0x00, index + 1, index + 1))
        return false;
    // The controller answers again once it has removed the file.
    QElapsedTimer clock;
    clock.start();
    progress.OpenProgress(1000, ruidaText("Waiting for file deletion..."), true);
    bool answered = false;
    bool cancelled = false;
    while (!answered && !cancelled && connection->IsOpen() && clock.elapsed() < deleteWaitMs) {
        progress.SetProgress(500, QString());
        QThread::msleep(250);
        progress.SetProgress(501, QString());
        QByteArray reply;
        answered = SendReadMemory(kTestAddress) && ReadReply(reply, 9);
        // An answer wins over a cancel that arrives in the same round. A cancelled wait returns
        // false without the error message, because the user already knows that it was not
        // confirmed.
        cancelled = !answered && (progress.wasCancelled() || !progress.isOpen());
    }
    progress.CloseProgress();
    if (!answered && !cancelled) {
        // Quiet for a minute or gone: the file may still be there.
        PostMessage(ruidaText("The controller did not confirm the file deletion"),
                    ProtocolMsgCallback::MsgError);
    }
    return answered;
}

bool Protocol_Ruida::DeleteFileByName(const QByteArray &name)
{
    return byName(name, [this](int i) { return DeleteFileByIndex(i); });
}

// Number 0 in both places stands for all files; a single file always has a number of at least 1.
// It returns after the command without waiting for the files to be gone.
bool Protocol_Ruida::DeleteAllFiles()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return readyForFiles() && sendFileCommand(0xE8, 0x00, 0, 0);
}

bool Protocol_Ruida::DownloadFileByName(const QByteArray &name, QByteArray &data)
{
    // No controller gives its files back; the name is still looked up as the others are.
    return byName(name, [this, &data](int i) { return DownloadFileByIndex(i, data); });
}

// Returns the size that the last Start read, in mm, without using the link. Before a successful
// Start these are just the initial field values, and the result is true even then.
bool Protocol_Ruida::ReadBedSize(float &width, float &height)
{
    width = xRange;
    height = yRange;
    return true;
}

QString Protocol_Ruida::ControllerModelName()
{
    return modelName;
}

// Goes by controllerModel, which identifyBoard overwrites with the board it finds, so a model
// chosen earlier holds only until the controller answers.
bool Protocol_Ruida::HasHighLowAir()
{
    return controllerModel == 6 || controllerModel == 7;
}

bool Protocol_Ruida::WarnsOfThinMaterial()
{
    constexpr int cloudBoard = 14; // RDC6640_Y-Cloud in the board table
    return boardType == cloudBoard;
}
