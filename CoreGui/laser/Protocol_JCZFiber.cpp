/*
 * Turns jobs, frames and red-light previews into list commands queued on a
 * Protocol_JCZFiber_Thread, and steers that thread through requests. Start creates the thread
 * object, loads the profile's settings into it and only then runs it; until that has happened most
 * methods answer with a failure value. Settings flow one way: profile to members, members to
 * correction tables and the millimetre-to-board transform, then a snapshot to the thread. BuildJob
 * and the red-light methods post their start request before queuing their points, so the queue is
 * filled while the thread may already be working.
 */
#include "Protocol_JCZFiber.h"

#include "AppFolders.h"
#include "Connection_LibUSB.h"
#include "CutBuilder.h"
#include "CutSetting.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "GalvoCorrectionFile.h"
#include "JczCorrectionTables.h"
#include "JobParameters.h"
#include "LaserEvent.h"
#include "PathShape.h"
#include "PathWalker.h"
#include "Protocol_JCZFiber_Thread.h"
#include "Rect2.h"
#include "SystemPower.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

const quint32 JczIds[] = {0x95889899u, 0x95889980u};

} // namespace

Protocol_JCZFiber::Protocol_JCZFiber()
{
    // Gives toBoard a matrix built from the members' initial values, so it can be used before a
    // profile is loaded.
    buildTransform();
    HoldTimerResolution(true);
}

Protocol_JCZFiber::~Protocol_JCZFiber()
{
    // The thread finishes its pass and the board's shut-down before it is deleted: a killed
    // thread could leave the USB transfer or the queue mutex half done.
    boardThread.reset();
    // Gives back the hold taken in the constructor; the thread has ended by this point.
    HoldTimerResolution(false);
}

bool Protocol_JCZFiber::GetUSBIds(QVector<int> &ids)
{
    // Both ids have their top bit set, so they arrive in the list as negative ints. The bits are
    // unchanged: a cast back to quint32 restores the id.
    for (quint32 id : JczIds)
        ids.append(int(id));
    return true;
}

QString Protocol_JCZFiber::DeviceTypeName()
{
    return QStringLiteral("JCZFiber");
}

void Protocol_JCZFiber::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    // Another kind of connection, or null, is stored without this set-up. In USB addresses bit 7
    // marks the direction towards the computer, so 0x88 is the reading side and 0x02 the writing
    // side.
    if (auto *link = qobject_cast<Connection_LibUSB *>(newConnection)) {
        link->writeEndpoint = 0x02;
        link->readEndpoint = 0x88;
        link->AllowedIds = {JczIds[0], JczIds[1]};
    }
}

// True means that the thread was launched, not that a board answered; IsConnected and
// MissingMachineText tell about the board.
bool Protocol_JCZFiber::Start()
{
    if (!prepareThread())
        return false;
    boardThread->start(QThread::HighPriority);
    return true;
}

bool Protocol_JCZFiber::prepareThread()
{
    if (!connection)
        return false;
    boardThread = std::make_unique<Protocol_JCZFiber_Thread>(connection);
    // Capturing this is valid because boardThread is owned here and is reset first in the
    // destructor, so no callback outlives the object.
    boardThread->message = [this](const QString &text, int kind) { PostMessage(text, kind); };
    boardThread->jobCompleted = [] { PostLaserEvent(LE_JobCompleted); };
    boardThread->sequenceActive = [] { return JobSequenceActive.load(); };
    // Needs the thread object made above, since handSettingsToThread returns at once without one.
    // It runs before the thread starts, so the first pass already has settings and tables.
    LoadDeviceSettings();
    return true;
}

// ---- settings ----

float Protocol_JCZFiber::lensSide(const DeviceProfile &p) const
{
    // The larger side, where the base takes the width: a 70 x 110 profile gives 110, which
    // squareField writes into both sides.
    return std::max(p.Width, p.Height);
}

