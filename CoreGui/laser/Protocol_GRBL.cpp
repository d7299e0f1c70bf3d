/*
 * Drives GRBL controllers on top of the general G-code protocol: it supplies the command texts,
 * routes moves to jog commands where these are in use, and translates the controller's numbered
 * settings to and from typed values. Settings travel in a circle: the streaming thread gathers the
 * "$$" report, SettingsValues gives each number a type, and WriteSettings uses that type to print
 * the line that goes back. Real-time override bytes take a separate path through the streaming
 * thread's queue. The settings code shares one scheme of ids, in which large ids name single bits
 * of a mask setting.
 */
#include "Protocol_GRBL.h"

#include "DebugLog.h"
#include "DeviceProfile.h"
#include "MachineDynamics.h"
#include "MachineSetting.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GCode_Thread_Grbl.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <cmath>

Protocol_GRBL::Protocol_GRBL()
{
    // Derived constructors run after this one and replace some of these values, so a change here
    // reaches only the devices that do not set their own.
    sScale = 1000.0f;
    targetBufferSize = 127;
    enableDTR = false;
}

QString Protocol_GRBL::DeviceTypeName()
{
    return QStringLiteral("GRBL");
}

void Protocol_GRBL::SetConnection(Connection *newConnection)
{
    AttachTextTransport(newConnection, true);
}

bool Protocol_GRBL::IsGrbl()
{
    return true;
}

bool Protocol_GRBL::HasSettingsTable()
{
    return true;
}

bool Protocol_GRBL::CanReadMachineDynamics()
{
    return true;
}

// The LPC, M3 and Tivane variants turn this off again, as they do with the constant power option.
bool Protocol_GRBL::SupportsClustering()
{
    return true;
}

bool Protocol_GRBL::SupportsAutoFocus()
{
    return false;
}

bool Protocol_GRBL::SupportsConstantPowerOption()
{
    return true;
}

bool Protocol_GRBL::SupportsCutThrough()
{
    return true;
}

bool Protocol_GRBL::CanFire()
{
    return true;
}

bool Protocol_GRBL::SupportsAirAssist()
{
    return true;
}

bool Protocol_GRBL::CanJogContinuousXY()
{
    return true;
}

bool Protocol_GRBL::SupportsAxisCalibration()
{
    return true;
}

bool Protocol_GRBL::IsQuietError(const QString &line)
{
    // GRBL reports error 15 when a jog target lies beyond the machine's travel; the jog is ignored
    // and the controller stays usable.
    return line.startsWith(QLatin1String("error:15"));
}

bool Protocol_GRBL::MoveAxes(bool withX, float x, bool withY, float y, float speed,
                             float powerPct, bool absolute)
{
    // The jog path is given no power value; powerPct matters only when the move goes through the
    // base class.
    if (UsesJogMoves())
        return SendJogMoveXY(withX, x, withY, y, speed, absolute);
    return Protocol_GCode::MoveAxes(withX, x, withY, y, speed, powerPct, absolute);
}

bool Protocol_GRBL::MoveZ(float z, float speed, float powerPct, bool absolute)
{
    if (UsesJogMoves())
        return SendJogMoveZA(true, z, false, 0.0f, speed, absolute);
    return Protocol_GCode::MoveZ(z, speed, powerPct, absolute);
}

bool Protocol_GRBL::MoveU(float u, float speed, float powerPct, bool absolute)
{
    // No Z word: an absolute rotary move must not drive Z to 0.
    if (UsesJogMoves())
        return SendJogMoveZA(false, 0.0f, true, u, speed, absolute);
    return Protocol_GCode::MoveU(u, speed, powerPct, absolute);
}

// Makes the current position the zero of one axis by rewriting the G54 offset; nothing moves. Axis
// is 0, 1 or 2 for X, Y and Z, and any other value is refused before it can index the letters.
bool Protocol_GRBL::ZeroAxis(int axis)
{
    if (axis < 0 || axis > 2 || !CanSendMove())
        return false;
    char letter = "XYZ"[axis];
    // The caller's axes may be exchanged with those of the machine. With swapXY set, axis 0 sends
    // "G10 L20 P1 Y0"; Z is never exchanged.
    if (axis < 2 && swapXY)
        letter = axis == 0 ? 'Y' : 'X';
    QByteArray command("G10 L20 P1 ");
    command += letter;
    command += '0';
    LogCommand(command);
    // Sent as a command, not as a job, so the question that SendJob puts to the user does not come
    // up.
    return SendJob(command, 0, true) == TransferDone;
}

