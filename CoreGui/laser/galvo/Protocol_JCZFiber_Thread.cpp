/*
 * Drives a JCZ galvo board from a thread of its own. run steps through states: 0 connects, 1
 * identifies the board and sends its parameters, 3 idles, 4 streams a job. The list methods turn
 * moves, speeds and powers into commands that fill currentPacket and then packetQueue under
 * queueMutex; the loop sends those packets as the board reports ready. Requests reach the loop
 * through request, one code at a time. List methods read the settings copy gui, the loop reads
 * cfg. A failed transfer sets errorFlag, which silences further traffic until run closes the
 * connection.
 */
#include "Protocol_JCZFiber_Thread.h"

#include "Connection.h"
#include "Connection_LibUSB.h"
#include "DebugLog.h"
#include "JczFirmwareImage.h"
#include "SystemPower.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

// The negated comparison sends NaN to the lower limit, because a comparison with NaN is false.
// Both limits are tested before the cast, so a double too large for an int is not converted. The
// cast truncates; callers round first where they want the nearest value.
int clampInt(double v, int lo, int hi)
{
    if (!(v >= lo))
        return lo;
    if (v > hi)
        return hi;
    return int(v);
}

// Every list parameter is an unsigned 16-bit word: a value past it is held at the edge, never
// wrapped (a Q period of 200000 ticks would otherwise go out as 3392, a 5.9 kHz pulse train).
int listWord(int v)
{
    return std::min(std::max(v, 0), 0xFFFF);
}

// A power in percent held to 0..100; anything not a number is no power.
double heldPercent(float value)
{
    if (!(value > 0.0f))
        return 0.0;
    return std::min(double(value), 100.0);
}

// A centred coordinate as the board takes it: rounded, clamped, 0x8000 at the centre.
int boardCoordinate(double v)
{
    // The limits leave room for the 0x8000 that callers add: the result runs from 1 to 0xFFFF and
    // cannot wrap to the opposite edge of the field.
    return clampInt(std::round(v), -32767, 32767);
}

// Replies carry their words low byte first. The caller must have checked that offset + 1 lies
// inside the reply.
quint16 word(const QByteArray &reply, int offset)
{
    return quint16(quint8(reply[offset]) | quint8(reply[offset + 1]) << 8);
}

// The reference time of a freshly started timer serves as a time stamp, so a job's start can be
// kept as a plain number and subtracted later.
qint64 monotonicNowMs()
{
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

void logLine(const QString &text)
{
    if (DebugLogging())
        qDebug().noquote() << text;
}

} // namespace

// Factor from mm/s to the board's speed word. With a field of 100 and a scale of 1 it is about
// 0.8375, so 1000 mm/s becomes 838 after rounding. A field size of zero or less counts as 100,
// which also avoids a division by zero.
double JczThreadSettings::speedFactor() const
{
    const double s = galvo1IsX ? galvo1Scale : galvo2Scale;
    const double field = fieldSize > 0 ? fieldSize : 100.0;
    return 65535.0 / field * 1.278 * s / 1000.0;
}

Protocol_JCZFiber_Thread::Protocol_JCZFiber_Thread(Connection *connection, QObject *parent)
    : QThread(parent), connection(connection)
{
    resetJob();
}

Protocol_JCZFiber_Thread::~Protocol_JCZFiber_Thread()
{
    // run uses this object's members, so it must have returned before they are destroyed. The flag
    // ends its loop, and wait has no time limit: destruction lasts until the current pass and the
    // shutdown sequence are through.
    stopFlag = true;
    wait();
}

void Protocol_JCZFiber_Thread::applySettings(const JczThreadSettings &s)
{
    // The settings live in three copies: gui for the list methods, shared as the handover under
    // the mutex, and cfg for the loop. cfg is written here only while the thread is not running,
    // because the loop reads it without a lock.
    gui = s;
    markDetector.setPulseMode(s.startMarkPulseMode);
    redLightAlwaysRequested = s.redLightAlways;
    QMutexLocker lock(&settingsMutex);
    shared = s;
    if (!isRunning())
        cfg = s;
    // Set while the mutex is still held, after shared is complete, so takeSettings copies a
    // finished set.
    settingsChanged = true;
}

void Protocol_JCZFiber_Thread::takeSettings()
{
    // The flag is tested without the lock to keep the usual pass cheap. It is cleared under the
    // lock, so a change that arrives after the copy sets it again and is picked up next time.
    if (!settingsChanged)
        return;
    QMutexLocker lock(&settingsMutex);
    cfg = shared;
    settingsChanged = false;
}

Connection_LibUSB *Protocol_JCZFiber_Thread::usb() const
{
    // Null when the connection is of another kind; callers then skip the steps that need USB.
    return qobject_cast<Connection_LibUSB *>(connection);
}

void Protocol_JCZFiber_Thread::say(const char *context, const char *text)
{
    if (message)
        message(QCoreApplication::translate(context, text), 0);
}

// ---- wire format ----

void Protocol_JCZFiber_Thread::appendCommand(QByteArray &to, int opcode, int p1, int p2, int p3, int p4, int p5)
{
    // A command is twelve bytes, six words with the low byte first: opcode 0x8004 with 800 as
    // first parameter starts 04 80 20 03. Bits above the sixteenth are dropped without notice, so
    // values must be brought into range before they get here.
    const int values[6] = {opcode, p1, p2, p3, p4, p5};
    for (int v : values) {
        to.append(char(v & 0xFF));
        to.append(char((v >> 8) & 0xFF));
    }
}

QByteArray Protocol_JCZFiber_Thread::command(int opcode, int p1, int p2, int p3, int p4, int p5)
{
    QByteArray bytes;
    appendCommand(bytes, opcode, p1, p2, p3, p4, p5);
    return bytes;
}

void Protocol_JCZFiber_Thread::sendCommand(int opcode, int p1, int p2, int p3, int p4, int p5)
{
    // After an error nothing more is sent, so a sequence of calls runs through quickly to the end
    // and run can then close the connection.
    if (errorFlag || !connection)
        return;
    const QByteArray bytes = command(opcode, p1, p2, p3, p4, p5);
    QMutexLocker lock(&ioMutex);
    // A short write is tried once more with the whole command; a second short one counts as a lost
    // link.
    if (connection->Write(bytes) >= CommandBytes)
        return;
    if (connection->Write(bytes) < CommandBytes)
        errorFlag = true;
}

void Protocol_JCZFiber_Thread::readReply(QByteArray &buffer, int count)
{
    buffer.clear();
    if (errorFlag || !connection)
        return;
    QMutexLocker lock(&ioMutex);
    // Chunks are joined until at least count bytes are there, so the buffer can end up longer than
    // asked. A closed connection ends the loop with a short buffer and no error flag; callers
    // therefore check the size.
    while (connection->IsOpen() && buffer.size() < count) {
        QByteArray chunk;
        if (!connection->Read(chunk) || chunk.isEmpty()) {
            errorFlag = true;
            return;
        }
        buffer.append(chunk);
    }
}

