#include "Protocol_GRBL.h"

#include "DeviceProfile.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GCode_Thread_Grbl.h"

Protocol_GRBL::Protocol_GRBL()
{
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
    return line.startsWith(QLatin1String("error:15"));
}

bool Protocol_GRBL::AdjustFeedOverride(int step)
{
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
    return QByteArray(1, '\x18');
}

QByteArray Protocol_GRBL::ToolCommand(bool on, bool dynamicAllowed)
{
    if (!on)
        return "M5\n";
    return (!constantPower && powerMode == 1 && dynamicAllowed) ? "M4\n" : "M3\n";
}

QByteArray Protocol_GRBL::PowerModeCommand()
{
    return constantPower ? "M3" : "M4";
}

QByteArray Protocol_GRBL::AirAssistCommand(bool on, const CutSetting *)
{
    if (!on)
        return "M9\n";
    return ProfileBoolSetting("AirAssistM7") ? "M7\n" : "M8\n";
}

QByteArray Protocol_GRBL::PauseCommand()
{
    return powerMode == 1 ? "!" : QByteArray();
}

QByteArray Protocol_GRBL::ResumeCommand()
{
    return powerMode == 1 ? "~" : QByteArray();
}

QByteArray Protocol_GRBL::FireCommand(float powerPct)
{
    QByteArray out("M3\nG1 F100 S");
    out += Number(powerPct * PowerScale() / 100.0f, 1);
    out += '\n';
    return out;
}

QByteArray Protocol_GRBL::FireOffCommand()
{
    return "S0\nG0\nM5\n";
}

bool Protocol_GRBL::SupportsJogCommand()
{
    return true;
}

bool Protocol_GRBL::DwellInMilliseconds()
{
    return false;
}
