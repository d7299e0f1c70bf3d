/*
 * Turns planned cut shapes into G-code text, and sends jogs, frames and homing to the controller.
 * GenerateJob sets up rotary, origin and number format, writes the start block, passes each path
 * to WriteShape and adds the end block. WriteShape chooses vector or raster output for each pass.
 * The writers share currentX, currentY, currentZ, motionState, lastFeed and lastPower, which
 * mirror what the text so far has told the controller, so lines must be written in the order they
 * will run. Direct moves build a short program and hand it to SendJob as commands.
 */
#include "Protocol_GCode.h"

#include "CutBuilder.h"
#include "CutSetting.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "GlobalTables.h"
#include "JobParameters.h"
#include "PathShape.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread.h"
#include "Rect2.h"
#include "SubLayer.h"
#include "ThumbnailRenderer.h"

#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QJsonValue>

#include <cmath>

namespace {

// One threshold serves positions in millimetres, power and feed: a change smaller than this is not
// worth a word in the output.
constexpr float kTolerance = 0.0025f;

Point2 vertexPos(PathShape *path, int index)
{
    return path->verts.at(index).pos;
}

// The cut planner keeps the power factor of the segment ending at a vertex in its first
// control point.
float vertexFactor(PathShape *path, int index)
{
    return path->verts.at(index).cp1.x;
}

} // namespace

Protocol_GCode::Protocol_GCode()
{
    // Mode 1 turns the tool on at the job start and lets motion and S words control the burn. Mode
    // 0 writes a tool command whenever output changes between travel and burn.
    powerMode = 1;
    sScale = 1.0f;
    homeOnConnect = true;
    enableUserFinish = true;
    baudRate = 115200;
    targetBufferSize = 128;
}

void Protocol_GCode::LoadDeviceSettings()
{
    LoadClassicSettings();

    // Axis options follow the device selected in the main window, and only a G-code one.
    bool swap = false;
    bool negative = false;
    if (currentDevice != nullptr && currentDevice->isGCode) {
        const QJsonValue s = currentDevice->Settings.value(QStringLiteral("SwapXYOutput"));
        const QJsonValue n = currentDevice->Settings.value(QStringLiteral("NegativeWorkspace"));
        // A missing key or a value that is not a boolean counts as off.
        swap = s.isBool() && s.toBool();
        negative = n.isBool() && n.toBool();
    }
    // Runs for other device types too, with both options off, so a mapping from an earlier device
    // does not linger.
    SetAxisMapping(swap, negative);
}

bool Protocol_GCode::Start()
{
    // The lambda goes through the virtual CreateThread, so a derived protocol gets its own thread
    // type streamed.
    return StartStreaming([this] { return CreateThread(); });
}

// Asks the controller again instead of returning the stored position. On false the references are
// left untouched, which is why TraceFrame resets its copies.
bool Protocol_GCode::GetPosition(float &x, float &y, float &z, float &u)
{
    if (!CanSendMove())
        return false;
    if (!QueryFreshPosition(PositionQueryCommand()))
        return false;
    x = position[0];
    y = position[1];
    z = position[2];
    u = position[3];
    return true;
}

// Writes one XY line with its own unit, G54 and distance mode, so it does not depend on the state
// left by earlier commands. A speed of zero or less selects G0 without F and S words. Speeds come
// in per second and feeds go out per minute: with DistanceScale 1, a speed of 100 is written as a
// feed of 6000.
void Protocol_GCode::WriteMoveXY(bool withX, float x, bool withY, float y, float speed,
                                 float power, bool absolute, QByteArray &out)
{
    const float ls = DistanceScale;
    AppendUnitWord(out);
    out += "G54\n";
    out += absolute ? "G90\n" : "G91\n";
    out += speed > 0.0f ? "G1 " : "G0 ";
    // An axis that was not asked for gets no word at all; a zero would send it to the origin in
    // absolute mode.
    if (withX) {
        out += ' ';
        out += xLetter;
        FormatNumber(x * ls * signFactor, coordinateDecimals, out);
    }
    if (withY) {
        out += ' ';
        out += yLetter;
        FormatNumber(y * ls * signFactor, coordinateDecimals, out);
    }
    if (speed > 0.0f) {
        out += " F";
        FormatNumber(speed * 60.0f * ls, coordinateDecimals - 1, out);
        out += " S";
        FormatNumber(PowerWordValue(power, MoveSScale()), powerDecimals, out);
    }
    out += '\n';
}

// Returns the controller to absolute mode after a possible G91 move. The fire command comes last
// because M2 also stops the tool under the G-code standard, which would end a beam lit before it.
void Protocol_GCode::FinishMove(float power, QByteArray &out)
{
    out += "G90\n";
    if (EmitsProgramEnd())
        out += "M2\n";
    if (power > 0.0f)
        out += FireCommand(power);
}

// True reports the transfer only, not that the head has arrived; TraceFrame polls for that
// separately.
bool Protocol_GCode::SendMoveCommand(const QByteArray &command)
{
    LogCommand(command);
    return SendJob(command, 0, true) == TransferDone;
}

bool Protocol_GCode::MoveAxes(bool withX, float x, bool withY, float y, float speed,
                              float powerPct, bool absolute)
{
    if (!CanSendMove())
        return false;
    const float power = MovePower(powerPct);
    QByteArray command;
    WriteMoveXY(withX, x, withY, y, speed, power, absolute, command);
    FinishMove(power, command);
    return SendMoveCommand(command);
}

// Runs as two lines, XY first and Z after it. The Z line has no unit or G90/G91 word and relies on
// those WriteMoveXY has just written, so the order cannot be swapped.
bool Protocol_GCode::MoveToXYZ(float x, float y, float z, float speedXY, float speedZ,
                               float powerPct, bool absolute)
{
    if (!CanSendMove())
        return false;
    const float power = MovePower(powerPct);
    const float ls = DistanceScale;
    QByteArray command;
    WriteMoveXY(true, x, true, y, speedXY, power, absolute, command);
    command += speedZ > 0.0f ? "G1 " : "G0 ";
    command += " Z";
    FormatNumber(z * ls, coordinateDecimals, command);
    if (speedZ > 0.0f) {
        command += " F";
        FormatNumber(speedZ * 60.0f * ls, coordinateDecimals - 1, command);
    }
    command += '\n';
    FinishMove(power, command);
    return SendMoveCommand(command);
}