// Loads the profile's keys into the members. Without a profile only the correction file name is
// cleared and the other values stay. Tables, transform and thread do not follow by themselves;
// LoadDeviceSettings rebuilds them afterwards.
void Protocol_JCZFiber::readSettings()
{
    correctionFile.clear();
    if (!profile)
        return;
    squareField();
    const DeviceProfile &p = *profile;
    p.GetFloat("FrameSpeed", frameSpeed);
    p.GetFloat("MaxSpeed", maxSpeed);
    p.GetInt("Default_LaserOn_TC", laserOnTC);
    p.GetInt("Default_LaserOff_TC", laserOffTC);
    p.GetInt("Default_End_TC", endTC);
    p.GetInt("Default_Polygon_TC", polygonTC);
    p.GetString("CorrectionFile", correctionFile);
    p.GetFloat("FieldOffsetX", fieldOffsetX);
    p.GetFloat("FieldOffsetY", fieldOffsetY);
    p.GetFloat("FieldAngle", fieldAngle);
    const float larger = std::max(p.Width, p.Height);
    // A profile without a usable size keeps the previous fieldSize, which buildTransform divides
    // by.
    if (larger > 0)
        fieldSize = larger;
    p.GetBool("Galvo_1_is_X", galvo1IsX);
    p.GetFloat("Galvo_1_Sign", sign1);
    p.GetFloat("Galvo_1_Scale", scale1);
    p.GetFloat("Galvo_1_Bulge", bulge1);
    p.GetFloat("Galvo_1_Skew", skew1);
    p.GetFloat("Galvo_1_Trapezoid", trapezoid1);
    p.GetFloat("Galvo_2_Sign", sign2);
    p.GetFloat("Galvo_2_Scale", scale2);
    p.GetFloat("Galvo_2_Bulge", bulge2);
    p.GetFloat("Galvo_2_Skew", skew2);
    p.GetFloat("Galvo_2_Trapezoid", trapezoid2);
    // Copies of the profile's own scales: buildTransform may overwrite scale1 and scale2 with 1,
    // while the thread is still to receive the stored values.
    keyScale1 = scale1;
    keyScale2 = scale2;
    p.GetBool("CorScaleOverride", corScaleOverride);
    p.GetFloat("Default_JumpSpeed", jumpSpeed);
    p.GetInt("Default_MinJumpDelay", minJumpDelay);
    p.GetInt("Default_MaxJumpDelay", maxJumpDelay);
    p.GetFloat("Default_MaxJumpDistance", maxJumpDistance);
    p.GetInt("Laser_Type", laserType);
    p.GetInt("Laser_FiberType", fiberType);
    p.GetFloat("Laser_MinFreq", minFreq);
    p.GetFloat("Laser_MaxFreq", maxFreq);
    p.GetFloat("Laser_TicklePulse", ticklePulse);
    p.GetFloat("Laser_TickleFreq", tickleFreq);
    p.GetBool("Laser_TickleEnable", tickleEnable);
    p.GetBool("Laser_PWMEnabled", pwmEnabled);
    p.GetBool("Laser_QPulseWidthEnabled", qPulseWidthEnabled);
    p.GetBool("Laser_OscillatorOnDemand", oscillatorOnDemand);
    p.GetFloat("Laser_OpenMODelay", openMODelay);
    p.GetFloat("Laser_UV_MinPulse", uvMinPulse);
    p.GetFloat("Laser_UV_MaxPulse", uvMaxPulse);
    p.GetFloat("Laser_SPI_Simmer", spiSimmer);
    p.GetBool("Laser_CO2FPKEnable", fpkEnable);
    p.GetFloat("Laser_CO2FPKStart", fpkStart);
    p.GetFloat("Laser_CO2FPKIncrement", fpkIncrement);
    p.GetInt("ReadyPortBit", readyBit);
    p.GetBool("ReadyBitHigh", readyHigh);
    p.GetInt("BusyPortBit", busyBit);
    p.GetBool("BusyBitHigh", busyHigh);
    p.GetInt("RedLightPortBit", redLightBit);
    p.GetBool("RedLightBitHigh", redLightHigh);
    p.GetInt("StartFramePortBit", startFrameBit);
    p.GetBool("StartFrameBitHigh", startFrameHigh);
    p.GetInt("StartMarkPortBit", startMarkBit);
    p.GetBool("StartMarkBitHigh", startMarkHigh);
    p.GetBool("StartMarkPulseMode", startMarkPulseMode);
    p.GetInt("StopMarkPortBit", stopMarkBit);
    p.GetBool("StopMarkBitHigh", stopMarkHigh);
    p.GetInt("DoorProtectPortBit", doorBit);
    p.GetBool("DoorProtectBitHigh", doorHigh);
    p.GetInt("DoneMarkPortBit", doneBit);
    p.GetBool("DoneMarkBitHigh", doneHigh);
    p.GetInt("DoneMarkDuration", doneMarkDuration);
    p.GetBool("RedLightAlways", redLightAlways);
    p.GetBool("RedLightBlanking", redLightBlanking);
    p.GetInt("RedLightJumpDelay", redLightJumpDelay);
    p.GetFloat("RedDotOffsetX", redDotOffsetX);
    p.GetFloat("RedDotOffsetY", redDotOffsetY);
    p.GetFloat("RedDotScaleX", redDotScaleX);
    p.GetFloat("RedDotScaleY", redDotScaleY);
    p.GetFloat("RedDotRestX", redDotRestX);
    p.GetFloat("RedDotRestY", redDotRestY);
    // Fiber sources always modulate by PWM.
    if (laserType == 1)
        pwmEnabled = true;
}

// Copies the members into one struct and passes it on, so a changed member has no effect on the
// thread until this runs again. The transform must be current, because the rest position is
// converted here.
void Protocol_JCZFiber::handSettingsToThread()
{
    if (!boardThread)
        return;
    JczThreadSettings s;
    s.readyBit = readyBit;
    s.busyBit = busyBit;
    s.redLightBit = redLightBit;
    s.startFrameBit = startFrameBit;
    s.startMarkBit = startMarkBit;
    s.stopMarkBit = stopMarkBit;
    s.doorBit = doorBit;
    s.doneBit = doneBit;
    s.readyHigh = readyHigh;
    s.busyHigh = busyHigh;
    s.redLightHigh = redLightHigh;
    s.startFrameHigh = startFrameHigh;
    s.startMarkHigh = startMarkHigh;
    s.stopMarkHigh = stopMarkHigh;
    s.doorHigh = doorHigh;
    s.doneHigh = doneHigh;
    s.startMarkPulseMode = startMarkPulseMode;
    s.doneMarkDurationMs = doneMarkDuration;
    s.redLightAlways = redLightAlways;
    // Turns mm on the lens into field units. After a reset from a 200 mm lens to the 100 unit
    // field it is 0.5, so a rest position of 20 mm becomes 10 units and a jump speed of 4000
    // becomes 2000.
    const float k = float(fieldPerLensMm());
    s.restPosition = toBoard(Point2(redDotRestX * k, redDotRestY * k));
    s.laserType = laserType;
    s.fiberType = fiberType;
    s.pwmEnabled = pwmEnabled;
    s.qPulseWidthEnabled = qPulseWidthEnabled;
    s.oscillatorOnDemand = oscillatorOnDemand;
    s.maxFreqKHz = maxFreq;
    s.ticklePulse = ticklePulse;
    s.tickleFreqKHz = tickleFreq;
    s.tickleEnable = tickleEnable;
    s.uvMinPulse = int(uvMinPulse);
    s.uvMaxPulse = int(uvMaxPulse);
    s.spiSimmer = spiSimmer;
    s.galvo1IsX = galvo1IsX;
    s.galvo1Scale = keyScale1;
    s.galvo2Scale = keyScale2;
    s.fieldSize = fieldSize;
    s.defaultJumpSpeed = jumpSpeed * k;
    s.table1 = table1;
    s.table2 = table2;
    s.firmwareFolder = firmwareFolder.isEmpty() ? CachedPrefsDir() : firmwareFolder;
    boardThread->applySettings(s);
}

void Protocol_JCZFiber::LoadDeviceSettings()
{
    readSettings();
    // Ends a correction reset: the field is the profile's again and lengths need no scaling. It
    // must precede the hand-over, which multiplies by that factor.
    resetLensMm = 0.0f;
    buildCorrectionTables();
    buildTransform();
    // Not a repeat of the hand-over inside buildCorrectionTables: that one came before
    // buildTransform, so its rest position was converted with the old matrix.
    handSettingsToThread();
}