bool Protocol_GRBL::OverridesAvailable()
{
    return jobStream;
}

bool Protocol_GRBL::AdjustFeedOverride(int step)
{
    // The entries are ordered by step from -2 to 2, with the middle one for step 0. QueueOverride
    // depends on this order.
    static const char bytes[] = {'\x92', '\x94', '\x90', '\x93', '\x91'};
    return QueueOverride(bytes, step);
}

bool Protocol_GRBL::AdjustPowerOverride(int step)
{
    static const char bytes[] = {'\x9b', '\x9d', '\x99', '\x9c', '\x9a'};
    return QueueOverride(bytes, step);
}

QMap<QString, quint16> Protocol_GRBL::AxisMap(const QMap<int, QVariant> &machineSettings)
{
    // Steps per millimetre of each axis are the controller settings 100 to 103.
    static const QPair<const char *, quint16> axes[] = {{"A", 103}, {"X", 100}, {"Y", 101}, {"Z", 102}};
    // An axis whose setting was not reported is left out, so a controller without setting 103 gets
    // no "A" entry.
    QMap<QString, quint16> map;
    for (const auto &axis : axes) {
        if (machineSettings.contains(axis.second))
            map.insert(QLatin1String(axis.first), axis.second);
    }
    return map;
}

Protocol_GCode_Thread *Protocol_GRBL::CreateThread()
{
    return new Protocol_GCode_Thread_Grbl(this);
}

int Protocol_GRBL::GetBaudRate()
{
    return ProfileBaudRate();
}

void Protocol_GRBL::SetBaudRate(int baud)
{
    StoreProfileBaudRate(baud);
}

bool Protocol_GRBL::HasBaudRateChoice()
{
    return true;
}

float Protocol_GRBL::PowerScale()
{
    return ProfilePowerScale();
}

void Protocol_GRBL::SetPowerScale(float sValueFor100Pct)
{
    StoreProfilePowerScale(sValueFor100Pct);
}

bool Protocol_GRBL::UsesSValue()
{
    return true;
}

bool Protocol_GRBL::QueueOverride(const char (&bytes)[5], int step)
{
    // The range check protects the index below: step -2 reads entry 0 and step 2 reads entry 4. A
    // true result means that the byte was queued, not that the controller has acted on it.
    if (step < -2 || step > 2 || streamThread == nullptr)
        return false;
    streamThread->QueueRealtime(bytes[step + 2]);
    return true;
}

QByteArray Protocol_GRBL::HomeCommand()
{
    return "$H\n";
}

QByteArray Protocol_GRBL::AbortCommand()
{
    // This is GRBL's soft reset, a real-time character that is acted on without a line end.
    return QByteArray(1, '\x18');
}

QByteArray Protocol_GRBL::ToolCommand(bool on, bool dynamicAllowed)
{
    if (!on)
        return "M5\n";
    // M4 lets GRBL scale the power with the actual speed, while M3 holds it constant. M4 needs all
    // three conditions: with powerMode 1 and constantPower off, a caller that passes
    // dynamicAllowed as false still gets M3.
    return (!constantPower && powerMode == 1 && dynamicAllowed) ? "M4\n" : "M3\n";
}

QByteArray Protocol_GRBL::PowerModeCommand()
{
    return constantPower ? "M3" : "M4";
}

QByteArray Protocol_GRBL::AirAssistCommand(bool on, const CutSetting *)
{
    // M9 ends both M7 and M8, so switching off does not depend on which of them the profile
    // selects.
    if (!on)
        return "M9\n";
    return ProfileBoolSetting("AirAssistM7") ? "M7\n" : "M8\n";
}

QByteArray Protocol_GRBL::PauseCommand()
{
    // Feed hold and its counterpart "~" are offered only in power mode 1. In any other mode both
    // commands are empty, and callers must expect that.
    return powerMode == 1 ? "!" : QByteArray();
}

QByteArray Protocol_GRBL::ResumeCommand()
{
    return powerMode == 1 ? "~" : QByteArray();
}

QByteArray Protocol_GRBL::FireCommand(float powerPct)
{
    // M3 is used whatever the power mode, because under M4 a GRBL laser goes dark while the head
    // stands still. G1 needs a feed rate, which F100 supplies, and without axis words it causes no
    // motion.
    QByteArray out("M3\nG1 F100 S");
    out += Number(PowerWordValue(powerPct, PowerScale()), 1);
    out += '\n';
    return out;
}

QByteArray Protocol_GRBL::FireOffCommand()
{
    // The power drops to zero first, then G0 leaves the G1 mode that FireCommand set, and M5
    // switches the output off.
    return "S0\nG0\nM5\n";
}