bool Protocol_GCode::MoveZ(float z, float speed, float powerPct, bool absolute)
{
    if (!CanSendMove())
        return false;
    const float power = MovePower(powerPct);
    // The flip applies to absolute and incremental moves alike: with NegativeZ set, a request for
    // 5 is written as -5.
    if (ProfileBoolSetting("NegativeZ"))
        z = -z;
    const float ls = DistanceScale;
    QByteArray command;
    AppendUnitWord(command);
    command += "G54\n";
    command += absolute ? "G90\n" : "G91\n";
    command += speed > 0.0f ? "G1 " : "G0 ";
    command += "Z ";
    FormatNumber(z * ls, coordinateDecimals, command);
    if (speed > 0.0f) {
        command += "F";
        FormatNumber(speed * 60.0f * ls, coordinateDecimals - 1, command);
        command += " S";
        FormatNumber(PowerWordValue(power, MoveSScale()), powerDecimals, command);
    }
    command += '\n';
    FinishMove(power, command);
    return SendMoveCommand(command);
}

bool Protocol_GCode::MoveU(float u, float speed, float powerPct, bool absolute)
{
    if (!CanSendMove())
        return false;
    const float power = MovePower(powerPct);
    // The rotary value is never scaled to inches, so the unit word stays metric.
    QByteArray command("G21 ");
    // Brings the shared precision in line with the G21 just written, since this method does not go
    // through AppendUnitWord.
    coordinateDecimals = 3;
    command += "G54\n";
    command += absolute ? "G90\n" : "G91\n";
    command += speed > 0.0f ? "G1 " : "G0 ";
    command += " A";
    FormatNumber(u, 3, command);
    if (speed > 0.0f) {
        command += "F";
        FormatNumber(speed * 60.0f, 2, command);
        command += " S";
        FormatNumber(PowerWordValue(power, MoveSScale()), powerDecimals, command);
    }
    command += '\n';
    FinishMove(power, command);
    return SendMoveCommand(command);
}

bool Protocol_GCode::SetUserOrigin()
{
    return StoreUserOrigin(PositionQueryCommand());
}

bool Protocol_GCode::ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed,
                               float powerPct, bool keepLaserOn, bool wait)
{
    // The corners run around the rectangle without repeating the first one; TraceFrame closes the
    // loop.
    const QVector<Point2> corners = {Point2(bounds.x, bounds.y),
                                     Point2(bounds.x + bounds.width, bounds.y),
                                     Point2(bounds.x + bounds.width, bounds.y + bounds.height),
                                     Point2(bounds.x, bounds.y + bounds.height)};
    return TraceFrame(corners, params, speed, powerPct, keepLaserOn, wait);
}

bool Protocol_GCode::ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params,
                                    float speed, float powerPct, bool keepLaserOn, bool wait)
{
    // A single point has no outline to trace, so it is refused before any command is built.
    if (outline.size() < 2)
        return false;
    return TraceFrame(outline, params, speed, powerPct, keepLaserOn, wait);
}

// Builds and sends one program that travels to the outline, traces it closed and, in the relative
// modes, returns to where the head stood. It borrows the job writers, so it first sets the
// position, feed, power and origin fields they read. Origin mode 0 places the frame from the head,
// 1 from the user origin and 2 in absolute coordinates.
bool Protocol_GCode::TraceFrame(const QVector<Point2> &outline, const JobParameters &params,
                                float speed, float powerPct, bool keepLaserOn, bool wait)
{
    if (!CanSendMove() || outline.isEmpty())
        return false;
    const float power = MovePower(powerPct);
    const int mode = params.originMode;
    float machineX = 0.0f;
    float machineY = 0.0f;
    if (mode == 1) {
        if (SendCommand(PositionQueryCommand(), true)) {
            machineX = position[0];
            machineY = position[1];
        }
    }
    // Paired with ResetRotaryState below: an exit added between them would leave the rotary
    // settings in force for later moves.
    SetRotaryState(params);
    if (UsesSValue())
        sScale = PowerScale();

    QByteArray out("G00 G17 G40 ");
    AppendUnitWord(out);
    out += "G54\n";
    relativeMode = mode != 2;
    out += relativeMode ? "G91\n" : "G90\n";
    // The offsets are already taken off each target below, so the origin that WriteVectorMove
    // subtracts has to be zero.
    originX = 0.0f;
    originY = 0.0f;
    originZ = 0.0f;
    currentX = 0.0;
    currentY = 0.0;
    motionState = 0;
    // No real feed or power is negative, so the first burn move is sure to write its F word and
    // see its power as changed.
    lastFeed = -1.0f;
    lastPower = -1.0f;
    currentSpeed = speed;
    currentPower = power;
    // A frame without power is still traced with G1 moves. The lock stops WritePowerChange from
    // turning the tool on for them in power mode 0.
    laserLocked = power <= 0.0f;

    float offsetX = 0.0f;
    float offsetY = 0.0f;
    if (mode == 0) {
        offsetX = params.startX;
        offsetY = params.startY;
    } else if (mode == 1) {
        // Makes targets relative to the head. With the head at 50, startX 10 and the user origin
        // at 30, the offset is 50 + 10 - 30 = 30; an outline point at 10 becomes -20, and 50 - 20
        // lands on the user origin.
        offsetX = machineX + params.startX - userOriginX;
        offsetY = machineY + params.startY - userOriginY;
    }
    float px = 0.0f;
    float py = 0.0f;
    float pz = 0.0f;
    float pu = 0.0f;
    if (!GetPosition(px, py, pz, pu)) {
        px = 0.0f;
        py = 0.0f;
    }
    // Relative output counts from the head, so the writers start at 0 there; absolute output
    // starts from the position just read.
    const float headX = mode == 2 ? px : 0.0f;
    const float headY = mode == 2 ? py : 0.0f;
    currentX = headX;
    currentY = headY;

    const float start[2] = {outline.first().x - offsetX, outline.first().y - offsetY};
    const bool rapid = std::fabs(headX - start[0]) > 0.1f || std::fabs(headY - start[1]) > 0.1f;
    if (rapid)
        WriteVectorMove(0, start, out, false, 0.0f, true);
    if (power > 0.0f)
        out += ToolCommand(true, false);
    // When no travel was needed, the first trace move is forced instead, so one line at the start
    // states both coordinates whatever their size.
    bool first = !rapid;
    // Starts at the second point and wraps around, so four corners are visited as 1, 2, 3, 0 and
    // the outline ends closed.
    for (int i = 1; i <= outline.size(); ++i) {
        const Point2 &p = outline.at(i % outline.size());
        const float target[2] = {p.x - offsetX, p.y - offsetY};
        WriteVectorMove(1, target, out, false, 0.0f, first);
        first = false;
    }
    float end[2] = {start[0], start[1]};
    if (power > 0.0f && !keepLaserOn)
        out += ToolCommand(false, true);
    // In relative output 0, 0 is the place the head started from, so this undoes the whole
    // excursion.
    if (relativeMode) {
        const float home[2] = {0.0f, 0.0f};
        WriteVectorMove(0, home, out, false, 0.0f, false);
        end[0] = 0.0f;
        end[1] = 0.0f;
    }
    if (power > 0.0f && !keepLaserOn)
        out += "G0";
    out += "\nG90\n";
    // Without a wait, or on a controller that gets no M2, the program simply ends in G90.
    const bool programEnd = wait && EmitsProgramEnd();
    if (programEnd)
        out += "M2\n";
    ResetRotaryState();
    // These fields are shared with the other writers; a lock or relative mode left set would
    // change the text they produce.
    laserLocked = false;
    relativeMode = false;
    LogCommand(out);
    const bool sent = SendJob(out, 0, true) == TransferDone;
    if (sent && wait) {
        if (programEnd) {
            // The pause comes before the first poll, since a busy state that has not been reported
            // yet would end the loop at once.
            QThread::msleep(500);
            while (IsBusy() && IsConnected())
                QThread::msleep(100);
        } else {
            // In the relative modes the output's 0, 0 is where the head started.
            const float baseX = mode == 2 ? 0.0f : px;
            const float baseY = mode == 2 ? 0.0f : py;
            // In the relative modes the end point is where the head stood before the trace, so
            // waiting for that alone could match immediately.
            if (rapid)
                WaitForPosition(Point2(start[0] + baseX, start[1] + baseY), 0.1f, 30000);
            WaitForPosition(Point2(end[0] + baseX, end[1] + baseY), 0.1f, 30000);
        }
    }
    // The waits only delay the return: a timeout or a lost connection during them still returns
    // true once the program was sent.
    return sent;
}