bool Protocol_JCZFiber_Thread::sendQuery(QByteArray &reply, int opcode, int p1, int p2, int p3, int p4, int p5)
{
    reply.clear();
    if (errorFlag)
        return false;
    // Held over both the write and the read, so that no command from another thread slips in
    // between and takes this reply. sendCommand and readReply lock the same mutex again, so it has
    // to be a recursive one.
    QMutexLocker lock(&ioMutex);
    sendCommand(opcode, p1, p2, p3, p4, p5);
    readReply(reply, 8);
    // Each answered query also refreshes ready, paused, busy and the axis state, which is why many
    // calls ignore the reply itself.
    if (reply.size() >= 7)
        parseStatus(reply);
    return reply.size() >= 8;
}

bool Protocol_JCZFiber_Thread::sendQuery(int opcode, int p1, int p2, int p3, int p4, int p5)
{
    QByteArray reply;
    return sendQuery(reply, opcode, p1, p2, p3, p4, p5);
}

void Protocol_JCZFiber_Thread::parseStatus(const QByteArray &reply)
{
    if (reply.size() < 7)
        return;
    // Byte 6 holds the state flags: 0x24, for example, means ready and busy at once, with no pause
    // and no axis moving.
    const quint8 s = quint8(reply[6]);
    ready = (s & 0x20) != 0;
    paused = (s & 0x08) != 0;
    busy = (s & 0x04) != 0;
    const bool moving = (s & 0x40) != 0;
    if (moving != axisMoving) {
        axisMoving = moving;
        // Only the change from moving to standing ends an axis move. A reply that merely shows the
        // axis standing may come from before the move began.
        if (!moving) {
            axisMoveOpen = false;
            idleAcknowledged = true;
        }
    }
}

bool Protocol_JCZFiber_Thread::decodePosition(const QByteArray &reply, int &x, int &y)
{
    if (reply.size() < 8)
        return false;
    // The words are kept as the board sends them, with 0x8000 at the centre; terminateJob
    // subtracts that to get a centred position.
    x = word(reply, 2);
    y = word(reply, 4);
    return true;
}

bool Protocol_JCZFiber_Thread::readPosition(int &x, int &y)
{
    QByteArray reply;
    return sendQuery(reply, 0x000C) && decodePosition(reply, x, y);
}

bool Protocol_JCZFiber_Thread::decodeAxisPosition(const QByteArray &reply, int &position)
{
    if (reply.size() < 8)
        return false;
    // Sign and magnitude, not two's complement: bytes 2 to 4 hold the size, low byte first, and
    // the top bit of byte 5 the sign. 10 27 00 80 reads as -10000.
    const int magnitude = quint8(reply[2]) | quint8(reply[3]) << 8 | quint8(reply[4]) << 16;
    position = (quint8(reply[5]) & 0x80) ? -magnitude : magnitude;
    return true;
}

bool Protocol_JCZFiber_Thread::readAxisPosition(int &position)
{
    QByteArray reply;
    return sendQuery(reply, 0x002A) && decodeAxisPosition(reply, position);
}

void Protocol_JCZFiber_Thread::readInputs()
{
    QByteArray reply;
    // A failed query leaves a short reply, which parseInputs ignores, so the detectors and
    // inputWord keep their last state.
    sendQuery(reply, 0x0025);
    parseInputs(reply);
}

void Protocol_JCZFiber_Thread::parseInputs(const QByteArray &reply)
{
    if (reply.size() < 7)
        return;
    parseStatus(reply);
    // The word is inverted before use: 0xFFFE from the board becomes 0x0001, so bit 0 counts as
    // high. on then compares a bit with the level configured as active.
    const quint16 in = quint16(~word(reply, 2));
    const auto on = [in](int bit, bool high) { return (((in >> bit) & 1) != 0) == high; };
    if (cfg.startFrameBit >= 0 && !busy)
        frameDetector.update(on(cfg.startFrameBit, cfg.startFrameHigh));
    // The mark input is followed even while the board is busy, provided the current job is not a
    // mark, so it can be noticed during a red light job. The frame input waits until the board is
    // free.
    if (cfg.startMarkBit >= 0 && (!busy || !markJob))
        markDetector.update(on(cfg.startMarkBit, cfg.startMarkHigh));
    if (cfg.stopMarkBit >= 0)
        stopDetector.update(on(cfg.stopMarkBit, cfg.stopMarkHigh));
    if (cfg.doorBit >= 0)
        doorDetector.update(on(cfg.doorBit, cfg.doorHigh));
    inputWord = in;
    if (DebugLogging())
        qDebug().noquote() << QStringLiteral("In: %1 %2").arg(in, 4, 16, QLatin1Char('0')).arg(in, 16, 2, QLatin1Char('0'));
}

// ---- list commands ----

void Protocol_JCZFiber_Thread::addListCommand(int opcode, int p1, int p2, int p3, int p4, int p5)
{
    bool full;
    {
        QMutexLocker lock(&queueMutex);
        appendCommand(currentPacket, opcode, listWord(p1), listWord(p2), listWord(p3), listWord(p4),
                      listWord(p5));
        // Noted under the lock but acted on after it is released, because queuePacket takes
        // queueMutex itself.
        full = currentPacket.size() >= PacketBytes;
    }
    if (full)
        queuePacket(false);
}

void Protocol_JCZFiber_Thread::queuePacket(bool last)
{
    QMutexLocker lock(&queueMutex);
    if (request == StopJob) {
        // A stopping job keeps nothing: the packet is dropped rather than left to grow.
        currentPacket.clear();
        return;
    }
    // The last flag travels with the packet and tells sendNextPacket to finish the job once this
    // one is sent.
    packetQueue.append({currentPacket, last});
    currentPacket.clear();
    // Counts what was queued since resetJob and is not lowered when a packet is sent, so
    // pendingBytes gives the size of the whole job so far, while queuedPackets gives what still
    // waits.
    ++queuedCount;
}

void Protocol_JCZFiber_Thread::padAndQueueLast()
{
    {
        QMutexLocker lock(&queueMutex);
        // Filler commands bring the packet to full length. An empty one becomes a packet of
        // nothing but filler, so there is still a packet to carry the last flag when the job ended
        // exactly on a packet boundary.
        while (currentPacket.size() < PacketBytes)
            appendCommand(currentPacket, 0x8002);
    }
    queuePacket(true);
}

int Protocol_JCZFiber_Thread::queuedPackets()
{
    QMutexLocker lock(&queueMutex);
    return packetQueue.size();
}

qint64 Protocol_JCZFiber_Thread::pendingBytes()
{
    QMutexLocker lock(&queueMutex);
    return qint64(queuedCount) * PacketBytes + currentPacket.size();
}

void Protocol_JCZFiber_Thread::listDelay(int microseconds)
{
    // The board counts this delay in steps of 10 µs, and a word cannot hold a long one, so it is
    // split: 1,500,000 µs is 150000 steps, sent as 65000, 65000 and 20000. Less than 10 µs adds
    // nothing.
    int n = microseconds / 10;
    while (n > 0) {
        const int chunk = std::min(n, 65000);
        addListCommand(0x8004, chunk);
        n -= chunk;
    }
}

void Protocol_JCZFiber_Thread::listSpeed(int opcode, int &cache, float mmPerS)
{
    // The slowest word the board takes is 1: a zero or negative speed would hold the beam still.
    const int v = clampInt(std::round(double(mmPerS) * gui.speedFactor()), 1, 0xFFFF);
    // A speed goes into the list only when its word differs from the last one sent. resetJob puts
    // a marker in the cache so that the next job states its speed anew.
    if (v != cache) {
        cache = v;
        addListCommand(opcode, v);
    }
}

