/*
 * Writes G-code in the Marlin dialect and exchanges the controller's stored settings.
 * WriteJobStart fixes unit, decimals and distance mode, the vector and raster writers then append
 * one line per move, and JobEndCommand switches the laser off and brings the head back. They share
 * currentX, currentY, lastFeed and lastPower, which record what has been written so that unchanged
 * feed and power can be left out. Profile flags choose between M106, M03 and inline S words, and a
 * Protocol_SnapMaker with snapMakerOutput set takes its own branches. Settings are parsed from an
 * M503 report and written back through the same word table.
 */
#include "Protocol_Marlin.h"

#include "AppFolders.h"
#include "MachineSetting.h"
#include "Protocol_GCode_Thread.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <cmath>

#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "Protocol_SnapMaker.h"

#include <cmath>
#include "Protocol_GCode_Thread_Marlin.h"

Protocol_Marlin::Protocol_Marlin()
{
    baudRate = 250000;
    // 255 is the top of the S range of M106, so full power maps to a fully driven fan output.
    sScale = 255.0f;
    targetBufferSize = 127;
    skipWhiteSpeed = 100.0f;
    homeOnConnect = false;
}

QString Protocol_Marlin::DeviceTypeName()
{
    return QStringLiteral("Marlin");
}

void Protocol_Marlin::SetConnection(Connection *newConnection)
{
    AttachTextTransport(newConnection, true);
}

void Protocol_Marlin::LoadDeviceSettings()
{
    Protocol_GCode::LoadDeviceSettings();
    // Reset before the profile is consulted, so that without one the output falls back to plain
    // M106 with no P word instead of keeping flags from an earlier load.
    marlinToolIndex = 0;
    marlinUseM3 = false;
    marlinUseInlinePower = false;
    if (profile != nullptr) {
        profile->GetInt("MarlinToolIndex", marlinToolIndex);
        profile->GetBool("MarlinUseM3", marlinUseM3);
        profile->GetBool("MarlinUseInlinePower", marlinUseInlinePower);
    }
    // Marlin machines are never homed on connecting, whatever the profile says.
    homeOnConnect = false;
}

bool Protocol_Marlin::HasSettingsTable()
{
    return true;
}

bool Protocol_Marlin::SupportsG0Overscan()
{
    return false;
}

bool Protocol_Marlin::SupportsMarlinToolIndex()
{
    return true;
}

bool Protocol_Marlin::SupportsMarlinM3()
{
    return true;
}

bool Protocol_Marlin::SupportsMarlinInlinePower()
{
    return true;
}

bool Protocol_Marlin::CanFire()
{
    return true;
}

bool Protocol_Marlin::SupportsAirAssist()
{
    return true;
}

Protocol_GCode_Thread *Protocol_Marlin::CreateThread()
{
    return new Protocol_GCode_Thread_Marlin(this);
}

int Protocol_Marlin::GetBaudRate()
{
    return ProfileBaudRate();
}

void Protocol_Marlin::SetBaudRate(int baud)
{
    StoreProfileBaudRate(baud);
}

bool Protocol_Marlin::HasBaudRateChoice()
{
    return true;
}

float Protocol_Marlin::PowerScale()
{
    return ProfilePowerScale();
}

void Protocol_Marlin::SetPowerScale(float sValueFor100Pct)
{
    StoreProfilePowerScale(sValueFor100Pct);
}

bool Protocol_Marlin::UsesSValue()
{
    return true;
}

QByteArray Protocol_Marlin::HomeCommand()
{
    return "G28\n";
}

// Gives the tool index as a P word with its leading blank, or nothing for index 0. Just the last
// decimal digit is used: 2 and 12 both give " P2".
QByteArray Protocol_Marlin::ToolWord() const
{
    if (marlinToolIndex == 0)
        return {};
    return " P" + QByteArray::number(marlinToolIndex % 10);
}