// Polls until the head is idle within the tolerance on both axes. The position is queried only
// when the controller is not busy, and a failed query counts as not there yet. The timeout is
// checked between rounds, so a slow query can overrun it.
bool Protocol_GCode::WaitForPosition(const Point2 &point, float tolerance, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (!IsConnected() || timer.elapsed() > timeoutMs)
            return false;
        float x = 0.0f;
        float y = 0.0f;
        if (!IsBusy() && GetPositionXY(x, y) && std::fabs(x - point.x) < tolerance
            && std::fabs(y - point.y) < tolerance) {
            if (DebugLogging())
                qDebug() << "Reached position!";
            return true;
        }
        QThread::msleep(50);
    }
}

bool Protocol_GCode::Home(float)
{
    const QByteArray command = HomeCommand();
    // An empty command means the machine has no homing, so a derived class can switch it off by
    // returning nothing. The speed argument is not used.
    if (command.isEmpty() || !CanSendMove())
        return false;
    return SendCommand(command, false);
}

QByteArray Protocol_GCode::HomeCommand()
{
    return "G28.2\n";
}

// Carries no newline, unlike the homing and position commands here; WritePulse adds one when it
// returns to this mode after a pulse.
QByteArray Protocol_GCode::PowerModeCommand()
{
    return "M4";
}

// Governs M2 after direct moves, waited frames and jobs. Where it is false, TraceFrame waits by
// position instead of by busy state.
bool Protocol_GCode::EmitsProgramEnd()
{
    return true;
}

// Tells how the controller reads the P word of G4. AppendDwellWord takes both the value and its
// number of decimals from this answer, so an override changes the two together.
bool Protocol_GCode::DwellInMilliseconds()
{
    return true;
}

QByteArray Protocol_GCode::PositionQueryCommand()
{
    return "?\n";
}

// Stores the settings GenerateJob reads for Z: the axis is enabled, keeps its sign, and is
// absolute unless the job itself is relative.
void Protocol_GCode::StoreKivlaserZAxis()
{
    if (profile == nullptr)
        return;
    profile->SetBool("EnableZ", true);
    profile->SetBool("RelativeZOnly", false);
    profile->SetBool("NegativeZ", false);
}

// Closes a job according to its origin mode and must run while currentX, currentY and currentZ
// still hold the last written position. Mode 0 travels back by the distance covered; modes 1 and 2
// switch to absolute output and go to the finish position if that is enabled. Another mode gets
// only the power-off lines.
QByteArray Protocol_GCode::JobEndCommand(int originMode)
{
    QByteArray out;
    out += "G1 S0\n";
    if (powerMode == 1)
        out += ToolCommand(false, true);
    const bool returnZ = SupportsZ() && ProfileBoolSetting("EnableZ");
    if (originMode == 0 || originMode == 1) {
        // Written before the G90 below, while the output is still in the relative mode the job ran
        // in.
        if (returnZ)
            WriteZMove(0.0f, out);
        if (originMode == 0) {
            out += "; return to starting pos\n";
            out += "G0 ";
            out += xLetter;
            FormatNumber(float(-currentX) * DistanceScale * signFactor, coordinateDecimals, out);
            out += yLetter;
            // currentY is kept in design millimetres, so the rotary scale has to be applied again
            // to undo the travel. With both scales and signFactor at 1, a job that ended at 30
            // writes -30.
            FormatNumber(float(-currentY) * rotaryScale * DistanceScale * signFactor,
                         coordinateDecimals, out);
            out += '\n';
            return out;
        }
    }
    if (originMode == 1 || originMode == 2) {
        out += "G90\n";
        if (enableUserFinish) {
            out += "; return to user-defined finish pos\n";
            out += "G0 ";
            out += xLetter;
            FormatNumber(userFinishX * DistanceScale * signFactor, coordinateDecimals, out);
            out += yLetter;
            FormatNumber(userFinishY * DistanceScale * signFactor, coordinateDecimals, out);
            out += '\n';
        }
    }
    return out;
}

// The last argument is ignored. A null plan is refused before anything is appended to the output.
bool Protocol_GCode::GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                                  bool)
{
    if (plan == nullptr)
        return false;
    return GenerateJob(plan->output, params, out);
}