void Protocol_JCZFiber_Thread::listJumpSpeed(float mmPerS)
{
    listSpeed(0x8006, cacheJumpSpeed, mmPerS);
}

void Protocol_JCZFiber_Thread::listMarkSpeed(float mmPerS)
{
    listSpeed(0x800C, cacheMarkSpeed, mmPerS);
}

void Protocol_JCZFiber_Thread::listPower(float value)
{
    // These laser types take power as a word from 0 to 4095: 20 percent becomes 819. The others
    // below express it as a pulse width.
    if (gui.laserType == 1 || gui.laserType == 3) {
        const int v = int(std::round(heldPercent(value) * 40.95));
        if (v != cachePower) {
            cachePower = v;
            addListCommand(0x8012, v);
        }
        return;
    }
    int v;
    // The pulse width depends on the Q period, so that has to be set in the job before the power.
    // Without it the period counts as zero, and the width drops to 0 for type 0 or to 1 for type
    // 2.
    const double period = cacheQPeriodNs == CacheMarker ? 0.0 : double(cacheQPeriodNs);
    if (gui.laserType == 0) {
        // Percent of the period in steps of 50 ns: a period of 20000 ns at 50 percent is 10000 ns,
        // sent as 200.
        v = clampInt(std::round(period * heldPercent(value) / 100.0 / 50.0), 0, 0xFFFF);
    } else if (gui.laserType == 2) {
        // Here value is a pulse width in µs and not a percentage. It is held between the two
        // configured limits and then to the period, which wins over the minimum: 10 µs is sent as
        // 200 steps of 50 ns.
        const double w = std::min({std::max(double(value), double(gui.uvMinPulse)), double(gui.uvMaxPulse),
                                   period / 1000.0});
        v = clampInt(std::round(w * 20.0), 1, 0xFFFF);
    } else {
        return;
    }
    if (v != cachePulseWidth) {
        cachePulseWidth = v;
        addListCommand(0x800B, v);
    }
}

void Protocol_JCZFiber_Thread::setJumpDelayParams(int minUs, int maxUs, float limitMm)
{
    jumpDelayMin = minUs;
    jumpDelayMax = maxUs;
    jumpDelayLimit = limitMm;
}

void Protocol_JCZFiber_Thread::listJumpTo(QPointF p, bool withJumpDelay)
{
    const int x = boardCoordinate(p.x());
    const int y = boardCoordinate(p.y());
    const double length = std::hypot(x - lastPos.x(), y - lastPos.y());
    const int lengthParam = int(std::min(std::trunc(length), double(0xFFFF)));
    const int xw = (x + 0x8000) & 0xFFFF;
    const int yw = (y + 0x8000) & 0xFFFF;
    // A jump to where the beam already stands is left out. After resetJob the last words hold the
    // marker, so the first jump of a job is sent even when it goes to the centre.
    if (xw == lastXWord && yw == lastYWord)
        return;
    if (withJumpDelay) {
        // Short jumps get a shorter delay, rising in a straight line from the minimum to the
        // maximum at the limit. With 100 and 500 µs and a limit of 10 mm, a 5 mm jump gets 300 µs,
        // sent as 30. Without a limit the maximum applies.
        int delay = jumpDelayMax;
        const double unitsPerMm = 65535.0 / (gui.fieldSize > 0 ? gui.fieldSize : 100.0);
        const double mm = length / unitsPerMm;
        if (jumpDelayLimit > 0 && mm < jumpDelayLimit)
            delay = int(std::lround(jumpDelayMin + (jumpDelayMax - jumpDelayMin) * mm / jumpDelayLimit));
        const int units = listWord(delay / 10);
        // The delay has to stand in the list ahead of the jump it belongs to.
        if (units != cacheJumpDelay) {
            cacheJumpDelay = units;
            addListCommand(0x800D, units);
        }
    }
    addListCommand(0x8001, xw, yw, 0, lengthParam, 0);
    lastDirection = 0.0;
    // Equal positions tell listMarkTo that no mark leads up to this point, so the first mark after
    // a jump has no corner.
    lastPos = prevPos = QPointF(x, y);
    lastXWord = xw;
    lastYWord = yw;
}

void Protocol_JCZFiber_Thread::listMarkTo(QPointF p)
{
    const int x = boardCoordinate(p.x());
    const int y = boardCoordinate(p.y());
    // A mark that ends where it starts would burn a spot there for its delays.
    if (((x + 0x8000) & 0xFFFF) == lastXWord && ((y + 0x8000) & 0xFFFF) == lastYWord)
        return;
    const double length = std::hypot(x - lastPos.x(), y - lastPos.y());
    const double whole = std::trunc(length);
    const int lengthParam = whole > 0xFFFF ? 0xFFFF : int(whole);
    double direction = 0.0;
    double corner = 0.0;
    if (whole > 0) {
        // Measured from the new point back to the old one. That is the reverse of the travel
        // direction, but only differences between two such angles are used, so the half turn
        // cancels out.
        direction = std::atan2(lastPos.y() - y, lastPos.x() - x) * 180.0 / M_PI;
        if (prevPos != lastPos) {
            // Directions straddling ±180° are neighbours, not a reversal.
            double turn = std::fmod(direction - lastDirection, 360.0);
            // Brings the difference into -180 to 180: going from 170° to -170° gives -340, which
            // becomes a turn of 20.
            if (turn > 180.0)
                turn -= 360.0;
            else if (turn < -180.0)
                turn += 360.0;
            corner = std::min(90.0, std::fabs(turn));
        }
    }
    // The corner is sent as a fraction of a right angle: 45° gives 16384, and 90° or anything
    // sharper gives 0x8000. It is zero after a jump and for a mark shorter than one unit.
    const int cornerParam = std::min(int(corner * 32768.0 / 90.0), 0x8000);
    const int xw = (x + 0x8000) & 0xFFFF;
    const int yw = (y + 0x8000) & 0xFFFF;
    addListCommand(0x8005, xw, yw, cornerParam, lengthParam, 0);
    lastDirection = direction;
    prevPos = lastPos;
    lastPos = QPointF(x, y);
    lastXWord = xw;
    lastYWord = yw;
}

void Protocol_JCZFiber_Thread::listSignedDelay(int opcode, int &cache, int us)
{
    // The sign goes out in a word of its own: -5 is sent as 5 and 0x8000. The cache keeps the
    // signed value, so a change of sign alone is also sent.
    if (us != cache) {
        cache = us;
        addListCommand(opcode, std::min(std::abs(us), 0x7FFF), us < 0 ? 0x8000 : 0);
    }
}

void Protocol_JCZFiber_Thread::listLaserOnDelay(int us)
{
    listSignedDelay(0x8007, cacheLaserOn, us);
}

void Protocol_JCZFiber_Thread::listLaserOffDelay(int us)
{
    listSignedDelay(0x8008, cacheLaserOff, us);
}

void Protocol_JCZFiber_Thread::listPolygonDelay(int us)
{
    // In steps of 10 µs like the other delays, so a change of less than one step may send nothing.
    const int units = listWord(us / 10);
    if (units != cachePolygon) {
        cachePolygon = units;
        addListCommand(0x800F, units);
    }
}