QByteArray Protocol_Marlin::ToolCommand(bool on, bool)
{
    // The on half is empty because the beam is started by the power words of the moves or by
    // FireCommand.
    if (on)
        return {};
    // The cast gives null unless this object is a Protocol_SnapMaker, which lets the base class
    // honour a switch that only the subclass has.
    auto *snap = qobject_cast<const Protocol_SnapMaker *>(this);
    if (snap != nullptr && snap->snapMakerOutput)
        return "M05\n";
    // With both flags off and tool index 1 the finished line is "M106 S0 P1"; with either flag on
    // it is "M05 P1".
    QByteArray out = (marlinUseM3 || marlinUseInlinePower) ? "M05" : "M106 S0";
    out += ToolWord();
    out += '\n';
    return out;
}

QByteArray Protocol_Marlin::AirAssistCommand(bool on, const CutSetting *)
{
    auto *snap = qobject_cast<const Protocol_SnapMaker *>(this);
    if (snap != nullptr && snap->snapMakerOutput)
        return on ? "M106 P0 S255\n" : "M107\n";
    // M9 ends both M7 and M8, so switching off does not depend on which of them the profile
    // selects.
    if (!on)
        return "M9\n";
    return ProfileBoolSetting("AirAssistM7") ? "M7\n" : "M8\n";
}

QByteArray Protocol_Marlin::PositionQueryCommand()
{
    return "M114\n";
}

QByteArray Protocol_Marlin::FireCommand(float powerPct)
{
    QByteArray out;
    auto *snap = qobject_cast<const Protocol_SnapMaker *>(this);
    if (snap != nullptr && snap->snapMakerOutput) {
        // This form carries the power twice: P holds the percentage itself, and the S word added
        // below holds the value converted with PowerScale().
        out = "M03 P" + Number(powerPct, 1) + ' ';
    } else {
        out = (marlinUseM3 || marlinUseInlinePower) ? "M03 " : "M106 ";
        if (marlinToolIndex != 0)
            out += "P" + QByteArray::number(marlinToolIndex % 10) + ' ';
    }
    out += "S" + Number(PowerWordValue(powerPct, PowerScale()), 1) + '\n';
    return out;
}

QByteArray Protocol_Marlin::FireOffCommand()
{
    // ToolCommand is virtual, so a subclass that changes its off command changes this one as well
    // unless it overrides both.
    return ToolCommand(false, true);
}

bool Protocol_Marlin::EmitsProgramEnd()
{
    return false;
}

void Protocol_Marlin::WriteRapidFeed(QByteArray &out)
{
    // No skip-white speed leaves the rapid at the controller's own rate: an "F0" would set the
    // modal feed to zero on LinuxCNC, as the rapids of a job never do.
    if (skipWhiteSpeed <= 0.0f)
        return;
    out += " F";
    // Speeds are held per second and F counts per minute: a skipWhiteSpeed of 100 with a
    // DistanceScale of 1 becomes 6000.
    FormatNumber(skipWhiteSpeed * 60.0f * DistanceScale, coordinateDecimals - 1, out);
    // Stored unscaled and per second, because the move writers compare it directly with
    // currentSpeed and skipWhiteSpeed.
    lastFeed = skipWhiteSpeed;
}

QByteArray Protocol_Marlin::JobEndCommand(int originMode)
{
    // The off command comes first so that the return move is not made with the beam on.
    QByteArray out = ToolCommand(false, true);
    if (originMode == 0) {
        out += "; return to starting pos\nG0 X";
        // Mode 0 is still in G91 here, so the negated position leads back to where counting began:
        // from 30, 12 the move is -30, -12.
        FormatNumber(float(-currentX) * DistanceScale, coordinateDecimals, out);
        out += " Y";
        FormatNumber(float(-currentY) * DistanceScale, coordinateDecimals, out);
        WriteRapidFeed(out);
        out += '\n';
    } else if (originMode == 1 || originMode == 2) {
        // The finish position is absolute while mode 1 has been running in G91, so G90 has to
        // precede the move. It is written even without a finish position, which leaves the
        // controller in absolute mode.
        out += "G90\n";
        if (enableUserFinish) {
            out += "; return to user-defined finish pos\nG0 X";
            FormatNumber(userFinishX * DistanceScale, coordinateDecimals, out);
            out += " Y";
            FormatNumber(userFinishY * DistanceScale, coordinateDecimals, out);
            WriteRapidFeed(out);
            out += '\n';
        }
    }
    return out;
}

