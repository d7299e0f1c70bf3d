/*
 * Builds the G-code for xTool machines: single moves, job start and end, vector and raster lines,
 * and the frame preview. Moves made by hand are complete little programs sent at once, while the
 * Write methods append to a job and rely on shared state for position, feed, power and distance
 * mode. That state must mirror what the text has told the machine, because words that have not
 * changed are left out. AppendUnitsLine comes before any coordinate, since it also sets the number
 * of decimals. Pause and stop of a running job are passed to the stream thread as flags.
 */
#include "Protocol_XTool.h"

#include "CutBuilder.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "JobParameters.h"
#include "Protocol_GCode_Thread_XTool.h"
#include "Rect2.h"

#include <QThread>

#include <cmath>
#include <initializer_list>

namespace {

// Coordinates closer than this are one point.
constexpr double kXToolSame = 0.0025;
// Relative steps below this are not worth a line.
constexpr double kXToolMinStep = 0.005;

// The tolerance lies above the rounding of the output: three decimals in millimetres are off by at
// most 0.0005, four in inches by about 0.0013 mm. A point read back from its own text therefore
// still counts as the same point.
bool xtoolSame(double a, double b)
{
    return std::fabs(a - b) < kXToolSame;
}

// A move whose target or feed is no number is refused, not sent as a move to 0.
bool xtoolFinite(std::initializer_list<float> values)
{
    for (const float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

Protocol_XTool::Protocol_XTool()
{
    baudRate = 230400;
    enableDTR = false;
    targetBufferSize = 128;
    sScale = 1000.0f;
    powerMode = 1;
    enableUserFinish = true;
    coordinateDecimals = 3;
    powerDecimals = 1;
}

QString Protocol_XTool::DeviceTypeName()
{
    return QStringLiteral("xTool");
}

void Protocol_XTool::SetConnection(Connection *newConnection)
{
    AttachTextTransport(newConnection, true);
}

// The classic settings, but neither clustering nor the axis options: the firmware takes neither.
void Protocol_XTool::LoadDeviceSettings()
{
    LoadClassicSettings();
    // These have to follow LoadClassicSettings, so that whatever it loaded for them is overridden.
    clustering = false;
    SetAxisMapping(false, false);
}

bool Protocol_XTool::IsXTool() { return true; }
bool Protocol_XTool::SupportsContinuousFrame() { return false; }
bool Protocol_XTool::CanFire() { return true; }
bool Protocol_XTool::CanJogAAxis() { return false; }
bool Protocol_XTool::SupportsMaterialHeight() { return false; }
bool Protocol_XTool::EmitsProgramEnd() { return false; }

bool Protocol_XTool::IsBusy()
{
    // A thread that still has to reset or is stopping counts as busy too, although Pause and Stop
    // look at the first two flags alone. Without a thread nothing is busy.
    return streamThread != nullptr
        && (streamThread->busy || streamThread->deviceWorking || streamThread->resetRequired
            || streamThread->stopping);
}

bool Protocol_XTool::Pause()
{
    if (streamThread == nullptr)
        return true;
    if (!streamThread->busy && !streamThread->deviceWorking)
        return false;
    // The thread acts on the flag later, so true means the pause was asked for, not that the head
    // stands still. With no job running the answer is false.
    streamThread->pauseRequested = true;
    return true;
}

bool Protocol_XTool::Stop()
{
    if (streamThread == nullptr)
        return true;
    if (streamThread->busy || streamThread->deviceWorking) {
        streamThread->abortRequested = true;
        return true;
    }
    // With no job running there is nobody to act on a flag, so the abort goes out directly. Its
    // result is not passed on: Stop returns true on every path.
    SendCommand(AbortCommand(), true);
    return true;
}

bool Protocol_XTool::SetUserOrigin()
{
    return StoreUserOrigin("?\n\n");
}

void Protocol_XTool::AppendUnitsLine(QByteArray &out)
{
    const bool inches = DisplayUnitsIndex > 1;
    out += inches ? "G20\n" : "G21\n";
    // Numbers written after this line depend on the decimals set here, so a caller must append the
    // units first. An inch step is 25.4 times as long as a millimetre step, hence the fourth
    // decimal.
    coordinateDecimals = inches ? 4 : 3;
}

void Protocol_XTool::AppendFeed(float speed, QByteArray &out)
{
    // Speeds arrive per second and leave per minute: 100 mm/s becomes 6000 at a DistanceScale of
    // 1, or about 236.22 inches per minute for display units 4 and 5. The feed gets one decimal
    // less than the coordinates.
    const float perMinute = (DisplayUnitsIndex == 4 || DisplayUnitsIndex == 5)
        ? speed * 60.0f / 25.4f
        : speed * 60.0f * DistanceScale;
    FormatNumber(perMinute, coordinateDecimals - 1, out);
}

void Protocol_XTool::AppendSValue(float powerPct, QByteArray &out)
{
    FormatNumber(SWordValue(powerPct), powerDecimals, out);
}

char Protocol_XTool::SecondAxisLetter() const
{
    return rotaryOn ? rotaryLetter : 'Y';
}

void Protocol_XTool::AppendXYMoveLine(bool withX, float x, bool withY, float y, float speed,
                                      float power, QByteArray &out)
{
    const float ds = DistanceScale;
    // The speed alone chooses the kind of move. Zero or less gives a rapid without F or S, so the
    // power passed in then has no effect.
    out += speed > 0.0f ? "G1 " : "G0 ";
    if (withX) {
        out += " X";
        FormatNumber(x * ds, coordinateDecimals, out);
    }
    if (withY) {
        out += " Y";
        FormatNumber(y * ds, coordinateDecimals, out);
    }
    if (speed > 0.0f) {
        out += " F";
        AppendFeed(speed, out);
        out += " S";
        AppendSValue(power, out);
    }
    out += '\n';
}

bool Protocol_XTool::MoveAxes(bool withX, float x, bool withY, float y, float speed,
                              float powerPct, bool absolute)
{
    // An axis that is left out is checked as 0, so a meaningless value in it does not refuse the
    // move.
    if (!CanSendMove() || !xtoolFinite({withX ? x : 0.0f, withY ? y : 0.0f, speed}))
        return false;
    QByteArray out("M17 S1\nM106 S1\n");
    AppendUnitsLine(out);
    out += absolute ? "G90\n" : "G91\n";
    AppendXYMoveLine(withX, x, withY, y, speed, MovePower(powerPct), out);
    out += "G90\nM18\n";
    return SendMoveCommand(out);
}

bool Protocol_XTool::MoveToXYZ(float x, float y, float z, float speedXY, float speedZ,
                               float powerPct, bool absolute)
{
    if (!CanSendMove() || !xtoolFinite({x, y, z, speedXY, speedZ}))
        return false;
    QByteArray out("M17 S1\nM106 S1\n");
    AppendUnitsLine(out);
    out += "G54\n";
    out += absolute ? "G90\n" : "G91\n";
    // X and Y move first and Z follows on a line of its own, each with its own speed. Only the X
    // and Y line can carry power, and only if speedXY is above zero.
    AppendXYMoveLine(true, x, true, y, speedXY, MovePower(powerPct), out);
    out += speedZ > 0.0f ? "G1 " : "G0 ";
    out += " Z";
    FormatNumber(z * DistanceScale, coordinateDecimals, out);
    if (speedZ > 0.0f) {
        out += " F";
        AppendFeed(speedZ, out);
    }
    out += "\nG90\nM2\n";
    return SendMoveCommand(out);
}

// Finishes a single-axis move for MoveZ and MoveU. The caller passes the units line in out, has
// set coordinateDecimals to match, and gives the value already in output units, as nothing is
// scaled here. The axis word brings its own spacing.
bool Protocol_XTool::SendAxisMove(QByteArray out, const char *axisWord, float value, float speed,
                                  float powerPct, bool absolute)
{
    const float power = MovePower(powerPct);
    out += "G54\n";
    out += absolute ? "G90\n" : "G91\n";
    out += speed > 0.0f ? "G1 " : "G0 ";
    out += axisWord;
    FormatNumber(value, coordinateDecimals, out);
    if (speed > 0.0f) {
        out += 'F';
        AppendFeed(speed, out);
        out += " S";
        AppendSValue(power, out);
    }
    out += "\nG90\n";
    // With power the laser stays on after the move.
    if (power > 0.0f)
        out += FireCommand(power);
    return SendMoveCommand(out);
}

bool Protocol_XTool::MoveZ(float z, float speed, float powerPct, bool absolute)
{
    if (!CanSendMove() || !xtoolFinite({z, speed}))
        return false;
    QByteArray out;
    AppendUnitsLine(out);
    const float target = (ProfileBoolSetting("NegativeZ") ? -z : z) * DistanceScale;
    return SendAxisMove(out, "Z ", target, speed, powerPct, absolute);
}

// The rotary axis moves in its own units, always with 3 decimals.
bool Protocol_XTool::MoveU(float u, float speed, float powerPct, bool absolute)
{
    if (!CanSendMove() || !xtoolFinite({u, speed}))
        return false;
    // AppendUnitsLine is not called for this move, so the 4 decimals left by an earlier command in
    // inches have to be replaced here.
    coordinateDecimals = 3;
    return SendAxisMove("G21\n", " A", u, speed, powerPct, absolute);
}

QByteArray Protocol_XTool::FireCommand(float powerPct)
{
    QByteArray out("M3\nG1 F100 S");
    // The G1 has no target: it sets feed and power without moving the head. The S value has one
    // decimal here, whatever powerDecimals says.
    FormatNumber(SWordValue(MovePower(powerPct)), 1, out);
    out += '\n';
    return out;
}

QByteArray Protocol_XTool::FireOffCommand()
{
    return "S0\nG0\nM5\nM9 S0 N0\n";
}

QByteArray Protocol_XTool::HomeCommand()
{
    // The comparison is case sensitive, and a firmware name that is still empty gets M28.
    return firmwareName.endsWith(QLatin1String("S1")) ? "M111 S3\n" : "M28\n";
}

QByteArray Protocol_XTool::AbortCommand()
{
    return "M108\n";
}

QByteArray Protocol_XTool::ToolCommand(bool on, bool dynamicAllowed)
{
    if (!on)
        return "M5\nM9 S0 N0\n";
    // M4 needs all three conditions: no constant power, power mode 1 and a caller that allows it.
    // If one fails, the tool is switched on with M3.
    return (!constantPower && powerMode == 1 && dynamicAllowed) ? "M4\n" : "M3\n";
}

QByteArray Protocol_XTool::AirAssistCommand(bool on, const CutSetting *)
{
    if (!on)
        return "M15 S0\n";
    return ProfileBoolSetting("AirAssistM7") ? "\n" : "M15 S4\n";
}

QByteArray Protocol_XTool::FocusCommand()
{
    // The shift is relative and in millimetres whatever the display units: a head at 100, 50 goes
    // to 78.5, 62.5 before M368. G21 stays in force afterwards, which is why other commands write
    // their own units line.
    return "G91\nG21\nG0 X-21.5 Y12.5\nG90\nM368\n";
}

Protocol_GCode_Thread *Protocol_XTool::CreateThread()
{
    return new Protocol_GCode_Thread_XTool(this);
}

bool Protocol_XTool::GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                                  bool scramble)
{
    // A process offset on a rotary job moves the rotary axis only along X.
    if (params.rotaryMode && profile != nullptr && profile->EnableProcessOffset) {
        // The profile itself is changed for the length of the call, so everything the base
        // generator reads from it sees 0. The saved value goes back before the result is looked
        // at, so a failed job restores it as well.
        const float savedY = profile->ProcessOffsetY;
        profile->ProcessOffsetY = 0.0f;
        const bool done = Protocol_GCode::GenerateCuts(plan, params, out, scramble);
        profile->ProcessOffsetY = savedY;
        if (!done)
            return false;
    } else if (!Protocol_GCode::GenerateCuts(plan, params, out, scramble)) {
        return false;
    }
    out += "M18\n";
    return true;
}

QByteArray Protocol_XTool::JobStartCommand(int originMode)
{
    QByteArray out("M9 S0 N0\nM101\nM17 S1\nM106 S0\nM3 S0\nG0 F3000\n");
    motionState = 0;
    AppendUnitsLine(out);
    relativeMode = false;
    // The cases keep relativeMode equal to the last G90 or G91 written, which the move writers
    // depend on. Mode 1 travels to the user origin in absolute coordinates and only then turns
    // relative, so the job's 0, 0 is that origin.
    switch (originMode) {
    case 0:
        out += "G91\n";
        relativeMode = true;
        break;
    case 1:
        out += "M28\nG90\nG0 X";
        FormatNumber(userOriginX * DistanceScale, coordinateDecimals, out);
        out += " Y";
        FormatNumber(userOriginY * DistanceScale, coordinateDecimals, out);
        out += "\nG91\n";
        relativeMode = true;
        break;
    case 2:
        out += "M28\nG90\n";
        break;
    default:
        break;
    }
    return out;
}

void Protocol_XTool::AppendRotaryOffset(float sign, QByteArray &out)
{
    if (!rotaryOn || rotaryLetter == 'Y' || profile == nullptr)
        return;
    // The sign makes the end undo the start: an offset of 3 in X is written as 3 before the job
    // and as -3 after it. The tracked position does not include this shift.
    out += "\nG91\nG0 X" + QByteArray::number(double(sign * profile->ProcessOffsetX), 'g', 6)
        + " Y" + QByteArray::number(double(sign * profile->ProcessOffsetY), 'g', 6) + '\n';
    // An absolute job goes on in absolute coordinates after the offset move.
    if (!relativeMode)
        out += "G90\n";
}

void Protocol_XTool::WriteJobStart(const QVector<Shape *> &, int originMode, QByteArray &out)
{
    out += JobStartCommand(originMode);
    AppendRotaryOffset(1.0f, out);
}

void Protocol_XTool::WriteJobEnd(const QVector<Shape *> &, int originMode, QByteArray &out)
{
    // The offset is taken back first, because the return move that follows is worked out from
    // currentX and currentY, which know nothing of it.
    AppendRotaryOffset(-1.0f, out);
    out += JobEndCommand(originMode);
}

QByteArray Protocol_XTool::JobEndCommand(int originMode)
{
    QByteArray out("G1 S0\n");
    if (powerMode == 1)
        out += ToolCommand(false, true);
    if (SupportsZ() && ProfileBoolSetting("EnableZ") && originMode != 2)
        WriteZMove(0.0f, out);
    if (originMode == 0) {
        out += "; return to starting pos\nG0 X";
        // A relative job goes home by the negative of its tracked position: at 40, 25 without a
        // rotary it writes X-40 Y-25.
        FormatNumber(float(-currentX) * DistanceScale, coordinateDecimals, out);
        out += SecondAxisLetter();
        FormatNumber(float(-currentY) * rotaryScale * DistanceScale, coordinateDecimals, out);
        out += '\n';
    } else if (originMode == 1 || originMode == 2) {
        // A job in mode 1 ran in relative coordinates, and the finish position is absolute. With
        // enableUserFinish off the head stays where the job ended.
        out += "G90\n";
        if (enableUserFinish) {
            out += "; return to user-defined finish pos\nG0 X";
            FormatNumber(userFinishX * DistanceScale, coordinateDecimals, out);
            out += " Y";
            FormatNumber(userFinishY * DistanceScale, coordinateDecimals, out);
            out += '\n';
        }
    }
    return out;
}

// Appends one line to the target, measured from the job origin. The position kept is the one read
// back from the written number, so rounding does not add up: relative steps to 1/3, 2/3 and 1 mm
// go out as 0.333, 0.334 and 0.333. With force, both axes are written even if nothing changed, and
// a cutting move carries S and F too.
void Protocol_XTool::WriteVectorMove(int kind, const float target[2], QByteArray &out, bool,
                                     float, bool force)
{
    const double dx = double(target[0] - originX);
    const double dy = double(target[1] - originY);
    if (!force && xtoolSame(dx, currentX) && xtoolSame(dy, currentY))
        return;
    const double vx = relativeMode ? dx - currentX : dx;
    const double vy = relativeMode ? dy - currentY : dy;
    // The tracked position is left alone when a tiny step is dropped, so its length is still
    // contained in the next move.
    if (relativeMode && !force && std::fabs(vx) < kXToolMinStep && std::fabs(vy) < kXToolMinStep)
        return;
    WritePowerChange(kind, out, force);
    out += kind == 1 ? "G1 " : "G0 ";
    motionState = kind == 1 ? 1 : 0;

    const float ds = DistanceScale;
    float writtenX = 0.0f;
    float writtenA = 0.0f;
    const bool xChanged = relativeMode ? std::fabs(vx) >= kXToolMinStep : !xtoolSame(dx, currentX);
    if (xChanged || force) {
        out += 'X';
        const double back = double(FormatNumber(float(vx) * ds, coordinateDecimals, out)) / ds;
        // The feed calculation needs the distance travelled, also for an absolute move, so this
        // must be taken before currentX is overwritten.
        writtenX = float(relativeMode ? back : back - currentX);
        currentX = relativeMode ? currentX + back : back;
    }
    const bool yChanged = relativeMode ? std::fabs(vy) >= kXToolMinStep : !xtoolSame(dy, currentY);
    if (yChanged || force) {
        const char letter = SecondAxisLetter();
        out += letter;
        double back = 0.0;
        if (letter == 'A') {
            // The A axis has its own units, so DistanceScale is left out and the decimals are
            // fixed. With a rotaryScale of 3.6, 10 mm goes out as 36 and is read back as 10.
            const float written = FormatNumber(float(vy) * rotaryScale, 3, out);
            back = double(written) / double(rotaryScale);
            writtenA = float((relativeMode ? back : back - currentY) * double(rotaryScale));
        } else {
            back = double(FormatNumber(float(vy) * rotaryScale * ds, coordinateDecimals, out))
                / double(ds * rotaryScale);
        }
        currentY = relativeMode ? currentY + back : back;
    }
    if (kind == 1) {
        if (std::fabs(currentPower - lastPower) >= float(kXToolSame) || force || forceSValueOutput) {
            out += 'S';
            AppendSValue(currentPower, out);
            lastPower = currentPower;
        }
        float feed = currentSpeed;
        if (rotaryOn && rotaryLetter == 'A')
            feed = RotaryFeed(writtenX, writtenA);
        if (std::fabs(feed - lastFeed) > 0.01f || force) {
            out += 'F';
            AppendFeed(feed, out);
            lastFeed = feed;
        }
    }
    out += '\n';
}

// Appends one raster step, always as a relative distance without asking relativeMode, so G91 must
// be in force. Kind 1 burns; a blank step is a rapid or, if rapids are not wanted, a G1 with S0.
void Protocol_XTool::WriteRasterMove(int kind, const float target[2], QByteArray &out,
                                     bool rapidForBlank)
{
    const double dx = double(target[0] - originX) - currentX;
    const double dy = double(target[1] - originY) - currentY;
    if (std::fabs(dx) < kXToolMinStep && std::fabs(dy) < kXToolMinStep)
        return;
    const bool burn = kind == 1;
    const bool g1 = burn || !rapidForBlank;
    out += g1 ? "G1 " : "G0 ";
    motionState = g1 ? 1 : 0;

    const float ds = DistanceScale;
    float writtenX = 0.0f;
    float writtenA = 0.0f;
    if (std::fabs(dx) >= kXToolMinStep) {
        out += 'X';
        writtenX = FormatNumber(float(dx) * ds, coordinateDecimals, out) / ds;
        currentX += double(writtenX);
    }
    if (std::fabs(dy) >= kXToolMinStep) {
        const char letter = SecondAxisLetter();
        out += letter;
        if (letter == 'A') {
            writtenA = FormatNumber(float(dy) * rotaryScale, 3, out);
            currentY += double(writtenA / rotaryScale);
        } else {
            currentY += double(FormatNumber(float(dy) * rotaryScale * ds, coordinateDecimals, out)
                               / (ds * rotaryScale));
        }
    }
    if (g1) {
        float feed = currentSpeed;
        if (burn && rotaryOn && rotaryLetter == 'A')
            feed = RotaryFeed(writtenX, writtenA);
        // A blank step of more than 1 mm on either axis may run at the faster skip speed. With a
        // feed of 100 and a skip speed of 200, a 5 mm gap writes the feed for 200, and the next
        // burn finds lastFeed changed and writes the one for 100 again.
        const bool skip = !burn && (std::fabs(dx) > 1.0 || std::fabs(dy) > 1.0) && skipWhite
            && skipWhiteSpeed > feed;
        if (!skip && std::fabs(feed - lastFeed) > 0.01f) {
            out += 'F';
            AppendFeed(feed, out);
            lastFeed = feed;
        }
        if (!burn) {
            if (skip && skipWhiteSpeed > lastFeed) {
                out += 'F';
                AppendFeed(skipWhiteSpeed, out);
                lastFeed = skipWhiteSpeed;
            }
            out += "S0";
            // Recording the zero makes the next burning step write its S word again, even if its
            // power is the same as before the gap.
            lastPower = 0.0f;
        } else if (std::fabs(currentPower - lastPower) >= float(kXToolSame)) {
            out += 'S';
            AppendSValue(currentPower, out);
            lastPower = currentPower;
        }
    }
    out += '\n';
}

bool Protocol_XTool::ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed,
                               float powerPct, bool keepLaserOn, bool wait)
{
    const QVector<Point2> corners = {Point2(bounds.x, bounds.y),
                                     Point2(bounds.x + bounds.width, bounds.y),
                                     Point2(bounds.x + bounds.width, bounds.y + bounds.height),
                                     Point2(bounds.x, bounds.y + bounds.height)};
    return TraceXToolFrame(corners, params, speed, powerPct, keepLaserOn, wait, false);
}

bool Protocol_XTool::ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params,
                                    float speed, float powerPct, bool keepLaserOn, bool wait)
{
    // A single point has no outline to trace.
    if (outline.size() < 2)
        return false;
    return TraceXToolFrame(outline, params, speed, powerPct, keepLaserOn, wait, true);
}