void Protocol_JCZFiber_Thread::resetJob()
{
    {
        QMutexLocker lock(&queueMutex);
        packetQueue.clear();
        currentPacket.clear();
    }
    // Everything that list commands are compared with or measured from is forgotten here. If a
    // cache kept its value, the next job would leave out a setting that it takes to be in force.
    lastPos = prevPos = QPointF();
    lastDirection = 0.0;
    queuedCount = 0;
    sentCount = 0;
    cacheJumpSpeed = cacheMarkSpeed = cachePower = cachePulseWidth = cacheLaserOn = cacheLaserOff = cachePolygon =
        cacheJumpDelay = cacheQPeriod = cacheQPeriodNs = CacheMarker;
    lastXWord = lastYWord = CacheMarker;
}

void Protocol_JCZFiber_Thread::setLastPosition(QPointF p)
{
    // Lengths and directions are now measured from p. The last sent words stay as they are, so a
    // first move to p itself is not taken for a duplicate on account of this call.
    lastPos = prevPos = p;
}

void Protocol_JCZFiber_Thread::postRequest(int code)
{
    // One request can wait at a time; a further one is dropped until the loop has taken it. The
    // exchange below keeps that rule when two callers get past this test together.
    if (request != NoRequest)
        return;
    // Cleared before the request becomes visible, since otherwise a quick acknowledgement from the
    // loop could be wiped out again.
    idleAcknowledged = false;
    int expected = NoRequest;
    request.compare_exchange_strong(expected, code);
}

// ---- output signals ----

void Protocol_JCZFiber_Thread::setSignal(int bit, bool high, bool active)
{
    // A negative bit means the signal is not assigned. Otherwise only portWord changes, and the
    // board sees nothing until writePortWord, which lets several signals go out in one write.
    if (bit < 0 || bit > 15)
        return;
    const quint16 mask = quint16(1u << bit);
    if (active == high)
        portWord |= mask;
    else
        portWord &= quint16(~mask);
}

void Protocol_JCZFiber_Thread::setBusyOutput(bool active)
{
    if (cfg.busyBit < 0)
        return;
    setSignal(cfg.busyBit, cfg.busyHigh, active);
    writePortWord();
}

void Protocol_JCZFiber_Thread::setReadyOutput(bool active)
{
    if (cfg.readyBit < 0)
        return;
    setSignal(cfg.readyBit, cfg.readyHigh, active);
    writePortWord();
}

void Protocol_JCZFiber_Thread::setRedLightOutput(bool requestOn)
{
    if (cfg.redLightBit < 0)
        return;
    // The always-on setting wins over a request to switch off.
    setSignal(cfg.redLightBit, cfg.redLightHigh, cfg.redLightAlways || requestOn);
    writePortWord();
}

void Protocol_JCZFiber_Thread::pulseDoneOutput()
{
    if (cfg.doneBit < 0)
        return;
    setSignal(cfg.doneBit, cfg.doneHigh, true);
    writePortWord();
    // The loop's own thread sleeps here, so no status or input is read while the pulse lasts.
    if (cfg.doneMarkDurationMs > 0)
        msleep(unsigned(cfg.doneMarkDurationMs));
    setSignal(cfg.doneBit, cfg.doneHigh, false);
    writePortWord();
}

void Protocol_JCZFiber_Thread::sendTickle(bool enable)
{
    // The period is 10000 divided by the frequency in kHz: 5 kHz gives 2000, and no frequency
    // gives the longest period. A pulse of 1 becomes 1000 / 50 = 20.
    const int period = cfg.tickleFreqKHz > 0 ? clampInt(std::trunc(10000.0 / cfg.tickleFreqKHz), 1, 0x7FFF) : 0x7FFF;
    sendQuery(0x001D, period, int(std::trunc(double(cfg.ticklePulse) * 1000.0)) / 50, enable ? 1 : 0);
}

void Protocol_JCZFiber_Thread::goToRest()
{
    sendQuery(0x000D, boardCoordinate(cfg.restPosition.x()) + 0x8000, boardCoordinate(cfg.restPosition.y()) + 0x8000);
}

// ---- start-up and shut-down ----

bool Protocol_JCZFiber_Thread::fiberCheck() const
{
    return cfg.laserType == 1 && cfg.fiberType >= 1 && cfg.fiberType <= 3;
}

void Protocol_JCZFiber_Thread::lmc2Reads(int passes)
{
    for (int pass = 0; pass < passes; ++pass) {
        // Two passes of 56 reads, then passes of 8. The words are only logged, but each reply has
        // to be fetched, or it would be taken as the answer to the next command.
        const int count = pass < 2 ? 56 : 8;
        QStringList words;
        for (int index = 0; index < count; ++index) {
            sendCommand(0x0069, index);
            QByteArray reply;
            readReply(reply, 8);
            if (reply.size() >= 4)
                words.append(QStringLiteral("%1%2").arg(quint8(reply[3]), 2, 16, QLatin1Char('0'))
                                 .arg(quint8(reply[2]), 2, 16, QLatin1Char('0')));
        }
        logLine(words.join(QLatin1Char(' ')));
    }
}

void Protocol_JCZFiber_Thread::kindSequence()
{
    // boardKind must be set before this runs, because it picks both the sequence here and the
    // parameters that sendKindParams sends at the end.
    const int kind = boardKind;
    const auto identify = [this] {
        sendQuery(0x0009);
        queryStatus();
        sendQuery(0x0009);
    };
    if (kind == 1 || kind == 2) {
        logLine(QStringLiteral("Running startup sequence (LMC2_Lite)"));
        lmc2Reads(4);
        if (kind == 2) {
            sendQuery(0x0003);
            queryStatus();
            sendQuery(0x0009);
            if (fiberCheck())
                sendQuery(0x0034);
            sendQuery(0x0066);
            sendQuery(0x0066);
            for (int index = 0; index < 8; ++index) {
                sendCommand(0x0069, index);
                QByteArray reply;
                readReply(reply, 8);
            }
            sendQuery(0x0003);
        } else {
            identify();
            if (fiberCheck())
                sendQuery(0x0034);
            sendQuery(0x0003);
        }
        if (!errorFlag)
            sendQuery(0x0040, 1);
    } else {
        const bool lmc4 = kind == 4 || kind == 5;
        logLine(kind == 5 ? QStringLiteral("Running startup sequence (LMC4_Digi)")
                : lmc4    ? QStringLiteral("Running startup sequence (LMC4)")
                          : QStringLiteral("Running startup sequence (USB_Lite)"));
        for (int round = 0; round < 2; ++round) {
            identify();
            // Only for fibre types 1 to 3 on laser type 1, and not on kind 5.
            if (fiberCheck() && kind != 5)
                sendQuery(0x0034);
        }
        sendQuery(0x0003);
    }
    sendKindParams();
}

int Protocol_JCZFiber_Thread::signatureKind(const QByteArray &identity, const QByteArray &signature)
{
    // Minus one means that no complete answer came, which is different from zero, an answer with
    // an unknown signature: the first is tried again, the second can be worked with.
    if (signature.size() < 8)
        return -1;
    const quint8 b2 = quint8(signature[2]);
    const quint8 b3 = quint8(signature[3]);
    if (b2 == 0x08 && b3 == 0x84)
        return 1;
    if (b2 == 0x20 && b3 == 0x8C)
        return 2;
    if ((b2 == 0x21 || b2 == 0x02) && b3 == 0x84)
        return 3;
    if (b2 == 0x01 && b3 == 0x23)
        return 6;
    // Kinds 4 and 5 share this signature; only byte 4 of the identity reply tells them apart.
    if (b2 == 0x02 && b3 == 0x4C)
        return identity.size() > 4 && quint8(identity[4]) == 0x0C ? 5 : 4;
    if (b2 == 0x02 && b3 == 0x23)
        return 4;
    return 0;
}