int Protocol_JCZFiber::ResetGalvoCorrection()
{
    // Read before fieldSize becomes 100, as the old field size is the fallback for a missing
    // width.
    const float lens = profile && profile->Width > 0.0f ? profile->Width : fieldSize;
    resetLensMm = lens;
    // With no file name loadCorrectionFileTables reports no file in use, so the tables below
    // follow from the neutral factors. The field of 100 then gives 65535 / 100 = 655.35 board
    // units per field unit.
    correctionFile.clear();
    fieldSize = 100.0f;
    fieldOffsetX = fieldOffsetY = fieldAngle = 0.0f;
    galvo1IsX = true;
    sign1 = scale1 = bulge1 = skew1 = trapezoid1 = 1.0f;
    sign2 = scale2 = bulge2 = skew2 = trapezoid2 = 1.0f;
    keyScale1 = keyScale2 = 1.0f;
    buildCorrectionTables();
    buildTransform();
    handSettingsToThread();
    return 0;
}

// Keeps two facts apart: whether the named file is valid, and whether it carries a table. The
// tables are taken as a pair, and only when both have exactly Entries values; otherwise table1 and
// table2 are not touched here.
void Protocol_JCZFiber::loadCorrectionFileTables()
{
    correctionFileInUse = false;
    correctionTablePresent = false;
    if (correctionFile.isEmpty())
        return;
    GalvoCorrectionFile file;
    file.setFileName(correctionFile);
    correctionFileInUse = file.isValid();
    if (!correctionFileInUse)
        return;
    correctionTablePresent = file.hasTable();
    QVector<uint16_t> first, second;
    if (correctionTablePresent && file.tables(first, second) && first.size() == JczCorrectionTables::Entries
        && second.size() == JczCorrectionTables::Entries) {
        table1 = first;
        table2 = second;
    }
}

// A valid correction file takes precedence over the bulge, skew and trapezoid factors, which are
// used only without one. Factors that distort nothing leave both tables empty instead of computing
// them.
void Protocol_JCZFiber::buildCorrectionTables()
{
    loadCorrectionFileTables();
    if (!correctionFileInUse) {
        JczDistortion d;
        d.bulge1 = bulge1;
        d.skew1 = skew1;
        d.trapezoid1 = trapezoid1;
        d.bulge2 = bulge2;
        d.skew2 = skew2;
        d.trapezoid2 = trapezoid2;
        if (d.isIdentity()) {
            table1.clear();
            table2.clear();
        } else {
            JczCorrectionTables::compute(d, table1, table2);
        }
    }
    tablesChanged = true;
    if (boardThread) {
        handSettingsToThread();
        // Raised after the settings are handed over, so that the thread finds the new tables when
        // it acts on the flag.
        boardThread->uploadPending = true;
    }
}

// Builds the matrix from mm around the field centre to board units, in the order scale, sign and
// rotation. A 110 mm field gives 65535 / 110, about 595.8 units per mm. Changes to field size,
// angle, signs, scales or offsets need another call, and correctionFileInUse must be settled first
// by buildCorrectionTables.
void Protocol_JCZFiber::buildTransform()
{
    const double g = 65535.0 / (fieldSize > 0 ? fieldSize : 100.0);
    // A correction file replaces the scales unless the profile asks for both. This overwrites the
    // members, which is why keyScale1 and keyScale2 keep the stored numbers.
    if (correctionFileInUse && !corScaleOverride)
        scale1 = scale2 = 1.0f;
    const double a = fieldAngle * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double x1 = sign1 * scale1 * g; // galvo 1 drives board X
    const double y2 = sign2 * scale2 * g;
    // The second branch exchanges the axes: at an angle of 0 the cosine terms sit off the
    // diagonal, so the job's x drives the board's other axis. In both branches the offsets take
    // the scale but neither sign nor rotation.
    if (galvo1IsX)
        transform = Transform2(float(x1 * c), float(-y2 * s), float(x1 * s), float(y2 * c),
                               float(scale1 * g * fieldOffsetX), float(scale2 * g * fieldOffsetY));
    else
        transform = Transform2(float(-x1 * s), float(y2 * c), float(x1 * c), float(y2 * s),
                               float(scale2 * g * fieldOffsetY), float(scale1 * g * fieldOffsetX));
}

// Input and result are both counted from the field centre, so (0, 0) lands on the offset alone. In
// a 100 mm field without correction, 10 mm gives 6553.5.
QPointF Protocol_JCZFiber::toBoard(Point2 mm) const
{
    return transform.map(mm).toQPointF();
}

int Protocol_JCZFiber::BoardType()
{
    if (!connection || !boardThread)
        return 0;
    return boardThread->boardKind;
}

bool Protocol_JCZFiber::IsConnected()
{
    // State 3 is the idle state that IsBusy tests for and 4 a running job, so a board at work
    // counts as connected too.
    return boardThread && connection && connection->IsOpen() && boardThread->state >= 3;
}

bool Protocol_JCZFiber::GetPosition(float &, float &, float &, float &)
{
    return false;
}

bool Protocol_JCZFiber::MoveX(float, float, float, bool)
{
    return false;
}

bool Protocol_JCZFiber::MoveY(float, float, float, bool)
{
    return false;
}

bool Protocol_JCZFiber::MoveZ(float, float, float, bool)
{
    return false;
}

// ---- state and control ----

bool Protocol_JCZFiber::LastJobFailed() { return boardThread && boardThread->jobFailed; }

// Busy means anything but an idle, ready board: a request not yet picked up, a pause, a state
// other than 3, or an idle state the thread has not acknowledged since the last axis request.
// ShowTightFrame relies on this before it resets the queue.
bool Protocol_JCZFiber::IsBusy()
{
    if (!boardThread)
        return false;
    const Protocol_JCZFiber_Thread &t = *boardThread;
    return t.busy || t.paused || t.request != 0 || t.state != 3 || !t.idleAcknowledged;
}