void Protocol_Marlin::WriteJobStart(const QVector<Shape *> &, int originMode, QByteArray &out)
{
    // The unit and decimals must be settled before the first coordinate, since both this method
    // and the move writers format with coordinateDecimals. Inches get a fourth decimal because
    // 0.001 inch is 0.0254 mm, far coarser than the 0.001 mm of the metric case.
    if (DisplayUnitsIndex > 1) {
        out += "G20\n";
        coordinateDecimals = 4;
    } else {
        out += "G21\n";
        coordinateDecimals = 3;
    }
    // relativeMode has to match the last G90 or G91 written, as WriteVectorMove uses it to choose
    // between increments and positions. An originMode other than 0, 1 or 2 writes the unit word
    // alone.
    relativeMode = false;
    if (originMode == 0) {
        out += "G91\n";
        relativeMode = true;
    } else if (originMode == 1) {
        // The user origin is reached by an absolute move, and only then does G91 turn that point
        // into the start of the increments that follow.
        out += "G90\nG0 X";
        FormatNumber(userOriginX * DistanceScale, coordinateDecimals, out);
        out += " Y";
        FormatNumber(userOriginY * DistanceScale, coordinateDecimals, out);
        WriteRapidFeed(out);
        out += "\nG91\n";
        relativeMode = true;
    } else if (originMode == 2) {
        out += "G90\n";
    }
}

namespace {

// False for a null pointer, for other protocols and for a SnapMaker whose snapMakerOutput is off.
bool snapMakerOf(const Protocol_Marlin *p)
{
    auto *snap = qobject_cast<const Protocol_SnapMaker *>(p);
    return snap != nullptr && snap->snapMakerOutput;
}

} // namespace

// Writes a power line of its own when the power differs from the last one sent. Kind 1 is a
// burning move and any other kind means off; force writes the line even when nothing changed.
// lastPower has to follow each line written, or a later change would be taken for a repeat.
void Protocol_Marlin::WritePowerChange(int kind, QByteArray &out, bool force)
{
    const bool snap = snapMakerOf(this);
    if (kind == 1) {
        // Inline power travels on the move line itself, so lastPower is left untouched here for
        // the move writer to compare and update.
        if (marlinUseInlinePower || laserLocked)
            return;
        // With lastPower at 20, a currentPower of 20.001 counts as unchanged, while 20.01 gets a
        // new line.
        if (std::fabs(currentPower - lastPower) < 0.0025f && !force)
            return;
        if (snap) {
            out += "M03 P" + Number(currentPower, 1) + ' ';
        } else {
            out += marlinUseM3 ? "M03 " : "M106 ";
            if (marlinToolIndex != 0)
                out += "P" + QByteArray::number(marlinToolIndex % 10) + ' ';
        }
        out += 'S';
        FormatNumber(SWordValue(currentPower), 3, out);
        out += '\n';
        lastPower = currentPower;
        return;
    }
    // One off is enough for a run of travel moves, because lastPower stays 0 until a burning move
    // raises it.
    if (lastPower == 0.0f && !force)
        return;
    if (snap || marlinUseInlinePower) {
        out += "M05";
    } else {
        out += marlinUseM3 ? "M05 " : "M106 S0 ";
        if (marlinToolIndex != 0)
            out += "P" + QByteArray::number(marlinToolIndex % 10);
    }
    out += '\n';
    lastPower = 0.0f;
}