bool Protocol_JCZFiber_Thread::runStartupSequence()
{
    takeSettings();
    logLine(QStringLiteral("Running startup sequence"));
    QByteArray identity, signature;
    sendQuery(identity, 0x0009);
    sendQuery(signature, 0x0007, 1);
    boardKind = 0;
    int kind = signatureKind(identity, signature);
    // The state stays at 1, so unless the link has failed run starts the whole sequence again on
    // its next pass.
    if (kind < 0)
        return false;
    bool announce = true;
    if (kind == 0) {
        if (!message)
            return false;
        message(QStringLiteral("Unrecognized board signature: ") + QString::fromLatin1(signature.toHex()), 0);
        // An unknown board is reported with its signature and then handled as kind 3, without the
        // message that names a found board.
        kind = 3;
        announce = false;
    }
    boardKind = kind;
    sendQuery(0x0009);
    kindSequence();
    // Idle is entered only after the parameters have been sent. The name table below relies on
    // kind being 1 to 6 by now.
    state = 3;
    if (announce) {
        static const char *const names[] = {"Found LMC2-Lite", "Found LMC2-Lite-Digital", "Found USB-Lite",
                                            "Found LMC4", "Found LMC4 Digital", "Found LMC-Dynamic"};
        if (kind == 5 && cfg.laserType == 1)
            say("jcz_fiber_thread", "Found LMC4 Digital - Wrong laser type chosen");
        else
            say("jcz_fiber_thread", names[kind - 1]);
    }
    return true;
}

void Protocol_JCZFiber_Thread::sendCorrectionTable()
{
    // Both tables must be complete; if either has another size, correction is switched off instead
    // of being sent in part.
    if (cfg.table1.size() == 4225 && cfg.table2.size() == 4225) {
        logLine(QStringLiteral("Sending correction table"));
        sendQuery(0x0015, 1);
        // The first entry carries 0 as its last parameter and the others 1. They go out as plain
        // commands, and no reply is read for them.
        for (int n = 0; n < 4225; ++n)
            sendCommand(0x0010, cfg.table1[n], cfg.table2[n], n == 0 ? 0 : 1);
    } else {
        logLine(QStringLiteral("Sending null correction table"));
        sendQuery(0x0015, 0);
    }
    sendQuery(0x0004);
    uploadPending = false;
    int expected = UploadParams;
    // Takes back an upload request, since it has just been met, but leaves any other request in
    // place for the loop.
    request.compare_exchange_strong(expected, NoRequest);
}

void Protocol_JCZFiber_Thread::sendSharedParams()
{
    logLine(QStringLiteral("Sending startup params (Shared)"));
    sendCorrectionTable();
    sendQuery(0x0016, 0);
    if (cfg.laserType == 0)
        sendQuery(0x001B, 0);
    else if (cfg.laserType >= 1 && cfg.laserType <= 3)
        sendQuery(0x001B, 1);
    sendQuery(0x0017, 1);
    sendQuery(0x001C, 1);
    sendTickle(cfg.tickleEnable);
    sendQuery(0x001A, 200);
    if ((cfg.pwmEnabled && cfg.laserType == 0) || cfg.laserType == 1 || cfg.laserType == 2) {
        // A period again: 80 kHz gives 125. No limit configured gives the longest period.
        const int p = cfg.maxFreqKHz > 0 ? clampInt(std::trunc(10000.0 / cfg.maxFreqKHz), 1, 0x7FFF) : 0x7FFF;
        sendQuery(0x001E, p);
        sendQuery(0x0006, p);
    }
    if (cfg.laserType == 3) {
        sendQuery(0x003C, clampInt(std::round(cfg.spiSimmer * 4095.0), 0, 4095), cfg.spiSimmer != 0.0f ? 1 : 0);
        sendQuery(0x0023, 0);
    }
    const int kind = boardKind;
    // The oscillator steps are left out for kinds 2 and 5. masterOscillatorOn records that it was
    // switched on, so terminateJob knows to switch it off.
    if ((kind == 1 || kind == 3 || kind == 4 || kind == 6) && cfg.laserType == 1) {
        if (cfg.fiberType == 1 || cfg.fiberType == 3) {
            sendQuery(0x002F, 1);
            sendQuery(0x0030, 0);
            masterOscillatorOn = true;
            sendQuery(0x0033, cfg.oscillatorOnDemand ? 0 : 1);
        } else {
            sendQuery(0x0033, 0);
        }
    }
    if (cfg.laserType == 2)
        sendQuery(0x0023, 0);
    if (kind == 2 || kind == 4 || kind == 5 || kind == 6)
        sendQuery(0x002E, 4091, 1, 409, 100);
    sendQuery(0x0032, 0, int(std::lround(16384.0 / (cfg.fieldSize > 0 ? cfg.fieldSize : 100.0))), 1000, 24);
}

void Protocol_JCZFiber_Thread::sendKindParams()
{
    // Fetches settings changed since the loop's last look, so that the upload carries the newest
    // ones.
    takeSettings();
    const int kind = boardKind;
    sendSharedParams();
    const bool lmc2 = kind == 1 || kind == 2;
    if (lmc2) {
        logLine(QStringLiteral("Sending startup params (LMC2_Lite)"));
        sendQuery(0x0021, 0);
        sendQuery(0x003A, 0);
        if (kind == 1) {
            sendQuery(0x0031, 4);
            sendQuery(0x0031, 1);
        }
        sendQuery(0x003A, 0);
    } else if (kind == 4 || kind == 5) {
        logLine(QStringLiteral("Sending startup params (LMC4)"));
        sendQuery(0x003A, 0);
        sendQuery(0x0022, 2047);
        sendQuery(0x003A, 0);
    } else {
        logLine(QStringLiteral("Sending startup params (USB_Lite)"));
        sendQuery(0x003A, 0);
        sendQuery(0x0021, 0);
        sendQuery(0x003A, 0);
        sendQuery(0x0022, 3275);
    }
    queryStatus();
    if (lmc2)
        readInputs();
    writePortWord();
    // Leaves the outputs as an idle machine shows them: ready, not busy, red light off unless it
    // is set to stay on. The beam then goes to the rest position.
    setReadyOutput(true);
    setBusyOutput(false);
    setRedLightOutput(false);
    queryStatus();
    goToRest();
    // Notes what the output now shows, so idlePass writes it again only after the setting has
    // changed.
    lastRedLightAlways = cfg.redLightAlways;
}

void Protocol_JCZFiber_Thread::writePacketBytes(const QByteArray &bytes)
{
    if (errorFlag || !connection)
        return;
    QMutexLocker lock(&ioMutex);
    if (connection->Write(bytes) < bytes.size())
        errorFlag = true;
}