// A start still waiting for the thread counts as well, so there is no gap between BuildJob and the
// running state. markJob separates this from TracingAFrame, which does the same with redLightJob.
bool Protocol_JCZFiber::BusyWithAJob()
{
    if (!boardThread)
        return false;
    const Protocol_JCZFiber_Thread &t = *boardThread;
    return t.markJob && (t.state == 4 || t.request == Protocol_JCZFiber_Thread::StartJob);
}

bool Protocol_JCZFiber::TracingAFrame()
{
    if (!boardThread)
        return false;
    const Protocol_JCZFiber_Thread &t = *boardThread;
    return t.redLightJob && (t.state == 4 || t.request == Protocol_JCZFiber_Thread::StartJob);
}

QString Protocol_JCZFiber::MissingMachineText()
{
    return boardThread ? Protocol_JCZFiber_Thread::missingBoardText(boardThread->boardMissing) : QString();
}

// Answers -1 when there is no progress to show, otherwise sent over queued: 30 of 120 gives 0.25.
// The share refers to what has been queued so far, so it can drop while a job is still being
// built.
float Protocol_JCZFiber::JobProgress()
{
    if (!boardThread || !boardThread->busy)
        return -1.0f;
    // Read once into a local, so the test for zero and the division use the same number even if
    // the thread changes the count in between.
    const int queued = boardThread->queuedCount;
    if (queued == 0)
        return -1.0f;
    return std::min(1.0f, std::max(0.0f, float(boardThread->sentCount) / float(queued)));
}

float Protocol_JCZFiber::JobElapsedTime()
{
    // Frames and jobs that have not begun executing have no elapsed time and give -1.
    if (!boardThread || !boardThread->busy || !boardThread->executionStarted || !boardThread->markJob)
        return -1.0f;
    return float(boardThread->jobElapsedMs()) / 1000.0f;
}

bool Protocol_JCZFiber::MachineState()
{
    return boardThread && boardThread->paused;
}

// With nothing running this answers true without sending a request; false means no thread or a job
// already paused.
bool Protocol_JCZFiber::Pause()
{
    if (!boardThread || boardThread->paused)
        return false;
    if (boardThread->busy)
        boardThread->setRequest(Protocol_JCZFiber_Thread::PauseJob);
    return true;
}

bool Protocol_JCZFiber::Resume()
{
    if (!boardThread || !boardThread->paused)
        return false;
    boardThread->setRequest(Protocol_JCZFiber_Thread::ResumeJob);
    return true;
}

bool Protocol_JCZFiber::Stop()
{
    // A paused job counts as well, so it can be stopped without being resumed first.
    if (!boardThread || (!boardThread->busy && !boardThread->paused))
        return false;
    boardThread->setRequest(Protocol_JCZFiber_Thread::StopJob);
    return true;
}

// ---- inputs ----

bool Protocol_JCZFiber::SupportsPulseWidth()
{
    if (laserType == 2)
        return true;
    if (laserType == 1 && (fiberType == 1 || fiberType == 3))
        return qPulseWidthEnabled;
    return false;
}

bool Protocol_JCZFiber::ExternalFrameActive()
{
    return boardThread && boardThread->takeFrameTrigger();
}

bool Protocol_JCZFiber::ExternalStartActive()
{
    return boardThread && boardThread->takeMarkTrigger();
}

bool Protocol_JCZFiber::IsStopMarkInputActive()
{
    return boardThread && boardThread->takeStopTrigger();
}

bool Protocol_JCZFiber::DoorOpen()
{
    // A bit of -1 means no door input is set; the trigger is then not asked for at all.
    return boardThread && doorBit != -1 && boardThread->takeDoorTrigger();
}

quint16 Protocol_JCZFiber::ReadInputPort()
{
    return boardThread ? quint16(boardThread->inputWord) : quint16(0);
}

// ---- external axis ----

bool Protocol_JCZFiber::MoveExternalAxis(int axis, int minSpeed, int maxSpeed, int accelTime, int target,
                                         bool relative)
{
    // One axis request at a time: a pending request, a moving axis or a running job refuses the
    // call, since the fields written below belong to the request in progress.
    if (!boardThread || boardThread->busy || boardThread->axisMoving || boardThread->request != 0)
        return false;
    Protocol_JCZFiber_Thread &t = *boardThread;
    t.axisNumber = axis;
    t.axisMinSpeed = minSpeed;
    t.axisMaxSpeed = maxSpeed;
    t.axisAccelTime = accelTime;
    t.axisTarget = target;
    t.axisRelative = relative;
    // Cleared before the request is set, after all parameters: IsBusy is then true from here on,
    // and the thread finds complete values when it sees the request. The call returns without
    // waiting for the move; IsExternalAxisMoving follows it.
    t.idleAcknowledged = false;
    t.setRequest(Protocol_JCZFiber_Thread::AxisMove);
    return true;
}

// Blocks the caller for up to timeout ms, looking once per millisecond. The check comes before the
// clock test, so it runs at least once even with a timeout of 0. When time runs out, position
// keeps the caller's value.
bool Protocol_JCZFiber::GetExternalAxisPosition(int, int timeout, int &position)
{
    if (!boardThread || boardThread->busy || boardThread->axisMoving || boardThread->request != 0)
        return false;
    Protocol_JCZFiber_Thread &t = *boardThread;
    t.idleAcknowledged = false;
    // A marker that stands for no answer yet; without it the result of an earlier read would be
    // taken for the new one.
    t.axisPosition = int(Protocol_JCZFiber_Thread::NoAxisPosition);
    t.setRequest(Protocol_JCZFiber_Thread::AxisRead);
    QElapsedTimer clock;
    clock.start();
    do {
        if (t.idleAcknowledged && t.request == 0 && t.axisPosition != int(Protocol_JCZFiber_Thread::NoAxisPosition)) {
            position = t.axisPosition;
            return true;
        }
        QThread::msleep(1);
    } while (clock.elapsed() < timeout);
    return false;
}

bool Protocol_JCZFiber::IsExternalAxisMoving(int)
{
    return boardThread && boardThread->axisMoving;
}

bool Protocol_JCZFiber::ExternalAxisReady()
{
    return !IsExternalAxisMoving(0);
}

// ---- framing and the red-light preview ----