// Traces a closed outline for both frame kinds and sends it as one job. It borrows the position,
// origin and power state of the job writers, so all of it is set afresh before the first
// WriteVectorMove.
bool Protocol_XTool::TraceXToolFrame(const QVector<Point2> &outline, const JobParameters &params,
                                     float speed, float powerPct, bool keepLaserOn, bool wait,
                                     bool tight)
{
    if (!CanSendMove() || outline.isEmpty())
        return false;
    const float power = MovePower(powerPct);
    const int mode = params.originMode;
    QByteArray out("M17 S1\nM106 S1\n");
    float reportedX = 0.0f;
    float reportedY = 0.0f;
    // Only mode 1 needs the machine's own position. If the query fails, the reported position
    // stays at 0, 0.
    if (mode == 1 && SendCommand("?\n", true)) {
        reportedX = position[0];
        reportedY = position[1];
    }
    SetRotaryState(params);
    out += "G0\n";
    motionState = 0;
    AppendUnitsLine(out);
    out += "G54\n";
    relativeMode = mode != 2;
    out += relativeMode ? "G91\n" : "G90\n";
    currentX = 0.0;
    currentY = 0.0;
    // No real feed or power is negative, so the first cutting move is sure to write both F and S.
    lastFeed = -1.0f;
    lastPower = -1.0f;
    currentSpeed = speed;
    currentPower = power;
    originX = 0.0f;
    originY = 0.0f;
    if (mode == 0) {
        originX = params.startX;
        originY = params.startY;
    } else if (mode == 1) {
        // Places the head in the drawing's coordinates. With the head at 100, the user origin at
        // 80 and a job start of 20, the origin is 40; a corner at 20 then gives a step of -20,
        // which ends at 80.
        originX = reportedX + params.startX - userOriginX;
        originY = reportedY + params.startY - userOriginY;
    }
    // In the relative modes the output's 0, 0 is where the head stands.
    float px = 0.0f;
    float py = 0.0f;
    float pz = 0.0f;
    float pa = 0.0f;
    if (mode == 2 && GetPosition(px, py, pz, pa)) {
        currentX = px;
        currentY = py;
    }
    const float start[2] = {outline.first().x, outline.first().y};
    // Up to 0.1 mm away from the first corner on both axes, the trace starts without a separate
    // rapid.
    const bool travel = std::fabs(double(start[0] - originX) - currentX) > 0.1
        || std::fabs(double(start[1] - originY) - currentY) > 0.1;
    if (travel)
        WriteVectorMove(0, start, out, false, 0.0f, true);
    if (power > 0.0f)
        out += ToolCommand(true, tight);
    // Without the rapid, the first cutting move is forced instead, so it is written with both axes
    // whatever their distance.
    bool first = !travel;
    for (int i = 1; i <= outline.size(); ++i) {
        // The index wraps round to close the outline: four corners are visited as 1, 2, 3 and 0.
        const Point2 &p = outline.at(i % outline.size());
        const float target[2] = {p.x, p.y};
        WriteVectorMove(1, target, out, false, 0.0f, first);
        first = false;
    }
    if (power > 0.0f && !keepLaserOn)
        out += ToolCommand(false, true);
    if (relativeMode) {
        // The origin stands for the place where the head was, so this target brings it back there.
        // In mode 2 the head stays at the first corner.
        const float back[2] = {originX, originY};
        WriteVectorMove(0, back, out, false, 0.0f, false);
    }
    if (power > 0.0f && !keepLaserOn)
        out += "G0";
    out += "\nG90\nM18\n";
    // This has to wait until the last move is written, since the axis letter and scale come from
    // the rotary state.
    ResetRotaryState();
    relativeMode = false;
    LogCommand(out);
    const bool sent = SendJob(out, 0, true) == TransferDone;
    if (sent && wait) {
        // The pause gives the stream time to report itself busy; without it the loop could end
        // before the frame has begun. A lost connection ends the wait, which otherwise blocks the
        // calling thread until the machine is done.
        QThread::msleep(500);
        while (IsBusy() && IsConnected())
            QThread::msleep(100);
    }
    return sent;
}