// Appends a complete program to the output without clearing it. The sequence matters: rotary and
// origin state first, then comments and the start block, which sets relativeMode, and only then
// the position fields and shapes. Null shapes and entries without a usable path are skipped, so
// shape indexes used for resuming still refer to the full list.
bool Protocol_GCode::GenerateJob(const QVector<Shape *> &shapes, const JobParameters &params,
                                 QByteArray &out)
{
    const bool announced = streamThread != nullptr && streamThread->clusterAnnounced;
    // Without an announcement the limit is 8, which is then used only for file output.
    outputClusterSize = announced ? int(streamThread->clusterSize) : 8;
    // Stock firmware answers "error:1" to every clustered line: a streamed job is clustered only
    // for a controller that announced it. A file follows the device setting.
    clusterLines = clustering && (announced || params.toFile);
    if (clustering && !clusterLines)
        PostMessage(tr("G-code clustering is on, but the controller has not announced it; "
                       "raster lines are sent unclustered"),
                    ProtocolMsgCallback::MsgError);
    out.reserve(out.size() + 1024 * 1024);

    if (params.rotaryMode) {
        rotaryOn = true;
        const int axis = params.rotaryAxis;
        // An axis index outside the letter table falls back to Y.
        rotaryLetter = axis >= 0 && axis < axisLetters.size() ? axisLetters.at(axis) : 'Y';
        rotaryCircumference = params.rotaryDiameter * 3.1415927f;
        // Rotary units per millimetre of surface: a diameter of 50 gives a circumference of about
        // 157.08, so 360 steps per turn yield about 2.292. A zero diameter would divide by zero
        // and uses 1 instead.
        rotaryScale = rotaryCircumference > 0.0f ? params.rotarySteps / rotaryCircumference : 1.0f;
    } else {
        // Clears what an earlier rotary job left in these fields. Letter Y makes the writers use
        // the mapped yLetter.
        rotaryOn = false;
        rotaryLetter = 'Y';
        rotaryScale = 1.0f;
    }

    jobOriginX = params.startX;
    jobOriginY = params.startY;
    if (profile != nullptr && profile->EnableProcessOffset) {
        // The origin is later subtracted from each point, so subtracting the offset here adds it
        // to the output: with startX 0 and an offset of 2, a point at 10 comes out at 12.
        jobOriginX -= profile->ProcessOffsetX;
        jobOriginY -= profile->ProcessOffsetY;
    }
    Rect2 bounds;
    bool started = false;
    for (Shape *shape : shapes) {
        if (shape == nullptr)
            continue;
        const Rect2 b = shape->boundingBox();
        // The first box is taken as it is, so the default rectangle never becomes part of the
        // union.
        if (!started) {
            bounds = b;
            started = true;
        } else {
            bounds.include(b);
        }
    }
    // Affects only the bounds reported in the comments and header; the shapes keep their
    // coordinates.
    if (params.originMode == 0) {
        bounds.x -= jobOriginX;
        bounds.y -= jobOriginY;
    }
    // Index values above 1 mean inch output, where 0.001 is 0.0254 mm; the fourth decimal brings
    // the step down to about 0.0025 mm.
    coordinateDecimals = DisplayUnitsIndex > 1 ? 4 : 3;

    // Byte offset at which the final line count is inserted, or -1 when the format has none. It
    // stays valid because text is only appended until then.
    int insertAt = -1;
    if (DeviceTypeName() == QLatin1String("SnapMaker"))
        insertAt = WriteSnapMakerHeader(shapes, bounds, out);

    out += "; ";
    out += ProgramDisplayName.toUtf8();
    out += '\n';
    const char *originText = "origin type unset (error)";
    switch (params.originMode) {
    case 0: originText = "current position"; break;
    case 1: originText = "user origin"; break;
    case 2: originText = "absolute coords"; break;
    default: break;
    }
    out += "; " + DeviceTypeName().toUtf8() + " device profile, " + originText + '\n';
    out += "; Bounds: X" + QByteArray::number(double(bounds.x), 'f', 2) + " Y"
        + QByteArray::number(double(bounds.y), 'f', 2) + " to X"
        + QByteArray::number(double(bounds.x + bounds.width), 'f', 2) + " Y"
        + QByteArray::number(double(bounds.y + bounds.height), 'f', 2) + '\n';

    QString script;
    // The user's script is copied verbatim. The position fields do not follow any movement in it.
    if (profile != nullptr && profile->GetString("StartGCode", script) && !script.isEmpty()) {
        out += "\n;USER START SCRIPT\n" + script.toUtf8() + "\n;USER START SCRIPT\n\n";
    }
    if (DeviceTypeName() == QLatin1String("Tivane")) {
        out += "M101 P";
        insertAt = out.size();
        out += '\n';
    }

    WriteJobStart(shapes, params.originMode, out);

    // The shape loop.
    constantPower = false;
    // Zero is the job's own starting point: the head's place in mode 0, the user origin reached by
    // the start block in mode 1.
    currentX = currentY = currentZ = 0.0;
    enableZ = ProfileBoolSetting("EnableZ");
    // Reads the relativeMode that WriteJobStart has just set, so origin modes 0 and 1 make Z
    // relative whatever the profile says.
    zRelative = ProfileBoolSetting("RelativeZOnly") || relativeMode;
    // The absolute height is unknown at this point. A value far from real heights keeps AtZ from
    // treating the first Z target as already reached.
    if (!zRelative)
        currentZ = -10000.0;
    originX = jobOriginX;
    originY = jobOriginY;
    originZ = 0.0f;
    // Neither travel (0) nor burn (1), so the first move counts as a change of state.
    motionState = -1;
    lastFeed = -1.0f;
    lastPower = -1.0f;
    zSign = ProfileBoolSetting("NegativeZ") ? -1.0f : 1.0f;
    zStart = params.zStart;
    const QString type = DeviceTypeName();
    kivlaserMachine = type == QLatin1String("Kivlaser 2 / Core") || type == QLatin1String("Kivlaser Pro");

    // Carried from shape to shape, so the setting comment, the air command and the layer comment
    // are written when they change and not for each path.
    const void *lastSetting = nullptr;
    const void *lastComment = nullptr;
    int lastCommentPass = -1;
    for (int i = 0; i < shapes.size(); ++i) {
        if (params.resume && i < params.resumeShape)
            continue;
        Shape *shape = shapes.at(i);
        if (shape == nullptr)
            continue; // taken out of the plan by its caller
        PathShape *path = shape->type() == Shape::Kind_Path ? shape->toPath() : nullptr;
        if (path == nullptr || path->cutSetting == nullptr || path->prims.size() == 0) {
            if (DebugLogging())
                qDebug() << "Hit a non-PathShape entry in the group??";
            continue;
        }
        WriteShape(path, i, params, out, lastSetting, lastComment, lastCommentPass,
                   i == shapes.size() - 1);
    }
    if (powerMode == 0)
        out += ToolCommand(false, true);
    // There is no current layer here, so an override has to accept a null setting.
    out += AirAssistCommand(false, nullptr);
    constantPower = false;

    WriteJobEnd(shapes, params.originMode, out);

    if (profile != nullptr && profile->GetString("EndGCode", script) && !script.isEmpty())
        out += "\n;USER END SCRIPT\n" + script.toUtf8() + "\n;USER END SCRIPT\n";
    if (EmitsProgramEnd())
        out += "M2\n";
    // Done last, when the newlines are final. The inserted digits add no line, so the count stays
    // right.
    if (insertAt >= 0)
        out.insert(insertAt, QByteArray::number(out.count('\n')));
    return true;
}