void Protocol_JCZFiber::redLightJobSetup(bool preview)
{
    // The callers have checked boardThread. Resetting the queue drops whatever it held, so a job
    // must not be running. The points are added by the caller after this returns.
    Protocol_JCZFiber_Thread &t = *boardThread;
    t.resetJob();
    if (preview)
        t.setJumpDelayParams(minJumpDelay, maxJumpDelay, float(maxJumpDistance * fieldPerLensMm()));
    t.addListCommand(0x8051);
    const float speed = float(frameSpeed * fieldPerLensMm());
    t.listJumpSpeed(speed);
    t.listMarkSpeed(speed);
    const struct {
        int *cache;
        int opcode;
    } delays[] = {{&t.cacheLaserOn, 0x8007}, {&t.cacheLaserOff, 0x8008}, {&t.cachePolygon, 0x800F},
                  {&t.cacheJumpDelay, 0x800D}};
    // Zeroes the delays for a red-light trace. The caches hold the values last put on the list, so
    // a delay already at 0 costs no command, and the cache is updated with each command to stay
    // true.
    for (const auto &d : delays) {
        if (*d.cache != 0) {
            *d.cache = 0;
            t.addListCommand(d.opcode, 0);
        }
    }
    t.markJob = false;
    t.redLightJob = true;
    // The window tells a frame from a board a failed job left busy by this.
    t.jobFailed = false;
    t.postRequest(Protocol_JCZFiber_Thread::StartJob);
}

bool Protocol_JCZFiber::ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed, float powerPct,
                                  bool keepLaserOn, bool wait)
{
    // Four corners are enough: the tracing loop goes from the last one to the first on its next
    // round, which closes the rectangle.
    const QVector<Point2> corners = {Point2(bounds.x, bounds.y), Point2(bounds.right(), bounds.y),
                                     Point2(bounds.right(), bounds.top()), Point2(bounds.x, bounds.top())};
    return ShowTightFrame(corners, params, speed, powerPct, keepLaserOn, wait);
}

bool Protocol_JCZFiber::ShowTightFrame(const QVector<Point2> &outline, const JobParameters &, float, float, bool,
                                       bool)
{
    // Resetting the queue under a running job would drop it.
    if (!boardThread || outline.size() < 2 || IsBusy())
        return false;
    Protocol_JCZFiber_Thread &t = *boardThread;
    Point2 offset;
    if (profile && profile->EnableProcessOffset)
        offset = Point2(profile->ProcessOffsetX, profile->ProcessOffsetY);
    redLightJobSetup(false);
    // Outline points count from the field's corner, the transform from its centre. In a 100 mm
    // field x = 60 with a process offset of 2 and a scale of 1 becomes 12.
    const float half = fieldSize / 2.0f;
    QElapsedTimer clock;
    clock.start();
    // Blocks the caller for frameTraceMs. Whole rounds are added while fewer than four packets
    // wait; otherwise it sleeps, so that the queue does not grow without limit.
    while (clock.elapsed() < frameTraceMs) {
        if (t.queuedPackets() < 4) {
            for (const Point2 &p : outline)
                t.listJumpTo(toBoard(Point2((p.x + offset.x - half) * redDotScaleX,
                                            (p.y + offset.y - half) * redDotScaleY)),
                             false);
        } else {
            QThread::msleep(1);
        }
    }
    // Set, not posted: a start still pending must not keep the trace going.
    t.setRequest(Protocol_JCZFiber_Thread::StopJob);
    return true;
}

void Protocol_JCZFiber::BeginRedLightPreview()
{
    // Combines the red dot's offset and the shift from corner to centre into one addend: an offset
    // of 1 mm in a 100 mm field gives -49.
    previewOrigin = Point2(float(redDotOffsetX * fieldPerLensMm()) - fieldSize / 2.0f,
                           float(redDotOffsetY * fieldPerLensMm()) - fieldSize / 2.0f);
    previewContours.clear();
    previewContour = previewIndex = 0;
    previewRunning = false;
}

float Protocol_JCZFiber::SetRedLightShapes(const QVector<QVector<Point2>> &outlines, float, float, bool)
{
    // StartRedLightLoop resets the queue when previewRunning is false, so a running preview is
    // stopped first and given up to five seconds to get back to the idle state.
    if (previewRunning && boardThread) {
        previewRunning = false;
        boardThread->setRequest(Protocol_JCZFiber_Thread::StopJob);
        QElapsedTimer clock;
        clock.start();
        while (boardThread->started && boardThread->state != 3 && clock.elapsed() < 5000)
            QThread::msleep(1);
    }
    previewContours.clear();
    for (const QVector<Point2> &c : outlines)
        if (!c.isEmpty())
            previewContours.append(c);
    previewContour = previewIndex = 0;
    previewOrigin = Point2(float(redDotOffsetX * fieldPerLensMm()) - fieldSize / 2.0f,
                           float(redDotOffsetY * fieldPerLensMm()) - fieldSize / 2.0f);
    return 0.0f;
}