bool Protocol_GRBL::SupportsJogCommand()
{
    return true;
}

bool Protocol_GRBL::DwellInMilliseconds()
{
    // GRBL reads the P word of G4 as seconds.
    return false;
}

namespace {

MachineSetting settingRow(int id, const char *name, int kind, double minimum = 0.0,
                          double maximum = 0.0, int decimals = 0)
{
    MachineSetting row;
    row.id = id;
    row.name = QString::fromUtf8(name);
    row.kind = kind;
    row.minimum = minimum;
    row.maximum = maximum;
    row.decimals = decimals;
    return row;
}

// Ids from this value upward name one bit of a mask setting: id = setting * 65536 + bit. The Y bit
// of $23 is 23 * 65536 + 1 = 1507329; dividing by 65536 gives back 23, and the remainder is bit 1.
constexpr int kBit = 65536;

// These are the settings that SettingsValues splits into bits and WriteSettings puts together
// again. A new mask setting has to be added in both places, or its bits are lost on the way.
bool isBitField(int n)
{
    return n == 2 || n == 3 || n == 10 || n == 23;
}

} // namespace

// Builds the rows in display order, each group row followed by its members. Group ids are not
// unique: 0 stands on two group rows and also on the step pulse setting, so test the kind before
// using an id. Apart from the groups, an id must be one that SettingsValues fills, or the row
// never receives a value.
void Protocol_GRBL::SettingsTable(QVector<MachineSetting> &rows)
{
    using S = MachineSetting;
    rows.clear();
    rows << settingRow(0, "General config", S::Group);
    // Bit 0 of $10 is offered as a choice between two positions, so its choice values are the two
    // states of that bit.
    MachineSetting reporting =
        settingRow(10 * kBit + 0, "Status: Position reporting ($10)", S::Enum);
    reporting.choices = {{0, QStringLiteral("Workspace Position")},
                         {1, QStringLiteral("Machine Position")}};
    reporting.extraFlag = true;
    reporting.extraValue = 0.0;
    rows << reporting;
    rows << settingRow(10 * kBit + 1, "Status: Show buffer data ($10)", S::Bool);
    rows << settingRow(11, "Junction deviation (mm) ($11)", S::Double, 0, 5, 4);
    rows << settingRow(12, "Arc tolerance (mm) ($12)", S::Double, 0, 5, 4);
    MachineSetting inches = settingRow(13, "Report inches ($13)", S::Bool);
    inches.extraFlag = true;
    inches.extraValue = 0.0;
    rows << inches;
    rows << settingRow(0, "Homing and Limits", S::Group);
    rows << settingRow(20, "Soft limits ($20)", S::Bool);
    rows << settingRow(21, "Hard limits ($21)", S::Bool);
    rows << settingRow(22, "Homing cycle ($22)", S::Bool);
    rows << settingRow(24, "Homing feed rate (slow) (mm/min) ($24)", S::Double, 0, 10000, 2);
    rows << settingRow(25, "Homing seek rate (fast) (mm/min) ($25)", S::Double, 0, 10000, 2);
    rows << settingRow(26, "Homing debounce (ms) ($26)", S::Int, 0, 1000);
    rows << settingRow(27, "Homing pull-off (mm) ($27)", S::Double, 0, 100, 3);
    rows << settingRow(30, "Max spindle speed (RPM), S-Value max ($30)", S::Int, 0, 60000);
    rows << settingRow(31, "Min spindle speed (RPM), S-Value min ($31)", S::Int, 0, 60000);
    MachineSetting laser = settingRow(32, "Laser mode enable ($32)", S::Bool);
    laser.extraFlag = true;
    laser.extraValue = 1.0;
    rows << laser;
    rows << settingRow(33, "PWM Frequency (hz) ($33)", S::Int, 0, 20000);
    rows << settingRow(34, "PWM off value (%) ($34)", S::Int, 0, 100);
    rows << settingRow(35, "PWM min value (%) ($35)", S::Int, 0, 100);
    rows << settingRow(36, "PWM max value (%) ($36)", S::Int, 0, 100);
    rows << settingRow(-2, "Outputs setup", S::Group);
    rows << settingRow(0, "Step pulse (microseconds) ($0)", S::Int, 0, 10000);
    rows << settingRow(1, "Step idle delay (ms) ($1)", S::Int, 0, 1000);
    rows << settingRow(4, "Step enable invert ($4)", S::Bool);
    rows << settingRow(5, "Limit pins invert ($5)", S::Bool);
    rows << settingRow(6, "Probe pin invert ($6)", S::Bool);
    // The place of a letter is both its bit in the masks and the last digit of its setting
    // numbers. For Y, k is 1: bit 1 of $2, $3 and $23, then $101, $111, $121, $131 and $141.
    const char letters[] = "XYZA";
    for (int k = 0; k < 4; ++k) {
        const QString a = QString(QLatin1Char(letters[k]));
        auto named = [&](int id, const QString &name, int kind, double lo = 0, double hi = 0,
                         int decimals = 0) {
            MachineSetting row = settingRow(id, "", kind, lo, hi, decimals);
            row.name = a + name;
            return row;
        };
        const QString n = QString::number(k);
        rows << named(2 * kBit + k, QStringLiteral(" Step pin invert ($2)"), S::Bool);
        rows << named(3 * kBit + k, QStringLiteral(" Direction pin invert ($3)"), S::Bool);
        rows << named(23 * kBit + k, QStringLiteral(" Homing direction invert ($23)"), S::Bool);
        rows << named(100 + k, QStringLiteral(" Steps per mm ($10") + n + ')', S::Double, 0, 10000, 3);
        rows << named(110 + k, QStringLiteral(" Max rate (mm/min) ($11") + n + ')', S::Double, 0,
                      100000, 3);
        rows << named(120 + k, QStringLiteral(" Acceleration (mm/sec^2) ($12") + n + ')',
                      S::Double, 0, 100000, 3);
        rows << named(130 + k, QStringLiteral(" Max travel (mm) ($13") + n + ')', S::Double, 0,
                      100000, 3);
        rows << named(140 + k, QStringLiteral(" driver current (amps) ($14") + n + ')', S::Double,
                      0, 5, 3);
    }
}