QByteArray Protocol_JCZFiber_Thread::finalPacket(int jumpSpeed, int jumpDelay)
{
    QByteArray packet;
    appendCommand(packet, 0x8051);
    // A negative jump speed selects the shutdown form: an 800-step delay (8 ms), a fixed speed and
    // a length of 1. Otherwise the length is the distance from lastPos to the centre, so lastPos
    // must be up to date.
    if (jumpSpeed < 0)
        appendCommand(packet, 0x8004, 800);
    appendCommand(packet, 0x8006, jumpSpeed < 0 ? 664 : jumpSpeed);
    appendCommand(packet, 0x800D, jumpDelay);
    const int length = int(std::min(std::trunc(std::hypot(lastPos.x(), lastPos.y())), double(0xFFFF)));
    appendCommand(packet, 0x8001, 0x8000, 0x8000, 0, jumpSpeed < 0 ? 1 : length, 0);
    // Padded to the same length as the packets of a job.
    while (packet.size() < PacketBytes)
        appendCommand(packet, 0x8002);
    return packet;
}

void Protocol_JCZFiber_Thread::sendShutdownSequence()
{
    takeSettings();
    logLine(QStringLiteral("Sending shutdown sequence"));
    QElapsedTimer waited;
    waited.start();
    // Gives a running list time to finish, but not without limit, so that a board that stays busy
    // cannot hold up the program's exit. After an error the commands below send nothing.
    while (!errorFlag && connection && connection->IsOpen() && waited.elapsed() < shutdownWaitMs) {
        readInputs();
        queryStatus();
        if (!busy)
            break;
        msleep(1);
    }
    const QByteArray packet = finalPacket(-1, 15);
    sendQuery(0x0012);
    sendQuery(0x000C);
    sendQuery(0x000D, 0x8001, 0x8001);
    queryStatus();
    writePacketBytes(packet);
    sendQuery(0x0019, 1);
    sendQuery(0x0005);
    sendQuery(0x0016, 1);
    // The closing list has to run before the steps below switch the outputs and the oscillator
    // off.
    waitWhileBusy(shutdownWaitMs);
    const int kind = boardKind;
    if (kind == 1) {
        sendQuery(0x0021, 32);
        sendTickle(false);
        sendQuery(0x0033, 0);
        if (!errorFlag)
            sendQuery(0x0021, 0);
    } else if (kind >= 3 && kind <= 6) {
        sendQuery(0x0021, 0);
        sendTickle(false);
        sendQuery(0x0033, 0);
        if (!errorFlag)
            sendQuery(0x0022, 409);
    }
}

bool Protocol_JCZFiber_Thread::downloadFirmware()
{
    Connection_LibUSB *link = usb();
    if (!link)
        return false;
    const QString folder = cfg.firmwareFolder;
    JczFirmwareImage image;
    if (!image.load(QDir(folder).filePath(QLatin1String(JczFirmwareImage::FileName)))) {
        qWarning().noquote() << "JCZ USB firmware not usable:" << image.error;
        if (!firmwareMessageShown && message)
            message(QCoreApplication::translate("gcode_thread",
                                                "This board needs its USB firmware file jcz_usb_firmware.hex in %1")
                        .arg(QDir::toNativeSeparators(folder)),
                    0);
        // The reason is logged on each attempt, but the user is told once; connectPass also uses
        // this flag to slow its retries.
        firmwareMessageShown = true;
        return false;
    }
    say("gcode_thread", "Flashing card driver...");
    // The records are written between a 1 and a 0 to the same address: the controller is held in
    // reset while its memory is filled and starts the new code when released. Changing this order
    // would let it run half-loaded code.
    unsigned char reset = 0x01;
    link->ControlTransfer(0x40, 0xA0, 0xE600, 0, &reset, 1);
    for (JczFirmwareImage::Record &r : image.records)
        link->ControlTransfer(0x40, 0xA0, r.address, 0, reinterpret_cast<unsigned char *>(r.data.data()),
                              quint16(r.data.size()));
    reset = 0x00;
    link->ControlTransfer(0x40, 0xA0, 0xE600, 0, &reset, 1);
    return true;
}

// ---- jobs ----

qint64 Protocol_JCZFiber_Thread::jobElapsedMs() const
{
    return monotonicNowMs() - jobStartMs;
}

QString Protocol_JCZFiber_Thread::jobCompletedText(int seconds)
{
    // 125 seconds reads 2:05 and 3725 seconds reads 1:02:05; the hours appear only when there are
    // some.
    const int h = seconds / 3600;
    const int m = seconds / 60 - 60 * h;
    const int r = seconds % 60;
    if (h == 0)
        return QCoreApplication::translate("jcz_thread", "Job completed in %1:%2")
            .arg(m)
            .arg(r, 2, 10, QLatin1Char('0'));
    return QCoreApplication::translate("jcz_thread", "Job completed in %1:%2:%3")
        .arg(h)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(r, 2, 10, QLatin1Char('0'));
}

void Protocol_JCZFiber_Thread::beginJobExecution()
{
    // The start request is left pending, so idlePass tries again until the first packet has been
    // queued.
    if (queuedPackets() == 0)
        return;
    logLine(QStringLiteral("Starting job execution"));
    state = 4;
    request = NoRequest;
    AllowSystemSleep(false);
    jobStartMs = monotonicNowMs();
    sentCount = 0;
    executionStarted = false;
    const bool marking = markJob;
    // All three signals and the 0x0100 bit are gathered in portWord first and reach the board
    // together in one write.
    setSignal(cfg.readyBit, cfg.readyHigh, false);
    setSignal(cfg.busyBit, cfg.busyHigh, marking);
    setSignal(cfg.redLightBit, cfg.redLightHigh, cfg.redLightAlways || redLightJob);
    if (marking)
        portWord &= quint16(~0x0100);
    else if (redLightJob)
        portWord |= 0x0100;
    writePortWord();
    if (boardKind == 4 && marking && fiberCheck()) {
        sendQuery(0x0034);
        queryStatus();
    }
    sendQuery(0x0012);
    // Starts at the centre, so a failed position read still leaves a usable value.
    int x = 0x8000, y = 0x8000;
    readPosition(x, y);
    sendQuery(0x000D, x + 1, y + 1);
    if (marking && cfg.laserType == 1) {
        if (!cfg.oscillatorOnDemand)
            sendQuery(0x0033, 1);
        masterOscillatorOn = true;
    }
}

void Protocol_JCZFiber_Thread::runningPass()
{
    // A pass handles one request or tries to send one packet. Requests not named here stay pending
    // until the job is over and idlePass sees them.
    const int code = request;
    if (code == StopJob) {
        terminateJob();
    } else if (code == PauseJob) {
        if (!paused)
            sendQuery(0x0020);
        request = NoRequest;
    } else if (code == ResumeJob) {
        if (paused)
            sendQuery(0x0013);
        request = NoRequest;
    } else if (markJob && !paused && cfg.doorBit >= 0 && takeDoorTrigger()) {
        // Posted as a request and carried out on the next pass, so the door and the user's pause
        // take the same path. Red light jobs ignore both the door and the stop input.
        request = PauseJob;
    } else if (!markJob) {
        sendNextPacket();
    } else if (cfg.stopMarkBit >= 0 && takeStopTrigger()) {
        request = StopJob;
        say("jcz_fiber_thread", "External stop triggered");
    } else {
        sendNextPacket();
    }
}