// Meant to be called again and again: each call tops the queue up to four packets and returns.
// previewContour and previewIndex remember the place, so the next call goes on with the following
// point.
void Protocol_JCZFiber::StartRedLightLoop()
{
    if (!boardThread || previewContours.isEmpty())
        return;
    Protocol_JCZFiber_Thread &t = *boardThread;
    if (!previewRunning) {
        redLightJobSetup(true);
        previewRunning = true;
    }
    // Blanking switches an output bit, so it needs a bit from 0 to 15. With none set the max()
    // below still keeps the shift count from being negative, which would be undefined.
    const bool blanking = redLightBlanking && redLightBit >= 0 && redLightBit <= 15;
    // For bit 8 active high, on is 256 and off is 0; active low swaps the two.
    const int lightOff = (redLightHigh ? 0 : 1) << std::max(0, redLightBit);
    const int lightOn = (redLightHigh ? 1 : 0) << std::max(0, redLightBit);
    // While a stop is pending full packets are dropped, so the queue would never fill.
    while (t.queuedPackets() < 4 && t.request != Protocol_JCZFiber_Thread::StopJob) {
        const qint64 before = t.pendingBytes();
        while (previewContour < previewContours.size()) {
            const QVector<Point2> &contour = previewContours[previewContour];
            while (previewIndex < contour.size()) {
                // Leaves both loops with previewIndex still at the point not yet sent, so nothing
                // is skipped when the next call resumes.
                if (t.queuedPackets() > 3)
                    goto queued;
                const Point2 p = contour[previewIndex];
                const QPointF board = toBoard(Point2((p.x + previewOrigin.x) * redDotScaleX,
                                                     (p.y + previewOrigin.y) * redDotScaleY));
                // The first point of an outline is reached in the dark: light off, jump, light on,
                // with the optional delay before each switch. Otherwise the move between two
                // outlines would show as a line.
                if (previewIndex == 0 && blanking) {
                    if (redLightJumpDelay > 0)
                        t.listDelay(redLightJumpDelay);
                    t.addListCommand(0x8011, lightOff);
                    t.listJumpTo(board, false);
                    if (redLightJumpDelay > 0)
                        t.listDelay(redLightJumpDelay);
                    t.addListCommand(0x8011, lightOn);
                } else {
                    t.listJumpTo(board, false);
                }
                ++previewIndex;
            }
            previewIndex = 0;
            ++previewContour;
        }
        previewContour = 0;
        // An outline of one repeated point adds nothing: the queue would never fill.
        if (t.pendingBytes() == before)
            break;
    }
queued:
    // Keeps a caller that loops on this method from spinning while the queue is full.
    QThread::msleep(1);
}

void Protocol_JCZFiber::StopRedLightLoop()
{
    if (boardThread)
        boardThread->setRequest(Protocol_JCZFiber_Thread::StopJob);
    previewRunning = false;
    // With the outlines gone StartRedLightLoop returns at once, so a late call cannot restart the
    // preview before SetRedLightShapes supplies new ones.
    previewContours.clear();
    previewContour = previewIndex = 0;
}

// Sets the value in three places: the member for the next settings snapshot, the profile for the
// next load, and the thread for now.
void Protocol_JCZFiber::SetRedLightAlways(bool on)
{
    redLightAlways = on;
    if (profile)
        profile->SetBool("RedLightAlways", on);
    if (boardThread)
        boardThread->redLightAlwaysRequested = on;
}

// ---- jobs ----

int Protocol_JCZFiber::SendJob(const QByteArray &, int, bool)
{
    // The job went to the board thread's queue when it was built.
    return boardThread ? TransferDone : TransferFailed;
}

// The bytes stay empty because the cuts go straight into the thread's queue; SendJob then only
// confirms. This is also where a null plan is caught, which BuildJob itself does not check.
bool Protocol_JCZFiber::GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out, bool)
{
    out.clear();
    if (!boardThread || !plan)
        return false;
    return BuildJob(plan, params, Point2(fieldSize / 2.0f, fieldSize / 2.0f));
}

int Protocol_JCZFiber::byOverride(const SubLayer &s, int own, int device) const
{
    return s.OverrideGalvoTimings ? own : device;
}

QPointF Protocol_JCZFiber::fieldPoint(Point2 mm) const
{
    // The field transform takes millimetres from the field centre.
    return toBoard(mm - buildCentre);
}

// Puts a layer's laser and motion values on the list ahead of its shapes. BuildJob calls it only
// when the cut setting changes, so anything that varies from shape to shape has to be sent there.
void Protocol_JCZFiber::layerSetup(const CutSetting *cut, const SubLayer &s, float fraction)
{
    Protocol_JCZFiber_Thread &t = *boardThread;
    bool hasCut = false;
    for (const SubLayer &sub : cut->subLayers)
        hasCut = hasCut || sub.type == 0;
    const bool dots = (s.dotMode && hasCut) || (s.type == 4 && cut->ditherMode == 11);
    // A new pulse width is sent between switching 0x8021 off and on again, with a wait before the
    // switch back. The remembered width avoids this long sequence for layers that share it, and
    // the two flags keep the next block from opening and waiting a second time.
    if ((fiberType == 1 || fiberType == 3) && qPulseWidthEnabled && int(std::lround(s.QPulseWidth)) != lastMopaWidth) {
        const int width = int(std::lround(s.QPulseWidth));
        t.addListCommand(0x8021, 0);
        t.addListCommand(0x8026, 0, width);
        t.listDelay(100000);
        t.addListCommand(0x8021, 1);
        lastMopaWidth = width;
        t.listDelay(int(openMODelay));
        oscillatorOpened = true;
        openMODelayDone = true;
    }
    const double f = s.frequency;
    if (laserType == 1) {
        if (!oscillatorOpened) {
            t.addListCommand(0x8021, 1);
            oscillatorOpened = true;
        }
        if (!openMODelayDone) {
            t.listDelay(int(openMODelay));
            openMODelayDone = true;
        }
        // The period is counted in 50 ns steps here and 100 ns steps in the other branch: 20000 Hz
        // gives 1000 here and 500 there. A frequency of 0 sends nothing, so the earlier period
        // stays.
        const int h = f > 0 ? int(std::lround(2e7 / f)) : 0;
        if (f > 0 && h != t.cacheQPeriod) {
            t.cacheQPeriod = h;
            t.cacheQPeriodNs = int(std::lround(1e9 / f));
            t.addListCommand(0x801B, h);
        }
    } else if (f > 0) {
        const int h = int(std::lround(1e7 / f));
        if (h != t.cacheQPeriod) {
            t.cacheQPeriodNs = int(std::lround(1e9 / f));
            t.cacheQPeriod = h;
            t.addListCommand(0x800A, h);
            if (laserType == 3)
                t.addListCommand(0x800B, h);
        }
        if (laserType == 0 || laserType == 2) {
            // Percentages of the period in 50 ns steps, capped at 16 bits: a period of 50000 ns
            // with a start of 10 percent gives 5000 ns, or 100 steps.
            const double p = t.cacheQPeriodNs;
            t.addListCommand(0x801E, std::min(int(std::lround(p * fpkStart / 100.0 / 50.0)), 0xFFFF),
                             std::min(int(std::lround(p * fpkIncrement / 100.0 / 50.0)), 0xFFFF), 0,
                             fpkEnable ? 1 : 0);
        }
    }
    // Laser type 2 gets its pulse width through the power call, so the rest of the job must not
    // send a power for it; each later listPower is kept behind a check of the type.
    if (laserType == 2)
        t.listPower(s.QPulseWidth);
    else
        t.listPower(dots ? s.maxPower : s.maxPower * fraction);
    // The layer's values are in the job's field, the device's mm on the lens.
    const float k = float(fieldPerLensMm());
    t.listJumpSpeed(s.OverrideGalvoTimings ? s.JumpSpeed : jumpSpeed * k);
    t.listMarkSpeed(std::min(s.speed, maxSpeed * k));
    t.listLaserOnDelay(byOverride(s, s.LaserOn_TC, laserOnTC));
    t.listLaserOffDelay(byOverride(s, s.LaserOff_TC, laserOffTC));
    t.listPolygonDelay(byOverride(s, s.Polygon_TC, polygonTC));
    t.setJumpDelayParams(byOverride(s, s.MinJumpDelay, minJumpDelay), byOverride(s, s.MaxJumpDelay, maxJumpDelay),
                         s.OverrideGalvoTimings ? s.JumpDistLimit : maxJumpDistance * k);
}