// Writes one path: setting comment and air, travel to its start, tool mode, height, start delay,
// the passes, end delay and Z return. GenerateJob guarantees a cut setting and at least one piece,
// which the first lines rely on. The reference arguments remember the previous shape's setting and
// comment.
void Protocol_GCode::WriteShape(PathShape *path, int shapeIndex, const JobParameters &params,
                                QByteArray &out, const void *&lastSetting,
                                const void *&lastComment, int &lastCommentPass, bool lastShape)
{
    CutSetting *setting = path->cutSetting;
    const SubLayer sub = setting->mainSubLayer();
    if (setting != lastSetting) {
        // The comment names the values the words carry, held as the writer holds them.
        out += "; " + setting->typeKeyword().toUtf8() + " @ ";
        FormatNumber(FeedWordMmS(sub.speed) * SpeedScale, coordinateDecimals, out);
        out += ' ' + SpeedUnitLabel.toUtf8() + ", "
            + QByteArray::number(double(PowerWordValue(sub.maxPower, 100.0f)), 'f', 1) + "% power\n";
        out += AirAssistCommand(sub.runBlower, setting);
        lastSetting = setting;
    }
    currentSpeed = FeedWordMmS(sub.speed);
    // Burn power is floor + span * vertex factor. For an image in dither mode 9 with minimum 10,
    // maximum 60 and powerScale 1, a factor of 0.5 gives 10 + 50 * 0.5 = 35; with the floor at 0
    // the same factor gives 30.
    const float floor = (setting->isImage() && setting->ditherMode == 9) ? sub.minPower : 0.0f;
    const float span = path->powerScale * (sub.maxPower - floor);
    // Cut-setting delays are milliseconds, as the layer editors show them.
    float startDelay = sub.startDelay;
    float endDelay = sub.endDelay;
    if (!setting->hasLine()) {
        startDelay = 0.0f;
        endDelay = 0.0f;
    }

    const PathPrim &first = path->prims.at(0);
    const Point2 p0 = vertexPos(path, first.start);
    const float start[2] = {p0.x, p0.y};
    // Forced, so both coordinates are written even if the head is already there.
    WriteVectorMove(0, start, out, false, 0.0f, true);

    if (powerMode == 1) {
        const bool before = constantPower;
        constantPower = sub.forceConstantPower;
        // In mode 1 the vector moves write no tool commands, so a change of constantPower must be
        // announced here.
        if (constantPower != before)
            out += ToolCommand(true, true);
    }
    if (DeviceTypeName() == QLatin1String("Kivlaser Pro")) {
        constantPower = sub.forceConstantPower;
        out += constantPower ? "M902S" : "M901S";
        out += QByteArray::number(double(sub.dccValue), 'g', 6) + '\n';
    }
    const bool zOn = SupportsZ() && enableZ;
    // Sets the cutting height before the start delay, so a pulse there burns at the height of the
    // first pass.
    if (zOn)
        WriteZMove((zStart - sub.zOffset) * zSign, out);

    if (startDelay > 0.0f) {
        // With cut-through the delay becomes a burn on the spot; otherwise it is a plain wait with
        // the laser off.
        if (sub.enableCutThroughStart && SupportsCutThrough())
            WritePulse(sub.throughPower, startDelay, out);
        else
            WriteDwell(startDelay, out);
    }

    const int passes = sub.numPasses;
    const bool raster = setting->isImage() || setting->hasScan();
    const bool clustered = clusterLines && setting->isImage() && !setting->usePen;
    const bool closedLoop = path->isClosedLoop();
    for (int pass = 0; pass < passes; ++pass) {
        // Applies to the resumed shape alone; the shapes after it run all their passes.
        if (params.resume && shapeIndex == params.resumeShape && pass < params.resumePass)
            continue;
        if (setting != lastComment || pass != lastCommentPass) {
            out += "; Layer " + setting->name.toUtf8();
            if (passes > 1)
                out += " Pass " + QByteArray::number(pass + 1) + " of " + QByteArray::number(passes);
            out += '\n';
            lastComment = setting;
            lastCommentPass = pass;
        }
        // Each pass changes the height by zPerPass: with zStart 5, zOffset 1, zPerPass 0.5 and a
        // positive sign, pass 0 runs at 4 and pass 2 at 3. WriteZMove drops the call when the
        // height is already right.
        if (zOn)
            WriteZMove((zStart - sub.zOffset - float(pass) * sub.zPerPass) * zSign, out);
        // Clamped to the number of pieces; at that upper limit the pass has none left to write.
        const int startPrim = (params.resume && shapeIndex == params.resumeShape
                               && pass == params.resumePass)
            ? qBound(0, params.resumePrim, path->prims.size())
            : 0;
        if (raster) {
            WriteRasterPass(path, startPrim, clustered, floor, span, out);
        } else {
            // Open paths cut more than once alternate direction, so each pass begins where the
            // last one ended and needs no travel back. Closed loops end at their start anyway.
            const bool reversed = passes >= 2 && !closedLoop && (pass % 2) == 1;
            WriteVectorPass(path, startPrim, reversed, floor, span, out);
            // The extra distance is added once, after the last pass.
            if (pass == passes - 1 && sub.overcut > 0.0f && path->isClosed())
                WriteOvercut(path, sub.overcut, floor, span, out);
        }
    }

    if (endDelay > 0.0f) {
        if (sub.enableCutThroughEnd && SupportsCutThrough())
            WritePulse(sub.throughPower, endDelay, out);
        else
            WriteDwell(endDelay, out);
    }
    // Without optimizeZ the height is restored after each shape. With it, Z is left alone until
    // the last shape, and kivlaserMachine skips even that return.
    if (zOn && (!optimizeZ || (lastShape && !kivlaserMachine)))
        WriteZMove(zSign * zStart, out);
}

void Protocol_GCode::WriteDwell(float milliseconds, QByteArray &out)
{
    // A dwell after a burn must not keep the beam on one spot, so the motion mode returns to G0
    // first, with the tool off in mode 0. The new motionState makes the next burn switch back.
    if (motionState == 1) {
        if (powerMode == 0)
            out += ToolCommand(false, true);
        out += "G0\n";
        motionState = 0;
    }
    AppendDwellWord(milliseconds, out);
    out += '\n';
}

// Leaves the line open; WriteDwell and WritePulse end it themselves.
void Protocol_GCode::AppendDwellWord(float milliseconds, QByteArray &out)
{
    const bool inMilliseconds = DwellInMilliseconds();
    out += "G4 P";
    FormatNumber(DwellWordValue(milliseconds, inMilliseconds), DwellWordDecimals(inMilliseconds),
                 out);
}