// Writes one line to target, as increments or positions depending on relativeMode. The position
// kept afterwards is worked back from the value FormatNumber returns, not from target, so rounding
// does not add up: if 10.0004 goes out as 10.000, the missing 0.0004 is part of the next
// increment.
void Protocol_Marlin::WriteVectorMove(int kind, const float target[2], QByteArray &out, bool,
                                      float, bool force)
{
    const double dx = double(target[0] - originX);
    const double dy = double(target[1] - originY);
    // A dropped move leaves currentX and currentY alone, so tiny steps accumulate. In relative
    // mode three steps of 0.002 give distances of 0.002, 0.004 and 0.006, and the third is
    // written.
    const double tol = relativeMode ? 0.005 : 0.0025;
    if (!force && std::fabs(dx - currentX) < tol && std::fabs(dy - currentY) < tol)
        return;
    const double vx = relativeMode ? dx - currentX : dx;
    const double vy = relativeMode ? dy - currentY : dy;
    // This may append a complete line, so it has to run before the motion word opens the line of
    // the move.
    WritePowerChange(kind, out, force);
    WriteMotionWord(kind == 1 ? 1 : 0, out);
    const bool snap = snapMakerOf(this);
    const float ds = DistanceScale;
    float u = 0.0f;
    float r = 0.0f;
    bool wroteWord = false;
    if (std::fabs(dx - currentX) >= 0.0025 || force) {
        const double before = currentX;
        if (snap && rotaryOn) {
            out += rotaryLetter;
            const float written = FormatNumber(float(vx) * rotaryScale, coordinateDecimals, out);
            const double back = double(written) / double(rotaryScale);
            currentX = relativeMode ? currentX + back : back;
        } else {
            out += 'X';
            const float written = FormatNumber(float(vx) * ds, coordinateDecimals, out);
            const double back = double(written) / double(ds);
            currentX = relativeMode ? currentX + back : back;
        }
        u = float(currentX - before);
        wroteWord = true;
    }
    if (std::fabs(dy - currentY) >= 0.0025 || force) {
        if (wroteWord)
            out += ' ';
        if (snap && rotaryOn) {
            out += 'Y';
            const float written = FormatNumber(float(vy) * ds, coordinateDecimals, out);
            const double back = double(written) / double(ds);
            currentY = relativeMode ? currentY + back : back;
        } else {
            const char letter = rotaryOn ? rotaryLetter : 'Y';
            out += letter;
            const float written = FormatNumber(float(vy) * rotaryScale * ds, coordinateDecimals, out);
            // r is the rotary distance of this move, so in absolute mode the old position is
            // subtracted at the same scale. With rotaryScale 2 and ds 1, going from 10 to 15
            // writes 30, less 20 gives 10; the relative word is 10 already.
            r = relativeMode ? written : written - float(currentY) * rotaryScale * ds;
            const double back = double(written) / double(ds) / double(rotaryScale);
            currentY = relativeMode ? currentY + back : back;
        }
    }
    if (kind == 1) {
        float feed = currentSpeed;
        if (rotaryOn && ((snap && rotaryLetter == 'B') || (!snap && rotaryLetter == 'A')))
            feed = RotaryFeed(u, r);
        // F is modal, so it is repeated only after a change of more than 0.01 or when forced.
        if (std::fabs(feed - lastFeed) > 0.01f || force) {
            out += 'F';
            FormatNumber(feed * 60.0f * ds, coordinateDecimals - 1, out);
            lastFeed = feed;
        }
        // A travel move has set lastPower to 0 through WritePowerChange, so the burning move after
        // it differs and carries its S word again.
        if (marlinUseInlinePower
            && (std::fabs(currentPower - lastPower) >= 0.0025f || force || forceSValueOutput)) {
            out += " I S" + Number(SWordValue(currentPower), 1);
            lastPower = currentPower;
        }
    } else if (skipWhiteSpeed != 0.0f && (lastFeed != skipWhiteSpeed || force)) {
        // The first travel move of a run writes F and records it in lastFeed; those that follow
        // find it equal and leave it out.
        WriteRapidFeed(out);
    }
    out += '\n';
}

void Protocol_Marlin::WriteLaserOffForZ(QByteArray &out)
{
    // Unforced, so an off line is added only when lastPower says that the beam is still on.
    WritePowerChange(0, out, false);
}

bool Protocol_Marlin::AtZ(double z) const
{
    // An exact comparison: even a rounding difference from currentZ counts as not being there.
    return z == currentZ;
}