void Protocol_JCZFiber::outputWobble(PathShape *path, const SubLayer &s)
{
    Protocol_JCZFiber_Thread &t = *boardThread;
    // Circle radius in mm. The segment count n keeps each chord within 0.025 mm of the arc, and m
    // is the next multiple of four above it: a size of 1 gives r = 0.5, n = 10 and m = 12. At a
    // radius of 0.025 or less n stays 4, as the formula would leave its useful range.
    const double r = s.wobbleSize / 2.0;
    int n = 4;
    if (r > 0.025)
        n = std::max(4, int(std::ceil(2.0 * M_PI / (2.0 * std::acos((r - 0.025) / r)))));
    const int m = 4 * (n / 4) + 4;
    // A step of zero would never reach the end of the outline.
    const float step = std::max(s.wobbleStep, 0.001f);
    PathWalker walker;
    walker.start(path);
    do {
        const bool contourStart = walker.newSubpath;
        const Point2 p = walker.point();
        // Runs to m inclusive, so the last point repeats the first and closes the circle. Only the
        // first circle of an outline is reached by a jump; the others are joined by marking.
        for (int k = 0; k <= m; ++k) {
            const double a = 2.0 * M_PI * k / m;
            const QPointF b = fieldPoint(Point2(float(p.x + std::sin(a) * r), float(p.y + std::cos(a) * r)));
            if (k == 0 && contourStart)
                t.listJumpTo(b, true);
            else
                t.listMarkTo(b);
        }
    } while (walker.advance(step));
}

// Each vertex is one dot, with its shade from 0 to 1 in cp1.x; a non-zero low byte of smooth
// begins a new row. The dots are reached by jumps, so the layer's marking speed is set as the jump
// speed within a row and the real one is restored at the end.
void Protocol_JCZFiber::outputDots(PathShape *path, const SubLayer &s, float &fraction)
{
    Protocol_JCZFiber_Thread &t = *boardThread;
    const double tmin = s.startDelay * 1000.0;
    const double tmax = s.endDelay * 1000.0;
    for (int i = 0; i < path->verts.size(); ++i) {
        const PathVertex &v = path->verts[i];
        if (v.smooth & 0xFF) {
            if (i != 0) {
                t.addListCommand(0x801C, 0);
                t.listJumpSpeed(s.JumpSpeed);
            }
            t.addListCommand(0x801C, 10);
            t.listPower(0);
            fraction = 0;
            t.listJumpSpeed(s.speed);
        }
        t.listJumpTo(fieldPoint(v.pos), true);
        // Every dot asks for its shade's power: the power of 0 at a row's start is no shade's, so
        // a white dot there would fire at 0 and one after a grey dot at the Min Power. The
        // encoder sends only a power that differs from the one in force.
        const float f = v.cp1.x;
        if (laserType != 2)
            t.listPower(std::min(100.0f, std::max(0.0f, s.minPower + (s.maxPower - s.minPower) * f)));
        fraction = f;
        // The shade picks the dwell between the two delays, in tenths of the scaled value: delays
        // of 1 and 3 with a shade of 0.5 give 2000, then 200. The command's argument is capped at
        // 0x7FFF.
        const int dwell = int(std::trunc(tmin + (tmax - tmin) * f)) / 10;
        t.addListCommand(0x8003, std::min(std::max(dwell, 0), 0x7FFF));
    }
    t.addListCommand(0x801C, 0);
    t.listJumpSpeed(s.JumpSpeed);
}

// Marks the lines from firstPrim on and jumps only where a line does not continue the previous
// one. fraction and lastEndVertex go back to the caller, so the next pass knows the power in force
// and where the beam stands.
void Protocol_JCZFiber::outputVectors(PathShape *path, const SubLayer &s, int firstPrim, bool perPointPower,
                                      float &fraction, int &lastEndVertex)
{
    Protocol_JCZFiber_Thread &t = *boardThread;
    const int offDelay = byOverride(s, s.LaserOff_TC, laserOffTC);
    const int endDelay = byOverride(s, s.End_TC, endTC);
    // Far outside the board's 16-bit range, so no real start point can equal it before the first
    // line is drawn.
    QPointF lastEnd(-1000000, -1000000);
    const int vertexCount = path->verts.size();
    for (int k = std::max(0, firstPrim); k < path->prims.size(); ++k) {
        const PathPrim &prim = path->prims[k];
        if (prim.start < 0 || prim.start >= vertexCount || prim.end < 0 || prim.end >= vertexCount)
            continue;
        const PathVertex &a = path->verts[prim.start];
        const QPointF start = fieldPoint(a.pos);
        // A line continues the last one if it shares its vertex or its board position. As
        // lastEndVertex survives from pass to pass, a closed outline starts its next pass without
        // a jump.
        if (prim.start != lastEndVertex && start != lastEnd) {
            // Before the first line of this call there is no mark to finish, so the closing delays
            // are left out.
            if (k != firstPrim) {
                if (perPointPower) {
                    t.listDelay(offDelay);
                    t.addListCommand(0x801C, 0);
                }
                t.listDelay(endDelay);
            }
            if (perPointPower) {
                if (k != firstPrim) {
                    t.listJumpSpeed(s.JumpSpeed);
                    t.listPower(0);
                    fraction = 0;
                }
                t.listJumpTo(start, true);
                t.listJumpSpeed(s.speed);
                t.addListCommand(0x801C, 10);
            } else {
                t.listJumpTo(start, true);
            }
        }
        // Sent only when the shade changes: with powers from 10 to 50 a shade of 0.25 gives 20. A
        // line takes the shade of its start vertex.
        if (perPointPower && a.cp1.x != fraction) {
            t.listPower(std::min(100.0f, std::max(0.0f, s.minPower + (s.maxPower - s.minPower) * a.cp1.x)));
            fraction = a.cp1.x;
        }
        const QPointF end = fieldPoint(path->verts[prim.end].pos);
        t.listMarkTo(end);
        lastEndVertex = prim.end;
        lastEnd = end;
    }
    if (perPointPower) {
        t.listDelay(offDelay);
        t.addListCommand(0x801C, 0);
    } else {
        t.listDelay(endDelay);
    }
}