void Protocol_GCode::WriteVectorPass(PathShape *path, int startPrim, bool reversed, float floor,
                                     float span, QByteArray &out)
{
    const int n = path->prims.size();
    int previousEnd = -1;
    // Reversed, the pieces run from the last to startPrim, each from its end to its start.
    for (int k = startPrim; k < n; ++k) {
        const PathPrim &prim = path->prims.at(reversed ? n - 1 - (k - startPrim) : k);
        const int from = reversed ? prim.end : prim.start;
        const int to = reversed ? prim.start : prim.end;
        // Compares vertex indexes, so pieces that share a vertex are joined without a travel. The
        // initial -1 always asks for one, and WriteVectorMove drops it if the head is already
        // there.
        if (from != previousEnd) {
            const Point2 s = vertexPos(path, from);
            const float t[2] = {s.x, s.y};
            WriteVectorMove(0, t, out, false, 0.0f, false);
        }
        currentPower = floor + span * vertexFactor(path, to);
        const Point2 e = vertexPos(path, to);
        const float t[2] = {e.x, e.y};
        WriteVectorMove(1, t, out, false, 0.0f, false);
        previousEnd = to;
    }
}

// Goes on around the closed path from its first piece until the distance is used up. With distance
// 5 and pieces of 3 and 4, the first is cut whole, 2 remain, and the second is cut to 2 / 4, its
// midpoint.
void Protocol_GCode::WriteOvercut(PathShape *path, float distance, float floor, float span,
                                  QByteArray &out)
{
    const int n = path->prims.size();
    float left = distance;
    int previousEnd = path->prims.at(n - 1).end;
    // Bounded: a path of zero length would otherwise never use the distance up.
    for (int step = 0; left > 0.0f && step < n * 4; ++step) {
        const PathPrim &prim = path->prims.at(step % n);
        const Point2 a = vertexPos(path, prim.start);
        const Point2 b = vertexPos(path, prim.end);
        if (prim.start != previousEnd) {
            const float t[2] = {a.x, a.y};
            WriteVectorMove(0, t, out, false, 0.0f, false);
        }
        const float length = (b - a).length();
        currentPower = floor + span * vertexFactor(path, prim.end);
        if (length > left) {
            const Point2 p = Lerp(a, b, left / length);
            const float t[2] = {p.x, p.y};
            WriteVectorMove(1, t, out, false, 0.0f, false);
            break;
        }
        const float t[2] = {b.x, b.y};
        WriteVectorMove(1, t, out, false, 0.0f, false);
        left -= length;
        previousEnd = prim.end;
    }
}

// Writes one travel (kind 0) or burn (kind 1) line to a target in design coordinates. Only axes
// that changed get a word unless force is set. The position fields are updated from the rounded
// number written, so errors do not build up: for targets 0.3334 and 0.6668 at three decimals,
// relative output writes 0.333 and then 0.334.
void Protocol_GCode::WriteVectorMove(int kind, const float target[2], QByteArray &out, bool withZ,
                                     float z, bool force)
{
    const double dx = double(target[0] - originX);
    const double dy = double(target[1] - originY);
    const double dz = double(z - originZ);
    const double noMove = compactMoves ? 0.01 : kTolerance;
    const double axisTol = compactMoves ? 0.005 : kTolerance;
    // A skipped move leaves the current position alone, so tiny steps add up until one is large
    // enough to write.
    if (!force && std::fabs(dx - currentX) < noMove && std::fabs(dy - currentY) < noMove
        && (!withZ || std::fabs(dz - currentZ) < noMove))
        return;
    const double vx = relativeMode ? dx - currentX : dx;
    const double vy = relativeMode ? dy - currentY : dy;
    const double vz = relativeMode ? dz - currentZ : dz;

    // Comes before the motion word, while motionState still describes the previous move, and puts
    // the tool in its new state before the head moves.
    WritePowerChange(kind, out, force);
    WriteMotionWord(kind == 1 ? 1 : 0, out, compactMoves);

    const float ds = DistanceScale;
    float u = 0.0f;
    float r = 0.0f;
    if (std::fabs(dx - currentX) >= axisTol || force) {
        out += xLetter;
        const float written = FormatNumber(float(vx) * ds * signFactor, coordinateDecimals, out);
        const double back = double(written) / double(ds * signFactor);
        const double before = currentX;
        currentX = relativeMode ? currentX + back : back;
        // The rotary feed measures an absolute move to its target rounded to 0.01 mm.
        u = relativeMode ? float(currentX - before) : float(std::round(dx * 100.0) / 100.0 - before);
    }
    if (std::fabs(dy - currentY) >= axisTol || force) {
        // Letter Y stands for the ordinary axis and follows the XY mapping; another rotary letter
        // is written as it is.
        const char letter = rotaryLetter == 'Y' ? yLetter : rotaryLetter;
        out += letter;
        double back = 0.0;
        // An A word is in the rotary's own units, so neither the inch scale nor signFactor applies
        // and three decimals are fixed.
        if (letter == 'A') {
            const float written = FormatNumber(float(vy) * rotaryScale, 3, out);
            back = double(written) / double(rotaryScale);
            // Rotary travel of this move for RotaryFeed. In absolute output the old position is
            // subtracted, so this must happen before currentY is updated.
            r = written - (relativeMode ? 0.0f : float(currentY) * rotaryScale);
        } else {
            const float written =
                FormatNumber(float(vy) * rotaryScale * ds * signFactor, coordinateDecimals, out);
            back = double(written) / double(ds * signFactor) / double(rotaryScale);
        }
        currentY = relativeMode ? currentY + back : back;
    }
    if (withZ && (std::fabs(dz - currentZ) >= axisTol || force)) {
        out += 'Z';
        const float written = FormatNumber(float(vz) * ds, coordinateDecimals, out);
        const double back = double(written) / double(ds);
        currentZ = relativeMode ? currentZ + back : back;
    }
    // Travel lines carry no S or F, and lastPower and lastFeed keep the values of the last line
    // that did.
    if (kind == 1) {
        if (compactMoves) {
            lastPower = currentPower;
        } else if (std::fabs(currentPower - lastPower) >= kTolerance || force || forceSValueOutput) {
            out += 'S';
            FormatNumber(SWordValue(currentPower), powerDecimals, out);
            lastPower = currentPower;
        }
        float feed = currentSpeed;
        if (rotaryOn && rotaryLetter == 'A')
            feed = RotaryFeed(u, r);
        if (std::fabs(feed - lastFeed) > 0.01f || force) {
            out += 'F';
            FormatNumber(feed * 60.0f * ds, coordinateDecimals - 1, out);
            lastFeed = feed;
        }
    }
    out += '\n';
}

void Protocol_GCode::WriteLaserOffForZ(QByteArray &out)
{
    // Mode 0 leaves the tool on between burns, so without this the beam would stay on one spot
    // while Z moves.
    if (powerMode == 0 && motionState != 0)
        out += ToolCommand(false, true);
}

bool Protocol_GCode::AtZ(double z) const
{
    return std::fabs(z - currentZ) < kTolerance;
}