void Protocol_Marlin::WriteRasterMove(int kind, const float target[2], QByteArray &out, bool)
{
    // dx and dy are increments from the current position whatever relativeMode says, so the
    // controller has to be in G91 while these lines run.
    const double dx = double(target[0] - originX) - currentX;
    const double dy = double(target[1] - originY) - currentY;
    if (std::fabs(dx) < 0.0025 && std::fabs(dy) < 0.0025)
        return;
    // Separate power commands are whole lines and must go out before the motion word; inline power
    // is appended to the move further down.
    if (!marlinUseInlinePower) {
        if (kind == 0)
            WritePowerChange(0, out, false);
        else if (std::fabs(currentPower - lastPower) >= 0.0025f)
            WritePowerChange(1, out, false);
    }
    // Gaps of kind 0 use the same motion word as burning moves, so they run at a programmed feed
    // and differ only in power and F.
    WriteMotionWord(1, out);
    const bool snap = snapMakerOf(this);
    const float ds = DistanceScale;
    if (std::fabs(dx) >= 0.005) {
        if (snap && rotaryOn) {
            out += rotaryLetter;
            const float written = FormatNumber(float(dx) * rotaryScale, coordinateDecimals, out);
            currentX += double(written / rotaryScale);
        } else {
            out += xLetter;
            const float written = FormatNumber(float(dx) * ds * signFactor, coordinateDecimals, out);
            // Unit scale and sign are divided out again to keep currentX in job coordinates: with
            // ds 1 and signFactor -1 a dx of 2 is written as -2 but still adds 2.
            currentX += double(written / (ds * signFactor));
        }
    }
    if (std::fabs(dy) >= 0.005) {
        if (snap && rotaryOn) {
            out += " Y";
            const float written = FormatNumber(float(dy) * ds, coordinateDecimals, out);
            currentY += double(written / ds);
        } else {
            // A rotaryLetter of 'Y' means the ordinary axis, written with yLetter; another letter
            // is used as it stands.
            const char letter = rotaryLetter == 'Y' ? yLetter : rotaryLetter;
            out += letter;
            if (letter == 'A') {
                // The A word takes no DistanceScale and keeps three decimals, so an inch job does
                // not rescale it. The line below must leave the same factor out.
                const float written = FormatNumber(float(dy) * rotaryScale, 3, out);
                currentY += double(written / rotaryScale);
            } else {
                const float written = FormatNumber(float(dy) * rotaryScale * ds * signFactor,
                                                   coordinateDecimals, out);
                currentY += double(written / (ds * signFactor) / rotaryScale);
            }
        }
    }
    // A gap is hurried only when it is longer than 1 in X or Y and the skip speed beats the feed
    // in force; a gap of 0.8 stays at the normal speed, which spares an F change there and back.
    const bool skip = kind == 0 && (std::fabs(dx) > 1.0 || std::fabs(dy) > 1.0) && skipWhite
        && skipWhiteSpeed > lastFeed;
    // After a hurried gap lastFeed holds the skip speed, so the next burning move sees a
    // difference and puts its own F back.
    if (!skip && std::fabs(currentSpeed - lastFeed) >= 0.0025f) {
        out += " F";
        FormatNumber(currentSpeed * 60.0f * ds, coordinateDecimals - 1, out);
        lastFeed = currentSpeed;
    }
    if (marlinUseInlinePower) {
        if (kind == 1 && std::fabs(currentPower - lastPower) >= 0.0025f) {
            out += " I S" + Number(SWordValue(currentPower), 1);
            lastPower = currentPower;
        } else if (kind == 0) {
            // Written on each gap line without looking at lastPower; the zero stored below makes
            // the next burning move send its S again.
            out += " I S0";
            lastPower = 0.0f;
        }
    }
    if (skip) {
        out += " F";
        FormatNumber(skipWhiteSpeed * 60.0f * ds, coordinateDecimals - 1, out);
        lastFeed = skipWhiteSpeed;
    }
    out += '\n';
}