void Protocol_JCZFiber_Thread::sendNextPacket()
{
    // With nothing to send, the pass still reads inputs and status, so triggers and the paused
    // flag stay current while the list is being built or the job is held.
    if (queuedPackets() == 0 || paused) {
        readInputs();
        queryStatus();
        msleep(1);
        return;
    }
    while (!errorFlag && !stopFlag) {
        readInputs();
        queryStatus();
        // Back to runningPass, the place where a resume request is seen.
        if (paused)
            return;
        if (ready || request == StopJob)
            break;
        // The first packets are polled for without sleeping, so the board's list fills quickly;
        // later a pause of 1 ms between polls is enough.
        if (sentCount > 8)
            msleep(1);
    }
    if (request == StopJob || errorFlag)
        return;
    JczListPacket packet;
    {
        QMutexLocker lock(&queueMutex);
        // Looked at again under the lock, since the queue may have been emptied while the loop
        // waited for the board.
        if (packetQueue.isEmpty())
            return;
        packet = packetQueue.takeFirst();
    }
    writePacketBytes(packet.bytes);
    sendQuery(0x0019, 0);
    const int sent = ++sentCount;
    // Execution starts once two packets are on the board, so that it has one to work on while the
    // next is being sent. A job of a single packet is started below instead.
    if (sent == 2) {
        sendQuery(0x0005);
        executionStarted = true;
    }
    if (packet.last) {
        if (sent == 1) {
            sendQuery(0x0005);
            executionStarted = true;
        }
        sendQuery(0x0016, 1);
        endJob();
    }
}

void Protocol_JCZFiber_Thread::waitForJobEnd()
{
    // The status is read before busy is tested, because a value from before the start could end
    // the wait at once.
    do {
        msleep(10);
        queryStatus();
        readInputs();
        if (markJob) {
            if (!paused && cfg.doorBit >= 0 && takeDoorTrigger())
                request = PauseJob;
            else if (cfg.stopMarkBit >= 0 && takeStopTrigger()) {
                request = StopJob;
                say("jcz_fiber_thread", "External stop triggered");
            }
        }
        if (request == PauseJob) {
            logLine(QStringLiteral("T_Pause"));
            if (!paused)
                sendQuery(0x0020);
            request = NoRequest;
            // busy is not used to end the wait while paused; only a resume, a stop, the program's
            // exit or an error leads out.
            while (request != ResumeJob && request != StopJob && !stopFlag && !errorFlag) {
                queryStatus();
                readInputs();
                msleep(50);
            }
            if (request == ResumeJob) {
                logLine(QStringLiteral("T_Resume"));
                if (paused)
                    sendQuery(0x0013);
                request = NoRequest;
            }
        }
    } while (busy && request != StopJob && !stopFlag && !errorFlag);
}

void Protocol_JCZFiber_Thread::waitWhileBusy(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // Asks at least once, so busy is fresh even if it was false before. When the time runs out the
    // callers simply go on.
    do
        queryStatus();
    while (busy && !errorFlag && connection && connection->IsOpen() && waited.elapsed() < timeoutMs);
}

void Protocol_JCZFiber_Thread::abandonJob(bool failed)
{
    if (failed)
        jobFailed = true;
    // Only local state is put in order here, as the board may no longer be there to answer.
    resetJob();
    executionStarted = false;
    AllowSystemSleep(true);
    state = 3;
    idleAcknowledged = true;
}

void Protocol_JCZFiber_Thread::endJob()
{
    logLine(QStringLiteral("Ending job"));
    waitForJobEnd();
    // A stop during the wait hands over to terminateJob, which does its own tidying and reporting.
    if (request == StopJob) {
        terminateJob();
        return;
    }
    // A lost board or the program's exit ended the wait, not the job: it is not reported done.
    if (errorFlag || stopFlag) {
        abandonJob(errorFlag && markJob);
        return;
    }
    setRedLightOutput(false);
    setBusyOutput(false);
    setReadyOutput(true);
    sendTickle(cfg.tickleEnable);
    if (cfg.laserType == 1) {
        sendQuery(0x0033, 0);
        masterOscillatorOn = false;
    }
    writePortWord();
    writePortWord();
    sendQuery(0x0041, 3);
    sendQuery(0x0041, 3);
    // Done before jobCompleted is called, so packets that the callback might queue for a following
    // job are not thrown away.
    resetJob();
    if (markJob) {
        // The time runs from beginJobExecution and includes pauses.
        if (message)
            message(jobCompletedText(int(std::lround(jobElapsedMs() / 1000.0))), 0);
        // Within a running sequence, neither the done pulse nor the callback follows a single
        // part.
        if (!(sequenceActive && sequenceActive())) {
            pulseDoneOutput();
            if (jobCompleted)
                jobCompleted();
        }
    }
    executionStarted = false;
    AllowSystemSleep(true);
    state = 3;
    // Comes last, when queue, outputs and state are settled, since it tells whoever waits that the
    // protocol is free.
    idleAcknowledged = true;
}

void Protocol_JCZFiber_Thread::terminateJob()
{
    request = NoRequest;
    logLine(QStringLiteral("Terminating job"));
    queryStatus();
    sendQuery(0x001F);
    if (cfg.laserType == 1 && masterOscillatorOn) {
        sendQuery(0x0033, 0);
        masterOscillatorOn = false;
    }
    portWord |= 0x0100;
    writePortWord();
    queryStatus();
    sendQuery(0x0012);
    int x = 0x8000, y = 0x8000;
    readPosition(x, y);
    x += 1;
    y += 1;
    sendQuery(0x000D, x, y);
    // The beam was stopped at an unplanned point, so the position read from the board replaces the
    // planned one, and finalPacket gets the true distance to the centre.
    lastPos = QPointF(x - 0x8000, y - 0x8000);
    // Without a jump speed sent in this job the cache holds its marker: use the device's own.
    const int speed = cacheJumpSpeed == CacheMarker ? int(std::lround(cfg.defaultJumpSpeed * cfg.speedFactor()))
                                                    : cacheJumpSpeed;
    writePacketBytes(finalPacket(speed, 32));
    sendQuery(0x0019, 1);
    sendQuery(0x0005);
    sendQuery(0x0016, 1);
    waitWhileBusy(stopFlag ? shutdownWaitMs : TerminateWaitMs);
    sendQuery(0x0021, 0x0100);
    sendTickle(cfg.tickleEnable);
    setRedLightOutput(false);
    setBusyOutput(false);
    setReadyOutput(true);
    writePortWord();
    writePortWord();
    // Not earlier: finalPacket needed both the cached jump speed and lastPos, which this clears.
    resetJob();
    executionStarted = false;
    goToRest();
    if (markJob) {
        if (message)
            message(jobCompletedText(int(std::lround(jobElapsedMs() / 1000.0))), 0);
        pulseDoneOutput();
    }
    AllowSystemSleep(true);
    state = 3;
    idleAcknowledged = true;
}