// Moves Z only if the target differs from currentZ, in the absolute or relative form chosen by
// zRelative. Both forms end as a travel, so the next burn writes its motion word again.
void Protocol_GCode::WriteZMove(float z, QByteArray &out)
{
    // When Z drives the rotary, a height word would turn the workpiece.
    if (rotaryLetter == 'Z')
        return;
    const float ds = DistanceScale;
    if (zRelative) {
        // Rounded to 0.01, and only the rounded step is added to currentZ, so the rest carries
        // over: from 0, a target of 0.004 writes nothing, and a following target of 0.008 writes
        // 0.01.
        const double step = std::round((double(z) - currentZ) * 100.0) / 100.0;
        if (step == 0.0)
            return;
        WriteLaserOffForZ(out);
        // An absolute job switches to G91 for this one line and back, since its XY words depend on
        // G90.
        if (!relativeMode)
            out += "G91\n";
        out += "G0 Z";
        FormatNumber(float(step) * ds, coordinateDecimals, out);
        out += '\n';
        if (!relativeMode)
            out += "G90\n";
        currentZ += step;
    } else {
        if (AtZ(double(z)))
            return;
        WriteLaserOffForZ(out);
        out += "G0 Z";
        FormatNumber(z * ds, coordinateDecimals, out);
        out += '\n';
        currentZ = z;
    }
    motionState = 0;
}

void Protocol_GCode::WritePulse(float powerPct, float milliseconds, QByteArray &out)
{
    // M3 holds constant power. In dynamic mode, as Grbl's M4 has it, power follows speed and a
    // standing head would not burn.
    out += "M3\n";
    motionState = 1;
    out += "G1 F100 S";
    FormatNumber(SWordValue(powerPct), powerDecimals, out);
    out += '\n';
    lastPower = powerPct;
    AppendDwellWord(milliseconds, out);
    out += "\nG1 S0\nG0\n";
    motionState = 0;
    // Matches the S0 just written. The feed is marked unknown because the pulse wrote its own
    // F100, so the next burn states its feed again.
    lastPower = 0.0f;
    lastFeed = -1.0f;
    if (powerMode == 1)
        out += PowerModeCommand() + '\n';
    else
        out += "M5\n";
}

void Protocol_GCode::WritePowerChange(int kind, QByteArray &out, bool force)
{
    // The lock blocks only switching on; the command to switch off still goes out.
    if (powerMode != 0 || (kind == 1 && laserLocked))
        return;
    if (kind == 1) {
        if (motionState != 1 || force)
            out += ToolCommand(true, true);
    } else if (motionState != 0 || force) {
        out += ToolCommand(false, true);
    }
}

// Writes the modal setup and fixes relativeMode and coordinateDecimals for the writers that
// follow. An origin mode other than 0, 1 or 2 gets neither G90 nor G91.
void Protocol_GCode::WriteJobStart(const QVector<Shape *> &, int originMode, QByteArray &out)
{
    out += "G00 G17 G40 ";
    if (DisplayUnitsIndex > 1) {
        out += "G20 ";
        coordinateDecimals = 4;
    } else {
        out += "G21 ";
        coordinateDecimals = 3;
    }
    out += "G54\n";
    motionState = 0;
    relativeMode = false;
    if (originMode == 0) {
        out += "G91\n";
        relativeMode = true;
    } else if (originMode == 1) {
        // Travels to the user origin in absolute coordinates first and only then switches to G91,
        // so the job's relative moves count from that point.
        out += "G90\n";
        out += "G0 ";
        out += xLetter;
        FormatNumber(userOriginX * DistanceScale * signFactor, coordinateDecimals, out);
        out += ' ';
        out += yLetter;
        FormatNumber(userOriginY * DistanceScale * signFactor, coordinateDecimals, out);
        out += "\nG91\n";
        relativeMode = true;
    } else if (originMode == 2) {
        out += "G90\n";
    }
    if (clusterLines) {
        out += "; GCode clustering enabled (max " + QByteArray::number(outputClusterSize) + ")\n";
        out += "G4 P1\n";
    }
    if (powerMode == 1)
        out += ToolCommand(true, true);
}

void Protocol_GCode::WriteJobEnd(const QVector<Shape *> &, int originMode, QByteArray &out)
{
    out += JobEndCommand(originMode);
}

// Writes one raster pass as incremental moves, whatever the job's mode, and restores that mode at
// the end. A jump between pieces becomes a blank at zero power. When clustered, burns and blanks
// are collected by AddToCluster and written together.
void Protocol_GCode::WriteRasterPass(PathShape *path, int startPrim, bool clustered, float floor,
                                     float span, QByteArray &out)
{
    if (!relativeMode)
        out += "G91\n";
    const bool savedRelative = relativeMode;
    // Must agree with the G91 just written, as WriteRasterMove always writes increments.
    relativeMode = true;
    const int n = path->prims.size();
    int previousEnd = -1;
    bool previousMarker = false;
    int count = 0;
    float values[16] = {};
    float step[2] = {0.0f, 0.0f};
    // Starts as the head's position in design coordinates, hence the origin added back. It then
    // follows the end of the last accepted step, which is where a flush has to finish.
    float clusterEnd[2] = {float(currentX) + originX, float(currentY) + originY};
    auto flush = [&]() {
        WriteCluster(1, clusterEnd, count, values, out, false);
        count = 0;
    };
    for (int i = startPrim; i < n; ++i) {
        const PathPrim &prim = path->prims.at(i);
        const Point2 s = vertexPos(path, prim.start);
        const float start[2] = {s.x, s.y};
        if (prim.start != previousEnd) {
            // Overscan and the step between rows never burn: the floor is the lowest power of
            // a burn, and a blank at it would mark the travel.
            currentPower = 0.0f;
            // A piece whose start and end are the same vertex burns nothing: it only marks a place
            // to travel to.
            const bool marker = prim.start == prim.end;
            if (!clustered) {
                if (marker)
                    WriteRasterMove(0, start, out, useG0ForOverscan || skipWhiteNoSpeed);
                else if (useG0ForOverscan && previousMarker)
                    WriteRasterMove(0, start, out, useG0ForOverscan || skipWhiteNoSpeed);
                else
                    WriteRasterMove(0, start, out, skipWhiteNoSpeed);
            } else if (marker || (useG0ForOverscan && previousMarker)) {
                flush();
                WriteRasterMove(0, start, out, useG0ForOverscan);
            } else if (!AddToCluster(count, values, step, start, clusterEnd, 0.0f)) {
                // The step did not fit, so the collected ones are written first and the step opens
                // a new cluster. clusterEnd is moved on only afterwards, so the flush ends at the
                // previous step.
                flush();
                AddToCluster(count, values, step, start, clusterEnd, 0.0f);
            }
            previousMarker = marker;
            clusterEnd[0] = start[0];
            clusterEnd[1] = start[1];
            if (marker) {
                // A piece that starts at the marker's vertex then follows without another travel.
                previousEnd = prim.end;
                continue;
            }
        }
        const Point2 e = vertexPos(path, prim.end);
        const float end[2] = {e.x, e.y};
        currentPower = floor + span * vertexFactor(path, prim.end);
        if (!clustered) {
            WriteRasterMove(1, end, out, false);
        } else if (!AddToCluster(count, values, step, end, clusterEnd, currentPower)) {
            flush();
            AddToCluster(count, values, step, end, clusterEnd, currentPower);
        }
        clusterEnd[0] = end[0];
        clusterEnd[1] = end[1];
        previousEnd = prim.end;
    }
    // Steps still waiting when the pieces run out would otherwise be lost.
    if (clustered && count > 0)
        flush();
    relativeMode = savedRelative;
    if (!relativeMode)
        out += "G90\n";
}