// Files each blank-separated word under its first letter: "M201 X500 Y400" gives M 201, X 500 and
// Y 400. Case is kept, a repeated letter replaces the earlier one, and words that start with
// something else are skipped. The number must touch its letter, as "X 5" leaves X empty.
void MarlinSplitWords(const QByteArray &line, QMap<char, QByteArray> &words)
{
    words.clear();
    for (const QByteArray &word : line.split(' ')) {
        if (word.isEmpty())
            continue;
        const char c = word.at(0);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            words.insert(c, word.mid(1));
    }
}

namespace {

// Setting id, command, word letter and table name of each stored Marlin value.
struct MarlinWord
{
    // The same number is the row id in SettingsTable and the key in the value maps, so all three
    // have to be changed together.
    int id;
    int command;
    char letter;
};

// In the word order of the write.
const MarlinWord kMarlinWords[] = {
    {256, 92, 'X'},  {272, 92, 'Y'},  {288, 92, 'Z'},
    {258, 201, 'X'}, {274, 201, 'Y'}, {290, 201, 'Z'},
    {257, 203, 'X'}, {273, 203, 'Y'}, {289, 203, 'Z'},
    {304, 204, 'P'}, {305, 204, 'T'},
    {336, 205, 'B'}, {339, 205, 'J'}, {337, 205, 'S'}, {338, 205, 'T'},
    {340, 205, 'X'}, {341, 205, 'Y'}, {342, 205, 'Z'},
    {368, 206, 'X'}, {369, 206, 'Y'}, {370, 206, 'Z'},
};

// Decimals and readOnly follow from kind: numbers show three decimals and text rows cannot be
// edited.
MachineSetting marlinRow(int id, const QByteArray &name, int kind, double maximum = 0.0)
{
    MachineSetting row;
    row.id = id;
    row.name = QString::fromUtf8(name);
    row.kind = kind;
    row.minimum = 0.0;
    row.maximum = maximum;
    row.decimals = kind == MachineSetting::Double ? 3 : 0;
    row.readOnly = kind == MachineSetting::Text;
    return row;
}

} // namespace

void Protocol_Marlin::SettingsTable(QVector<MachineSetting> &rows)
{
    using S = MachineSetting;
    rows.clear();
    rows << marlinRow(0, "General config", S::Group);
    // Filled in by ParseSettingsReport with "mm", "inch" or "unknown". It has no entry in
    // kMarlinWords, so WriteSettings does not send it.
    rows << marlinRow(1, "Marlin Unit Type", S::Text);
    rows << marlinRow(0, "Homing and Limits", S::Group);
    const char *axes[] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        const QByteArray l = axes[a];
        // Axis ids lie 16 apart, so the steps rows are 256, 272 and 288 for X, Y and Z, while the
        // home offsets count up singly from 368. They must match kMarlinWords.
        rows << marlinRow(256 + 16 * a, l + " Steps per <unit>", S::Double, 10000);
        rows << marlinRow(257 + 16 * a, l + " Max feedrate (<unit>/sec)", S::Double, 100000);
        rows << marlinRow(258 + 16 * a, l + " Max Acceleration (<unit>/sec^2)", S::Double, 100000);
        rows << marlinRow(368 + a, l + " Home Offset", S::Double, 100000);
    }
    rows << marlinRow(304, "Tool starting acceleration (<unit>/s^2)", S::Double, 10000);
    rows << marlinRow(305, "Travel starting acceleration (<unit>/s^2)", S::Double, 10000);
    rows << marlinRow(0, "Advanced Settings", S::Group);
    // The two escaped bytes are the micro sign in UTF-8, which marlinRow decodes. The 's' may
    // follow directly because it is not a hexadecimal digit.
    rows << marlinRow(336, "Minimum segment time (\xc2\xb5s)", S::Double, 1000000);
    rows << marlinRow(337, "Minimum tool feedrate (<unit>/s)", S::Double, 10000);
    rows << marlinRow(338, "Minimum travel feedrate (<unit>/s)", S::Double, 10000);
    rows << marlinRow(339, "Junction deviation", S::Double, 10000);
    rows << marlinRow(340, "X jerk", S::Double, 10000);
    rows << marlinRow(341, "Y jerk", S::Double, 10000);
    rows << marlinRow(342, "Z jerk", S::Double, 10000);
}