// Blocks the calling thread: up to ten waits of 50 ms for a busy device, then the command itself
// and a last pause before the gathered report is fetched. After the ten waits the command is tried
// even if the device is still busy. When the result is false, values is left as it was.
bool Protocol_GRBL::ReadSettings(QMap<int, QVariant> &values)
{
    for (int i = 0; i < 10 && IsBusy(); ++i)
        QThread::msleep(50);
    if (!SendCommand("$$\n", true) || streamThread == nullptr)
        return false;
    QThread::msleep(50);
    SettingsValues(streamThread->GrblSettings(), values);
    return true;
}

void Protocol_GRBL::SettingsValues(const QMap<int, float> &reported, QMap<int, QVariant> &values)
{
    values.clear();
    for (auto it = reported.constBegin(); it != reported.constEnd(); ++it) {
        const int n = it.key();
        const float v = it.value();
        // A garbled report must not turn into a number no setting can hold.
        if (!std::isfinite(v) || std::fabs(v) > 2147483520.0f)
            continue;
        // The type stored here decides how WriteSettings prints the value: an int gives "$0=10", a
        // bool "$32=1" and a double "$110=6000.000000". The limit above keeps the conversions to
        // int within range.
        if (n == 0 || n == 1 || n == 26) {
            values.insert(n, int(v));
        } else if (n == 2 || n == 3 || n == 23 || n == 10) {
            // A mask is stored whole and also bit by bit. A report of $3=5 gives 5 under key 3,
            // true for bits 0 and 2, and false for bits 1 and 3.
            const int field = int(v);
            values.insert(n, field);
            const int bits = n == 10 ? 2 : 4;
            for (int b = 0; b < bits; ++b)
                values.insert(n * kBit + b, bool(field & (1 << b)));
        } else if (n == 4 || n == 5 || n == 6 || n == 13 || n == 20 || n == 21 || n == 22
                   || n == 32) {
            values.insert(n, v != 0.0f);
        } else if (n == 11 || n == 12 || n == 24 || n == 25 || n == 27 || n == 30 || n == 31
                   || (n >= 33 && n <= 36) || (n >= 100 && n <= 103) || (n >= 110 && n <= 113)
                   || (n >= 120 && n <= 123) || (n >= 130 && n <= 133)
                   || (n >= 140 && n <= 143)) {
            values.insert(n, double(v));
        }
    }
}