// Writes one incremental raster step. A blank (kind 0) is a G0 if rapidForBlank allows it and
// otherwise a G1 at zero power, which keeps the head in the burn's motion mode. Both axes add what
// was actually written, so rounding in one step is made up in the next.
void Protocol_GCode::WriteRasterMove(int kind, const float target[2], QByteArray &out,
                                     bool rapidForBlank)
{
    const double dx = double(target[0] - originX) - currentX;
    const double dy = double(target[1] - originY) - currentY;
    const double noMove = compactMoves ? 0.01 : kTolerance;
    const double axisTol = compactMoves ? 0.005 : kTolerance;
    if (std::fabs(dx) < noMove && std::fabs(dy) < noMove)
        return;
    if (compactMoves) {
        const bool g1 = kind == 1 || !rapidForBlank;
        // Compact output has no S words here: a power change becomes a tool command in front of
        // the motion word, on from a power of 0.01.
        if (g1 && std::fabs(currentPower - lastPower) >= 0.01f) {
            out += ToolCommand(std::fabs(currentPower) >= 0.01f, true);
            lastPower = currentPower;
        }
        out += g1 ? "G1" : "G0";
        motionState = g1 ? 1 : 0;
    } else if (kind == 1 || !rapidForBlank) {
        if (powerMode == 0 && !modalMotion) {
            if (motionState != 1)
                out += ToolCommand(true, true);
            out += "G1 ";
        } else if (!modalMotion || motionState != 1) {
            // With modalMotion the word is left out while the motion mode stays the same, as the
            // controller keeps the last one.
            out += "G1 ";
        }
        motionState = 1;
    } else {
        if (!modalMotion && powerMode == 0) {
            if (motionState != 0)
                out += ToolCommand(false, true);
            out += "G0 ";
        } else if (!modalMotion || motionState != 0) {
            out += "G0 ";
        }
        motionState = 0;
    }
    const float ds = DistanceScale;
    float u = 0.0f;
    float r = 0.0f;
    if (std::fabs(dx) >= axisTol) {
        out += xLetter;
        const float written = FormatNumber(float(dx) * ds * signFactor, coordinateDecimals, out);
        u = written / (ds * signFactor);
        currentX += double(u);
    }
    if (std::fabs(dy) >= axisTol) {
        const char letter = rotaryLetter == 'Y' ? yLetter : rotaryLetter;
        out += letter;
        if (letter == 'A') {
            r = FormatNumber(float(dy) * rotaryScale, 3, out);
            currentY += double(r / rotaryScale);
        } else {
            const float written =
                FormatNumber(float(dy) * rotaryScale * ds * signFactor, coordinateDecimals, out);
            currentY += double(written / (ds * signFactor) / rotaryScale);
        }
    }
    if (motionState == 1) {
        // Blanks longer than 1 mm on an axis may run faster. Without compactMoves, at speed 100
        // and skipWhiteSpeed 300, a 5 mm blank gets a feed of 18000 and the next burn returns to
        // 6000; a 0.5 mm blank stays at 100.
        const bool skip = kind == 0 && (std::fabs(dx) > 1.0 || std::fabs(dy) > 1.0) && skipWhite
            && skipWhiteSpeed > (compactMoves ? lastFeed : currentSpeed);
        float feed = currentSpeed;
        if (kind == 1 && rotaryOn && rotaryLetter == 'A')
            feed = RotaryFeed(u, r);
        if (!skip && std::fabs(feed - lastFeed) >= kTolerance) {
            out += 'F';
            FormatNumber(feed * 60.0f * ds, coordinateDecimals - 1, out);
            lastFeed = feed;
        }
        if (kind == 0 && skip) {
            if (lastFeed < skipWhiteSpeed) {
                out += 'F';
                FormatNumber(skipWhiteSpeed * 60.0f * ds, coordinateDecimals - 1, out);
                lastFeed = skipWhiteSpeed;
            }
            if (!compactMoves && std::fabs(lastPower - currentPower) >= kTolerance) {
                out += "S0";
                lastPower = 0.0f;
            }
        }
        // A blank G1 that kept the last burn's power would mark the travel.
        if (!compactMoves && !(kind == 0 && skip)
            && std::fabs(currentPower - lastPower) >= kTolerance) {
            out += 'S';
            FormatNumber(SWordValue(currentPower), powerDecimals, out);
            lastPower = currentPower;
        }
    }
    out += '\n';
}

// Writes the header with an empty slot for the total line count and returns the slot's offset,
// which GenerateJob fills once the program is complete.
int Protocol_GCode::WriteSnapMakerHeader(const QVector<Shape *> &shapes, const Rect2 &bounds,
                                         QByteArray &out)
{
    auto number = [](float v) { return QByteArray::number(double(v), 'f', 2); };
    out += ";Header Start\n;header_type: laser\n;file_total_lines:";
    const int insertAt = out.size();
    out += '\n';
    out += ";max_x(mm): " + number(bounds.x + bounds.width) + '\n';
    out += ";max_y(mm): " + number(bounds.y + bounds.height) + '\n';
    out += ";max_z(mm): 0\n";
    out += ";min_x(mm): " + number(bounds.x) + '\n';
    out += ";min_y(mm): " + number(bounds.y) + '\n';
    out += ";min_z(mm): 0\n";
    // The profile supplies the picture size, so without one there is no thumbnail.
    if (profile != nullptr) {
        ThumbnailRenderer thumbnail;
        thumbnail.setSize(int(profile->Width), int(profile->Height));
        thumbnail.setShapes(shapes);
        thumbnail.render(true, true);
        QByteArray png;
        QBuffer buffer(&png);
        if (!thumbnail.image().isNull() && buffer.open(QIODevice::WriteOnly))
            thumbnail.image().save(&buffer, "PNG");
        // A failed render or encoding leaves the array empty, and the header then goes out without
        // the thumbnail line.
        if (!png.isEmpty())
            out += ";thumbnail: data:image/png;base64," + png.toBase64() + '\n';
    }
    out += ";Header End\n";
    return insertAt;
}