bool Protocol_Marlin::ReadSettings(QMap<int, QVariant> &values)
{
    // Blocks the caller for up to half a second (10 times 50 ms) while other work finishes, then
    // carries on even if the machine is still busy.
    for (int i = 0; i < 10 && IsBusy(); ++i)
        QThread::msleep(50);
    if (streamThread == nullptr)
        return false;
    // Collecting has to begin before the command goes out, or the first lines of the report could
    // be lost.
    streamThread->StartCollecting();
    if (!SendCommand("M503 S0\n", true))
        return false;
    QThread::msleep(50);
    const QByteArray report = streamThread->CollectedReplies();
    QFile file(QDir(CachedPrefsDir()).filePath(QStringLiteral("Marlin_M503_name.gcode")));
    // The file is just a copy of the raw report; when it cannot be opened, parsing still works
    // from memory.
    if (file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        file.write(report);
    ParseSettingsReport(report, values);
    return true;
}

void Protocol_Marlin::ParseSettingsReport(const QByteArray &report, QMap<int, QVariant> &values)
{
    values.clear();
    // Remains when the report has neither G20 nor G21; if several lines match, the last one
    // decides.
    values.insert(1, QStringLiteral("unknown"));
    const QList<QByteArray> lines = report.split('\n');
    for (const QByteArray &line : lines) {
        if (line.contains("G21"))
            values.insert(1, QStringLiteral("mm"));
        else if (line.contains("G20"))
            values.insert(1, QStringLiteral("inch"));
    }
    QMap<char, QByteArray> words;
    for (QByteArray line : lines) {
        // Cut off before splitting, so that words inside a remark are not read as values.
        const int comment = line.indexOf(';');
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // A leading "echo:" followed by a blank is filed under 'e' and does not disturb the lookup
        // of 'M', as the keys are case-sensitive.
        MarlinSplitWords(line, words);
        if (!words.contains('M'))
            continue;
        bool ok = false;
        const int command = words.value('M').toInt(&ok);
        if (!ok)
            continue;
        for (const MarlinWord &w : kMarlinWords) {
            // One line can fill several settings: "M203 X300 Y250" sets 257 and 273. A later line
            // with the same command and letter replaces the value.
            if (w.command != command || !words.contains(w.letter))
                continue;
            bool numberOk = false;
            const float value = words.value(w.letter).toFloat(&numberOk);
            // Garbage in a report leaves the setting unread rather than 0.
            if (numberOk && std::isfinite(value))
                values.insert(w.id, QVariant(value));
        }
    }
}

// Sends one line per command with its words in table order, so values for 256 and 272 share a
// single M92 line with X and Y. Ids missing from the map are left out, and the controller keeps
// its present values for them.
bool Protocol_Marlin::WriteSettings(const QMap<int, QVariant> &values)
{
    static const int commands[] = {92, 201, 203, 204, 205, 206};
    for (int command : commands) {
        QByteArray line;
        for (const MarlinWord &w : kMarlinWords) {
            if (w.command != command || !values.contains(w.id))
                continue;
            bool ok = false;
            const double v = values.value(w.id).toDouble(&ok);
            // Lines for earlier commands may already have been accepted, but returning here means
            // that M500 is not sent and they are not saved.
            if (!ok || !std::isfinite(v))
                return false;
            line += ' ';
            line += w.letter;
            FormatNumber(float(v), coordinateDecimals, line);
        }
        if (line.isEmpty())
            continue;
        // The command is put in front last, so that an empty line above shows that no value
        // belongs to it.
        line.prepend("M" + QByteArray::number(command));
        line += '\n';
        // A rejected line must not be made permanent with the ones before it.
        if (!SendCommand(line, true))
            return false;
    }
    // M500 stores the controller's current settings permanently. It is sent even when the map held
    // none of the known ids.
    return SendCommand("M500\n", true);
}