// Sends the given settings, one line each. Whole masks are collected first and single bits are
// laid over them, so an edited bit wins over the mask that was read. A caller that passes bits
// without their whole mask starts from 0, which clears the bits it does not mention.
bool Protocol_GRBL::WriteSettings(const QMap<int, QVariant> &values)
{
    QMap<int, QVariant> out;
    QMap<int, int> masks;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it.key() >= kBit)
            continue;
        if (isBitField(it.key()))
            masks.insert(it.key(), it.value().toInt());
        else
            out.insert(it.key(), it.value());
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int n = it.key() / kBit;
        if (it.key() < kBit || !isBitField(n))
            continue;
        // 65536 is a multiple of 16, so this remainder is the bit number itself. With 3 under key
        // 23 and false for its bit 1, the mask becomes 1 and "$23=1" is sent.
        const int bit = it.key() % 16;
        int mask = masks.value(n, 0);
        if (it.value().toBool())
            mask |= 1 << bit;
        else
            mask &= ~(1 << bit);
        masks.insert(n, mask);
    }
    for (auto it = masks.constBegin(); it != masks.constEnd(); ++it)
        out.insert(it.key(), it.value());

    // All lines are built before the first is sent, so a value that is not finite ends the call
    // with nothing written.
    QList<QByteArray> lines;
    for (auto it = out.constBegin(); it != out.constEnd(); ++it) {
        const QVariant &v = it.value();
        QByteArray line;
        switch (int(v.type())) {
        case QMetaType::Bool:
            line = "$" + QByteArray::number(it.key()) + '=' + QByteArray::number(v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            line = "$" + QByteArray::number(it.key()) + '=' + QByteArray::number(v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            // A value the controller cannot read would be stored as garbage.
            if (!std::isfinite(d))
                return false;
            line = "$" + QByteArray::number(it.key()) + '=' + QByteArray::number(d, 'f', 6);
            break;
        }
        // Values of other types, such as strings, are skipped without failing the call.
        default:
            continue;
        }
        if (DebugLogging())
            qDebug() << it.key() << v;
        line += '\n';
        // GRBL refuses to enable soft limits ($20) while homing ($22) is off. In key order $20
        // would go out first, so the homing line is moved to the front.
        if (it.key() == 22)
            lines.prepend(line);
        else
            lines.append(line);
    }
    // Sending stops at the first failure; lines already accepted stay in force on the controller.
    for (const QByteArray &line : std::as_const(lines)) {
        if (!SendCommand(line, true))
            return false;
    }
    return true;
}

// Derives speeds and accelerations from a fresh settings report. If the report cannot be read,
// dynamics is untouched; if X or Y values are missing from it, the result is also false, but
// dynamics has been reset and may hold speeds without accelerations.
bool Protocol_GRBL::ReadMachineDynamics(MachineDynamics &dynamics)
{
    QMap<int, QVariant> settings;
    if (!ReadSettings(settings))
        return false;
    dynamics = MachineDynamics();
    if (!settings.contains(110) || !settings.contains(111))
        return false;
    // GRBL reports rates in mm per minute, and these fields hold mm per second. $110=6000 and
    // $111=3000 give 100 and 50, and a rapid speed of 75, their mean.
    dynamics.maxSpeedX = float(settings.value(110).toDouble() / 60.0);
    dynamics.maxSpeedY = float(settings.value(111).toDouble() / 60.0);
    dynamics.rapidSpeed = (dynamics.maxSpeedX + dynamics.maxSpeedY) / 2.0f;
    // Z may be absent from the report; it then takes the Y value, here and for the acceleration.
    dynamics.maxSpeedZ = settings.contains(112) ? float(settings.value(112).toDouble() / 60.0)
                                                : dynamics.maxSpeedY;
    if (!settings.contains(120) || !settings.contains(121))
        return false;
    dynamics.maxAccelX = dynamics.scanAccelX = float(settings.value(120).toDouble());
    dynamics.maxAccelY = dynamics.scanAccelY = float(settings.value(121).toDouble());
    dynamics.maxAccelZ = settings.contains(122) ? float(settings.value(122).toDouble())
                                                : dynamics.maxAccelY;
    float skipSpeed = 0.0f;
    if (profile != nullptr)
        profile->GetFloat("SkipWhiteSpeed", skipSpeed);
    dynamics.fastWhiteScan = ProfileBoolSetting("SkipWhiteFlag");
    // The skip speed is capped at what the X axis can reach. Without a profile it starts from 0.
    dynamics.fastWhiteScanSpeed = std::min(skipSpeed, dynamics.maxSpeedX);
    return true;
}

int Protocol_GRBL::SendJob(const QByteArray &job, int option, bool asCommands)
{
    // Only real jobs are put to the user. A refusal has its own result, which lets callers tell it
    // from a failed transfer, and nothing has been sent by then.
    if (!asCommands && !ConfirmGrblJob())
        return TransferDeclined;
    return Protocol_GCode::SendJob(job, option, asCommands);
}