// Queues the whole plan. The caller must make sure that plan is not null and no job is running,
// since the queue is reset at once. fieldCentre is taken off every point through buildCentre. An
// empty plan still succeeds and just sends the beam to the centre.
bool Protocol_JCZFiber::BuildJob(CutBuilder *plan, const JobParameters &params, Point2 fieldCentre)
{
    if (!boardThread)
        return false;
    Protocol_JCZFiber_Thread &t = *boardThread;
    t.resetJob();
    // Starting at 0x8000 makes the last position (0, 0), the field centre, unless the board
    // reports another. The subtraction matches the centre-based values of toBoard.
    int x = 0x8000, y = 0x8000;
    t.readPosition(x, y);
    t.setLastPosition(QPointF(x - 0x8000, y - 0x8000));
    t.addListCommand(0x8051);
    t.markJob = true;
    t.redLightJob = false;
    t.jobFailed = false;
    t.postRequest(Protocol_JCZFiber_Thread::StartJob);

    // When the oscillator is not run on demand it counts as open from the start, so layerSetup
    // sends no opening command for it on a plain fiber layer.
    oscillatorOpened = !oscillatorOnDemand;
    openMODelayDone = false;
    lastMopaWidth = 0;
    const CutSetting *layer = nullptr;
    bool anyShape = false;
    buildCentre = fieldCentre;
    const int firstShape = params.resume ? params.resumeShape : 0;
    for (int index = std::max(0, firstShape); index < plan->output.size(); ++index) {
        Shape *shape = plan->output[index];
        if (!shape)
            continue;
        anyShape = true;
        PathShape *path = shape->type() == Shape::Kind_Path ? shape->toPath() : nullptr;
        if (!path) {
            qDebug() << "hit a non-path shape during output";
            continue;
        }
        if (path->prims.isEmpty() || path->verts.isEmpty() || !shape->cutSetting
            || shape->cutSetting->subLayers.isEmpty())
            continue;
        PathShape *p = path;
        float fraction = p->verts[0].cp1.x;
        bool varies = false;
        for (const PathVertex &v : p->verts)
            varies = varies || v.cp1.x != fraction;
        const CutSetting *cut = shape->cutSetting;
        // Only the first sub-layer supplies the values; the others matter just for finding out
        // whether one of them is a cut.
        const SubLayer s = cut->subLayers.first();
        if (cut != layer) {
            layerSetup(cut, s, fraction);
            layer = cut;
        }
        // One shade for the whole shape: its power is sent here, as layerSetup runs only for a new
        // layer. A maximum of 80 with a shade of 0.5 gives 40. Otherwise -1 marks the power as
        // unknown, so that outputVectors sends it with the first line.
        if (!varies && fraction != -1.0f && laserType != 2)
            t.listPower(s.maxPower * fraction);
        else
            fraction = -1.0f;
        bool hasCut = false;
        for (const SubLayer &sub : cut->subLayers)
            hasCut = hasCut || sub.type == 0;
        const bool dots = (s.dotMode && hasCut) || (s.type == 4 && cut->ditherMode == 11);
        const bool imageDots = s.type == 4 && cut->ditherMode == 11;
        const bool atStart = params.resume && index == params.resumeShape;
        int lastEndVertex = -1;
        // The resumed shape begins at resumePass, and resumePrim applies to that pass alone; later
        // passes and shapes run in full.
        for (int pass = atStart ? std::max(0, params.resumePass) : 0; pass < s.numPasses; ++pass) {
            const int firstPrim = atStart && pass == params.resumePass ? params.resumePrim : 0;
            if (s.startDelay > 0)
                t.listDelay(int(s.startDelay * 1000.0f));
            if (s.wobbleEnable)
                outputWobble(p, s);
            else if (dots) {
                if (imageDots)
                    outputDots(p, s, fraction);
            } else {
                outputVectors(p, s, firstPrim, varies && laserType != 2, fraction, lastEndVertex);
            }
            if (s.endDelay > 0)
                t.listDelay(int(s.endDelay * 1000.0f));
        }
    }
    if (laserType != 1 && oscillatorOpened && oscillatorOnDemand)
        t.addListCommand(0x8021, 0);
    if (!params.rotaryMode) {
        const QPointF centre = toBoard(Point2(0, 0));
        // Without shapes layerSetup never ran, so the jump speed and delay for the way back have
        // to be sent here. The delay goes out in tenths: 300 is sent as 30.
        if (!anyShape) {
            t.listJumpSpeed(float(jumpSpeed * fieldPerLensMm()));
            if (maxJumpDelay / 10 != t.cacheJumpDelay) {
                t.cacheJumpDelay = maxJumpDelay / 10;
                t.addListCommand(0x800D, maxJumpDelay / 10);
            }
            // The device's delay was just sent for this jump.
            t.listJumpTo(centre, false);
        } else {
            t.listJumpTo(centre, true);
        }
    }
    // Must be the last step: commands in a packet that is not full would otherwise not get into
    // the queue.
    t.padAndQueueLast();
    return true;
}