void Protocol_JCZFiber_Thread::moveExternalAxis()
{
    // An earlier move's late acknowledgement must not end this one before it has begun.
    idleAcknowledged = false;
    axisMoveOpen = false;
    if (axisRelative) {
        sendQuery(0x0003);
        sendSharedParams();
    }
    queryStatus();
    if (axisRelative && axisTarget == 0) {
        // A relative move by zero never sets the moving flag, so it is acknowledged here without
        // sending anything.
        idleAcknowledged = true;
    } else {
        // Where the axis will stand: a relative move counts from where it stands now.
        int start = 0;
        // If the start cannot be read, the end is unknown and the check by position stays off; the
        // move is then ended by the moving flag alone.
        const bool endKnown = !axisRelative || readAxisPosition(start);
        axisMoveEnd = int(qint64(start) + axisTarget);
        sendQuery(0x0026, axisMinSpeed, axisMaxSpeed);
        sendQuery(0x0027, axisAccelTime);
        const int kind = boardKind;
        if ((kind == 1 || kind == 3 || kind == 4 || kind == 6) && cfg.laserType == 1) {
            sendQuery(0x0033, 0);
            masterOscillatorOn = false;
        }
        const qint64 m = std::llabs(qint64(axisTarget));
        // The distance is split into a low word and 15 high bits, with the sign on top: -70000
        // goes out as 0x1170 and 0x8001.
        sendQuery(0x0029, int(m & 0xFFFF), (axisTarget < 0 ? 0x8000 : 0) | int((m >> 16) & 0x7FFF));
        axisArrivalClock.start();
        axisMoveOpen = endKnown;
    }
    request = NoRequest;
}

void Protocol_JCZFiber_Thread::checkAxisArrival()
{
    // A short move can begin and end between two status reads, so the moving flag is never seen.
    // Once the axis has stood for the check interval, its position is compared with the expected
    // end instead.
    if (!axisMoveOpen || axisMoving || request != NoRequest || !axisArrivalClock.isValid()
        || axisArrivalClock.elapsed() < AxisArrivalCheckMs)
        return;
    axisArrivalClock.start();
    int position = 0;
    // The query itself renews axisMoving, and a new request may have come in meanwhile, so both
    // are tested again before the move is called finished.
    if (!readAxisPosition(position) || axisMoving || position != axisMoveEnd || request != NoRequest)
        return;
    axisMoveOpen = false;
    idleAcknowledged = true;
}

void Protocol_JCZFiber_Thread::idlePass()
{
    const int code = request;
    if (code == UploadParams || uploadPending) {
        sendKindParams();
    } else if (code == StopJob) {
        terminateJob();
    } else if (code == AxisMove) {
        moveExternalAxis();
    } else if (code == AxisRead) {
        int position = 0;
        // A failed read stores the marker value, so that a waiting caller does not take an old
        // position for a new one.
        axisPosition = readAxisPosition(position) ? position : int(NoAxisPosition);
        int expected = AxisRead;
        // Clears the request only if it is still this one.
        request.compare_exchange_strong(expected, NoRequest);
        idleAcknowledged = true;
    }
    if (cfg.redLightAlways != lastRedLightAlways) {
        setRedLightOutput(false);
        lastRedLightAlways = cfg.redLightAlways;
    }
    if (boardKind >= 1 && boardKind <= 6) {
        queryStatus();
        checkAxisArrival();
        // Inputs are read on every second pass, while the status is read on each.
        if (++inputPhase % 2 == 0)
            readInputs();
        // Uses the status read just above: a job is not started on a board that is still busy or
        // cannot take a packet.
        if (request == StartJob && ready && !busy)
            beginJobExecution();
    }
}

QString Protocol_JCZFiber_Thread::missingBoardText(int missing)
{
    switch (missing) {
    case NoBoardFound:
        return QCoreApplication::translate("jcz_fiber_thread",
                                           "No JCZ board found on USB - check that the laser is switched on and "
                                           "that its USB cable is plugged in.");
    case BoardNotOpened:
        return QCoreApplication::translate("jcz_fiber_thread",
                                           "A JCZ board was found but could not be opened - is another program "
                                           "using it, or is USB access to it not permitted?");
    default:
        return QString();
    }
}

void Protocol_JCZFiber_Thread::reportMissingBoard()
{
    // One message per outage; connectPass clears the flag when the connection opens, so a later
    // loss is reported again.
    if (boardMissingShown)
        return;
    boardMissingShown = true;
    QStringList boards;
    Connection_LibUSB *link = usb();
    const bool listed = link && link->ListDevices(boards);
    // A board that can be listed but did not open is present, perhaps in use elsewhere. Without a
    // USB link or a list, it counts as not found.
    boardMissing = listed && !boards.isEmpty() ? BoardNotOpened : NoBoardFound;
    if (!message)
        return;
    const QString translated = missingBoardText(boardMissing);
    // The console (kind 0) and the status line (kind -1), as a serial port that is not found.
    message(translated, 0);
    message(translated, -1);
}

// ---- the loop ----

void Protocol_JCZFiber_Thread::connectPass()
{
    logLine(QStringLiteral("Attemping connection..."));
    connection->OpenPort();
    if (!connection->IsOpen()) {
        reportMissingBoard();
        msleep(500);
        return;
    }
    boardMissingShown = false;
    boardMissing = BoardThere;
    logLine(QStringLiteral("Connected"));
    Connection_LibUSB *link = usb();
    // A board with this product number still needs its firmware. After the attempt the link is
    // closed and the state stays 0, so the next pass opens the board afresh.
    if (link && link->foundProduct == 0x9980) {
        downloadFirmware();
        msleep(100);
        connection->Close();
        // A missing image is reported once; the board is not asked again at full speed.
        if (firmwareMessageShown)
            msleep(400);
        return;
    }
    // Replies left from an earlier session would be taken as answers to the first start-up
    // queries. The count is limited so a board that keeps sending cannot hold the loop here.
    for (int n = 0; n < 64; ++n) {
        QByteArray buffered;
        if (!connection->Read(buffered) || buffered.isEmpty())
            break;
        logLine(QStringLiteral("-- read buffered data"));
    }
    boardKind = 0;
    state = 1;
    msleep(100);
}

void Protocol_JCZFiber_Thread::run()
{
    takeSettings();
    started = false;
    if (Connection_LibUSB *link = usb()) {
        // Short time limits keep a silent board from blocking the loop for long, so a stop is
        // noticed soon.
        link->writeTimeoutMs = 300;
        link->readTimeoutMs = 300;
    }
    say("gcode_thread", "Waiting for connection...");
    while (!stopFlag) {
        takeSettings();
        switch (state) {
        case 0:
            connectPass();
            break;
        case 1:
            if (busy) {
                msleep(20);
            } else {
                started = true;
                runStartupSequence();
            }
            break;
        case 3:
            // The red light switch is taken over directly on each idle pass, without waiting for a
            // full set of settings.
            cfg.redLightAlways = redLightAlwaysRequested;
            idlePass();
            msleep(1);
            break;
        case 4:
            runningPass();
            break;
        default:
            state = 0;
            break;
        }
        // Errors from anywhere in the pass are handled in this one place. The flag is cleared
        // after closing, so the next connection can send again, and the test below resets the
        // state.
        if (errorFlag) {
            say("jcz_fiber_thread", "Error encountered - Disconnected");
            connection->Close();
            errorFlag = false;
        }
        if (!connection->IsOpen() && state != 0) {
            // A board lost while the list streamed: the rest is not sent once it is back, and
            // the protocol is idle then.
            if (state == 4)
                abandonJob(markJob);
            state = 0;
            started = false;
            busy = false;
            msleep(20);
        }
    }
    // Only a board that got through start-up is shut down; in states 0 and 1 there is nothing set
    // up to undo.
    if (connection->IsOpen() && state >= 3)
        sendShutdownSequence();
    busy = false;
}
